#include "htmlview/parse/html_tokenizer.h"

#include "htmlview/base/html_entities.h"
#include "htmlview/base/utf8_text.h"
#include "htmlview/parse/utf8_repair.h"
#include "crypto/blank_text.h"

#include <algorithm>
#include <charconv>

namespace morvel::htmlview {

namespace {

constexpr char LfChar = 10;
constexpr char TabChar = 9;
constexpr int MaxTagName = 255;
constexpr int MaxAttributeName = 255;
constexpr int MaxTextRun = 100;
constexpr size_t MaxNumericDigits = 5;
// Six hexadecimal digits reach every character.
constexpr size_t MaxHexDigits = 6;

bool IsControl(char c)
{
    return static_cast<unsigned char>(c) < 32;
}

} // namespace

int AttributeNumber(const std::string& text)
{
    std::string_view digits = text;
    if (!digits.empty() && digits.back() == '%')
        digits.remove_suffix(1);
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    if (digits.empty() || digits.front() == '+')
        return 0;
    long long value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (end != digits.data() + digits.size())
        return 0;
    if (error == std::errc::result_out_of_range)
        return digits.front() == '-' ? -MaxAttributeNumber : MaxAttributeNumber;
    if (error != std::errc())
        return 0;
    return int(std::clamp<long long>(value, -MaxAttributeNumber, MaxAttributeNumber));
}

void THtmlTokenizer::IncludeHandler(const std::string&, std::vector<std::string>, std::string&)
{}

void THtmlTokenizer::StartReading(TParseSource& source, bool page)
{
    source_ = &source;
    page_ = page;
    encodingChosen_ = false;
    encodingDeclared_ = false;
    decoder_.reset();
    decodeFrom_ = 0;
    decodedBytes_ = 0;
    validUtf8End_ = 0;
    buf_ = nullptr;
    read_ = 0;
    end_ = 0;
    eof_ = false;
    lineEnd_ = 0;
    include_.clear();
    includePos_ = 0;
    includeActive_ = false;
    pending_.clear();
    SourcePos = -1;
    TokenPos = -1;
    Ch = EofChar;
    LCh = EofChar;
    Sym = Sy::Eof;
    Token.Clear();
    Attributes.Clear();
    HeadingLevel = 0;
    NoBreakBlanks = false;
    ScriptFlag = false;
    Utf8Text = false;
}

void THtmlTokenizer::StopReading()
{
    source_ = nullptr;
    decoder_.reset();
    buf_ = nullptr;
    read_ = end_ = 0;
    include_.clear();
    pending_.clear();
}

void THtmlTokenizer::SetCh(char c)
{
    ChWasTab = c == TabChar;
    Ch = ChWasTab ? ' ' : c;
    LCh = AsciiUpper(Ch);
}

void THtmlTokenizer::ReadRaw(char& c, bool& fromMain)
{
    fromMain = false;
    for (;;) {
        if (eof_) {
            c = EofChar;
            return;
        }
        if (includeActive_) {
            if (includePos_ < include_.size()) {
                c = include_[includePos_++];
                return;
            }
            includeActive_ = false;
            include_.clear();
            continue;
        }
        if (read_ >= end_ && !FillMainText()) {
            eof_ = true;
            continue;
        }
        c = buf_[read_++];
        fromMain = true;
        return;
    }
}

void THtmlTokenizer::ChooseEncoding(std::string_view text)
{
    encodingChosen_ = true;
    const TPageEncoding encoding =
        page_ ? PageEncoding(text) : TPageEncoding{TextIsUtf8(text) ? TPageText::Utf8 : TPageText::Bytes, {}};
    encodingDeclared_ = encoding.Declared;
    Utf8Text = encoding.Text != TPageText::Bytes;
    if (encoding.Text == TPageText::Decoded)
        decoder_ = std::make_unique<TPageDecoder>(encoding.Name);
}

void THtmlTokenizer::MetaRead()
{
    // Read ahead or included, the next byte of the main text is not the
    // one after the tag.
    if (!page_ || encodingDeclared_ || !encodingChosen_ || !pending_.empty() || includeActive_)
        return;
    const TAttribute* httpEquiv = Attributes.FindAttribute(HttpEqSy);
    const TAttribute* content = Attributes.FindAttribute(ContentSy);
    const std::optional<TPageEncoding> encoding = EncodingOfCharset(
        MetaCharset(MetaCharsetAttribute, httpEquiv != nullptr ? std::string_view(httpEquiv->AttrText) : "",
                    content != nullptr ? std::string_view(content->AttrText) : ""));
    if (!encoding)
        return;
    encodingDeclared_ = true;
    SwitchEncoding(*encoding);
}

void THtmlTokenizer::SwitchEncoding(const TPageEncoding& encoding)
{
    // Nothing was declared before: the text read so far is 8-bit as it
    // stands, or UTF-8 (repaired from its first invalid sequence on).
    if (decoder_ && !decoder_->Utf8())
        return;
    switch (encoding.Text) {
    case TPageText::Bytes:
        // A UTF-8 document stays one: the 8-bit rest is decoded into it.
        if (Utf8Text)
            StartDecoding("windows-1252");
        return;
    case TPageText::Utf8:
        if (Utf8Text)
            return;
        Utf8Text = true;
        validUtf8End_ = read_;
        TakeMainText();
        break;
    case TPageText::Decoded:
        StartDecoding(encoding.Name);
        Utf8Text = true;
        break;
    }
    EncodingChanged();
}

void THtmlTokenizer::StartDecoding(const std::string& name)
{
    decodeFrom_ = MainBytesRead();
    decodedBytes_ = decodeFrom_;
    decoder_ = std::make_unique<TPageDecoder>(name);
    read_ = 0;
    TakeMainText();
}

size_t THtmlTokenizer::MainBytesRead() const
{
    if (!decoder_)
        return read_;
    const std::string_view decoded = std::string_view(source_->Buffer()).substr(decodeFrom_);
    return decodeFrom_ + RepairedUtf8Source(decoded.substr(0, decodedBytes_ - decodeFrom_), read_);
}

bool THtmlTokenizer::FillMainText()
{
    if (source_ == nullptr)
        return false;
    for (;;) {
        // A page's encoding is chosen once its head has arrived (or all of
        // a shorter page).
        if (!encodingChosen_ && source_->Buffer().size() >= PrescanBytes)
            ChooseEncoding(source_->Buffer());
        TakeMainText();
        if (read_ < end_)
            return true;
        // The parse thread waits here for the next batch (a batch may also
        // end inside the first character a decoder makes of it).
        if (!source_->EndOfBuffer()) {
            if (!encodingChosen_)
                ChooseEncoding(source_->Buffer()); // a short text, all there is
            EndMainText();
            return read_ < end_;
        }
    }
}

void THtmlTokenizer::TakeMainText()
{
    if (!encodingChosen_)
        return;
    const std::string& text = source_->Buffer();
    if (!decoder_ && Utf8Text) {
        // UTF-8 is read where it lies while it is valid; from its first
        // invalid sequence on, repaired. A sequence the batch cuts off waits.
        validUtf8End_ = ValidUtf8End(text, validUtf8End_);
        if (read_ >= validUtf8End_ && validUtf8End_ < text.size() && !Utf8CutOffAt(text, validUtf8End_)) {
            StartDecoding("UTF-8");
            return;
        }
        buf_ = text.data();
        end_ = validUtf8End_;
        return;
    }
    if (decoder_) {
        decoder_->Decode(std::string_view(text).substr(decodedBytes_));
        decodedBytes_ = text.size();
        buf_ = decoder_->Text().data();
        end_ = decoder_->Text().size();
    } else {
        buf_ = text.data();
        end_ = text.size();
    }
}

void THtmlTokenizer::EndMainText()
{
    TakeMainText();
    if (!decoder_ && Utf8Text && read_ >= end_ && end_ < source_->Buffer().size())
        StartDecoding("UTF-8"); // a sequence the end cuts off
    if (decoder_) {
        decoder_->Finish();
        TakeMainText();
    }
}

void THtmlTokenizer::GetCh()
{
    if (!pending_.empty()) {
        const TPending pending = pending_.back();
        pending_.pop_back();
        SourcePos = pending.Pos;
        SetCh(pending.C);
        return;
    }
    for (;;) {
        char c;
        bool fromMain;
        ReadRaw(c, fromMain);
        if (fromMain)
            ++SourcePos;
        if (c == EofChar) {
            // A Ctrl-Z ends the text as its end does, for good.
            eof_ = true;
            lineEnd_ = 0;
            SetCh(EofChar);
            return;
        }
        if (c == CrChar || c == LfChar) {
            const int previous = lineEnd_;
            lineEnd_ = 0;
            if ((c == LfChar && previous == CrChar) || (c == CrChar && previous == LfChar))
                continue;
            lineEnd_ = c;
            SetCh(CrChar);
            return;
        }
        lineEnd_ = 0;
        SetCh(c);
        return;
    }
}

void THtmlTokenizer::GetChSkip()
{
    GetCh();
    CheckComment();
}

void THtmlTokenizer::CheckComment()
{
    while (Ch == '<' && !ScriptFlag) {
        const int ltPos = SourcePos;
        GetCh();
        if (Ch != '!' && Ch != '?') {
            pending_.push_back({ChWasTab ? TabChar : Ch, SourcePos});
            SourcePos = ltPos;
            SetCh('<');
            return;
        }
        try {
            SkipComment();
        } catch (const EParseError&) {
            // The text ends inside the comment: the token being read keeps
            // what it has, and the parse ends as at the end of the text.
            eof_ = true;
            pending_.clear();
            SetCh(EofChar);
            return;
        }
        if (Ch == EofChar)
            return;
        GetCh();
    }
}

// After "<!": a comment "<!-- ... -->" or a declaration up to ">"; after
// "<?", as browsers read it, always the latter (a META in it counts for
// nothing). Ends with Ch at the closing ">" (or at the end of the text after
// a declaration).
void THtmlTokenizer::SkipComment()
{
    const bool processing = Ch == '?';
    GetCh();
    if (processing) {
        while (Ch != '>' && Ch != EofChar)
            GetCh();
        return;
    }
    bool comment = false;
    if (Ch == '-') {
        GetCh();
        comment = Ch == '-';
    }
    if (!comment) {
        while (Ch != '>' && Ch != EofChar)
            GetCh();
        return;
    }
    GetCh();
    if (Ch == '#' && HasIncludeHandler() && !includeActive_) {
        ReadCommandComment();
        return;
    }
    for (;;) {
        if (Ch == EofChar)
            throw EParseError();
        if (Ch != '-') {
            GetCh();
            continue;
        }
        GetCh();
        if (Ch != '-')
            continue;
        while (Ch == '-')
            GetCh();
        while (Ch == ' ' || Ch == CrChar)
            GetCh();
        if (Ch == '>')
            return;
    }
}

void THtmlTokenizer::ReadCommandComment()
{
    GetCh(); // past "#"
    std::string command;
    while (IsAsciiLetter(Ch)) {
        if (command.size() < MaxTagName)
            command += Ch;
        GetCh();
    }
    std::vector<std::string> params;
    TAttribute attribute;
    std::string name;
    while (ReadAttribute(attribute, name))
        params.push_back(name + "=\"" + attribute.AttrText + "\"");
    // The rest of the comment, as an ordinary one.
    for (;;) {
        if (Ch == EofChar)
            throw EParseError();
        if (Ch != '-') {
            GetCh();
            continue;
        }
        GetCh();
        if (Ch != '-')
            continue;
        while (Ch == '-')
            GetCh();
        while (Ch == ' ' || Ch == CrChar)
            GetCh();
        if (Ch == '>')
            break;
    }
    std::string text;
    IncludeHandler(command, std::move(params), text);
    if (!text.empty()) {
        // The included text is read before the rest of the main text,
        // starting with the character after the comment.
        include_ = decoder_ ? decoder_->DecodeWhole(text) : std::move(text);
        includePos_ = 0;
        includeActive_ = true;
    }
}

void THtmlTokenizer::ReadRawUpTo(std::string_view endTag, const std::function<void(std::string_view)>& to)
{
    // "<!" starts no comment here: the text is read as it stands.
    ScriptFlag = true;
    while (Ch != EofChar) {
        if (Ch == CrChar) {
            to("\r\n");
            GetCh();
        } else if (Ch == '<') {
            std::string tag = "<";
            GetCh();
            while (tag.size() < endTag.size() && (Ch == '/' || IsAsciiLetter(Ch))) {
                tag += Ch;
                GetCh();
            }
            if (Ch == '>' && AsciiLower(tag) == endTag) {
                GetCh();
                break;
            }
            to(tag);
        } else {
            to(std::string_view(&Ch, 1));
            GetCh();
        }
    }
    ScriptFlag = false;
    CheckComment();
}

void THtmlTokenizer::SkipWhiteSpace()
{
    while (Ch == ' ' || Ch == CrChar)
        GetChSkip();
}

bool THtmlTokenizer::ReadAttribute(TAttribute& attribute, std::string& upperName)
{
    while (Ch == ' ' || Ch == CrChar)
        GetCh();
    if (!IsAsciiLetter(Ch))
        return false;
    upperName.clear();
    while (IsAsciiLetter(Ch) || Ch == '-') {
        if (upperName.size() < MaxAttributeName)
            upperName += LCh;
        GetCh();
    }
    attribute.AttrSymbol = AttributeSymbolOf(upperName);
    attribute.AttrText.clear();
    attribute.AttrNumber = attribute.AttrSymbol == BorderSy ? 1 : 0;
    while (Ch == ' ' || Ch == CrChar)
        GetCh();
    if (Ch != '=')
        return true;
    GetCh();
    while (Ch == ' ' || Ch == CrChar)
        GetCh();
    std::string& text = attribute.AttrText;
    if (Ch == '"' || Ch == '\'') {
        const char quote = Ch;
        GetCh();
        TokenObj entity;
        while (Ch != quote && Ch != EofChar) {
            if (Ch == '&') {
                entity.Clear();
                ReadEntity(entity, false);
                text += entity.S();
                continue;
            }
            if (Ch != CrChar)
                text += Ch;
            GetCh();
        }
        if (Ch == quote)
            GetCh();
        text = std::string(TrimBlanks(text));
        attribute.AttrNumber = AttributeNumber(text);
    } else if (Ch == '+' || Ch == '-' || IsAsciiDigit(Ch)) {
        while (Ch != ' ' && Ch != CrChar && Ch != '%' && Ch != '>' && Ch != EofChar) {
            text += Ch;
            GetCh();
        }
        attribute.AttrNumber = AttributeNumber(text);
        if (Ch == '%') {
            text += '%';
            GetCh();
        }
    } else {
        while (Ch != ' ' && Ch != CrChar && Ch != '>' && Ch != EofChar) {
            text += Ch;
            GetCh();
        }
    }
    return true;
}

bool THtmlTokenizer::ReadTag()
{
    TokenPos = SourcePos;
    GetCh();
    const bool endTag = Ch == '/';
    if (!endTag && !IsAsciiLetter(Ch)) {
        CheckComment();
        return false;
    }
    if (endTag)
        GetCh();
    std::string name;
    while (IsAsciiLetter(Ch)) {
        if (name.size() < MaxTagName)
            name += LCh;
        GetCh();
    }
    Sym = TagSymbolOf(name, endTag);
    while (Ch == ' ' || Ch == CrChar)
        GetCh();
    HeadingLevel = 0;
    if ((Sym == Sy::Heading || Sym == Sy::HeadingEnd) && Ch >= '1' && Ch <= '6') {
        HeadingLevel = Ch - '0';
        GetCh();
    }
    const bool keep = KeepsAttributes(Sym);
    Attributes.Clear();
    MetaCharsetAttribute.clear();
    TAttribute attribute;
    std::string attributeName;
    while (ReadAttribute(attribute, attributeName)) {
        if (keep)
            Attributes.Add(std::make_unique<TAttribute>(attribute));
        if (Sym == Sy::Meta && attributeName == "CHARSET" && MetaCharsetAttribute.empty())
            MetaCharsetAttribute = attribute.AttrText;
    }
    while (Ch != '>' && Ch != EofChar)
        GetCh();
    if (Ch == '>') {
        if (Sym == Sy::Meta)
            MetaRead();
        GetChSkip();
    }
    return true;
}

void THtmlTokenizer::ReadEntity(TokenObj& token, bool skipComments)
{
    const auto advance = [this, skipComments] {
        if (skipComments)
            GetChSkip();
        else
            GetCh();
    };
    const int pos = SourcePos;
    std::string raw = "&";
    EntityChars.clear();
    // What was read stays as typed, with the ";" when one follows.
    const auto keepAsTyped = [&] {
        const bool semicolon = Ch == ';';
        if (semicolon)
            raw += ';';
        for (char c : raw)
            token.AddChar(c, pos);
        if (semicolon)
            advance();
        else
            CheckCommentIf(skipComments);
    };
    GetCh();
    if (Ch == '#') {
        raw += '#';
        GetCh();
        const bool hex = Ch == 'x' || Ch == 'X';
        if (hex) {
            raw += Ch;
            GetCh();
        }
        const size_t maxDigits = hex ? MaxHexDigits : MaxNumericDigits;
        const auto isDigit = [hex](char c) { return hex ? IsAsciiHexDigit(c) : IsAsciiDigit(c); };
        std::string digits;
        while (isDigit(Ch) && digits.size() <= maxDigits) {
            digits += Ch;
            raw += Ch;
            GetCh();
        }
        // Too many digits make the whole entity text, whatever follows.
        if (digits.size() > maxDigits || digits.empty()) {
            for (char c : raw)
                token.AddChar(c, pos);
            CheckCommentIf(skipComments);
            return;
        }
        long value = 0;
        std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
        if (const char32_t code = NumericEntityChar(value); code != 0)
            EntityChars.assign(1, code);
    } else {
        std::string name;
        while ((IsAsciiLetter(Ch) || IsAsciiDigit(Ch)) && name.size() <= MaxEntityNameLength) {
            name += Ch;
            raw += Ch;
            GetCh();
        }
        if (name.size() > MaxEntityNameLength || name.empty()) {
            for (char c : raw)
                token.AddChar(c, pos);
            CheckCommentIf(skipComments);
            return;
        }
        EntityChars = NamedEntityChars(name);
    }
    if (EntityChars.empty()) {
        keepAsTyped();
        return;
    }
    // Several characters (the ellipsis's dots) count their positions up;
    // the bytes of one UTF-8 character share its position.
    const std::string text = Utf8Text ? EntityUtf8(EntityChars) : EntityAnsi(EntityChars);
    int index = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i > 0 && (!Utf8Text || IsUtf8Boundary(text, i)))
            ++index;
        token.AddChar(text[i], pos + index);
    }
    if (Ch == ';')
        advance();
    else
        CheckCommentIf(skipComments);
}

void THtmlTokenizer::ReadText()
{
    Sym = Sy::Text;
    TokenPos = SourcePos;
    while (Token.Leng() < MaxTextRun && Ch != '&' && Ch != '<' && Ch != EofChar && (!IsControl(Ch) || Ch == CrChar)) {
        if (Ch == ' ' || Ch == CrChar) {
            Token.AddChar(NoBreakBlanks ? char(5) : ' ', SourcePos);
            GetChSkip();
            while (Ch == ' ' || Ch == CrChar)
                GetChSkip();
            continue;
        }
        Token.AddChar(Ch, SourcePos);
        GetChSkip();
    }
}

void THtmlTokenizer::Next()
{
    Token.Clear();
    EntityToken = false;
    if (Ch == EofChar) {
        Sym = Sy::Eof;
        TokenPos = SourcePos;
        return;
    }
    if (Ch == '<') {
        const int pos = SourcePos;
        if (ReadTag())
            return;
        Sym = Sy::Text;
        TokenPos = pos;
        Token.AddChar('<', pos);
        return;
    }
    if (Ch == '&') {
        Sym = Sy::Text;
        TokenPos = SourcePos;
        ReadEntity(Token, true);
        EntityToken = !EntityChars.empty();
        return;
    }
    if (IsControl(Ch) && Ch != CrChar) {
        Sym = Sy::OtherChar;
        TokenPos = SourcePos;
        GetChSkip();
        return;
    }
    ReadText();
}

} // namespace morvel::htmlview
