#include "htmlview/parse/page_charset.h"

#include "htmlview/base/utf8_text.h"
#include "htmlview/base/wiped_text.h"
#include "htmlview/parse/encoding_labels.h"
#include "htmlview/parse/html_tokenizer.h"

#include <algorithm>
#include <utility>

namespace morvel::htmlview {

namespace {

bool IsCharsetChar(char c)
{
    return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '-' || c == '_' || c == ':' || c == '.';
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// The value after "charset=" in a lower-cased content type, empty when none.
std::string CharsetInContent(std::string_view content)
{
    for (size_t at = content.find("charset"); at != std::string_view::npos; at = content.find("charset", at + 1)) {
        size_t pos = at + 7;
        while (pos < content.size() && IsBlank(content[pos]))
            ++pos;
        if (pos >= content.size() || content[pos] != '=')
            continue;
        ++pos;
        while (pos < content.size() && (IsBlank(content[pos]) || content[pos] == '"' || content[pos] == '\''))
            ++pos;
        size_t end = pos;
        while (end < content.size() && IsCharsetChar(content[end]))
            ++end;
        if (end > pos)
            return std::string(content.substr(pos, end - pos));
    }
    return std::string();
}

// Byte-order marks, longest first: the UTF-32 one for little-endian starts
// as the UTF-16 one does.
constexpr std::pair<std::string_view, const char*> ByteOrderMarks[] = {
    {std::string_view("\xFF\xFE\0\0", 4), "UTF-32LE"},
    {std::string_view("\0\0\xFE\xFF", 4), "UTF-32BE"},
    {"\xFF\xFE", "UTF-16LE"},
    {"\xFE\xFF", "UTF-16BE"},
};

TPageEncoding UndeclaredEncoding(std::string_view page)
{
    return {TextIsUtf8(page) ? TPageText::Utf8 : TPageText::Bytes, std::string()};
}

// The head of a page being viewed, wiped when the look is over.
class THeadSource : public TParseSource {
public:
    explicit THeadSource(std::string_view head)
    {
        ReserveWiped(text_, head.size());
        text_.assign(head);
    }
    ~THeadSource() override { WipeText(text_); }
    const std::string& Buffer() const override { return text_; }
    bool EndOfBuffer() override { return false; }

private:
    std::string text_;
};

// Reads the head of a page with the parser's own tokenizer, so that a META
// counts exactly where the parser would meet it as a tag.
class TDeclarationScan : public THtmlTokenizer {
public:
    std::string FirstCharset(std::string_view page)
    {
        THeadSource source(page.substr(0, std::min(page.size(), PrescanBytes)));
        // As text of no declared encoding: the look must not start a look.
        StartReading(source, false);
        std::string found;
        GetChSkip();
        for (Next(); Sym != Sy::Eof && found.empty(); Next()) {
            if (Sym == Sy::Meta) {
                std::string charset = MetaCharset(MetaCharsetAttribute, Text(HttpEqSy), Text(ContentSy));
                if (EncodingOfCharset(charset))
                    found = std::move(charset);
            } else if (Sym == Sy::Script) {
                ReadRawUpTo("</script", [](std::string_view) {});
            } else if (Sym == Sy::Style) {
                ReadRawUpTo("</style", [](std::string_view) {});
            }
        }
        Token.Clear();
        Attributes.Clear();
        MetaCharsetAttribute.clear();
        StopReading();
        return found;
    }

private:
    std::string_view Text(TAttrSymbol symbol) const
    {
        const TAttribute* attribute = Attributes.FindAttribute(symbol);
        return attribute != nullptr ? std::string_view(attribute->AttrText) : std::string_view();
    }
};

} // namespace

std::optional<TPageEncoding> EncodingOfCharset(std::string_view charset)
{
    const std::optional<std::string_view> encoding = EncodingOfLabel(charset);
    if (!encoding)
        return std::nullopt;
    // A META the tokenizer could read is no UTF-16 text.
    if (*encoding == "utf-8" || *encoding == "utf-16le" || *encoding == "utf-16be")
        return TPageEncoding{TPageText::Utf8, std::string()};
    // Pages that say Latin-1 or ASCII are written in Windows-1252, the
    // engine's own 8-bit text (their quotes and dashes are its bytes 128
    // to 159); so is the standard's user-defined encoding, in a META.
    if (*encoding == "windows-1252" || *encoding == "x-user-defined")
        return TPageEncoding{TPageText::Bytes, std::string()};
    return TPageEncoding{TPageText::Decoded, std::string(*encoding)};
}

std::string MetaCharset(std::string_view charsetAttribute, std::string_view httpEquiv, std::string_view content)
{
    std::string charset = AsciiLower(charsetAttribute);
    if (!charset.empty())
        return charset;
    if (AsciiLower(httpEquiv) != "content-type")
        return std::string();
    return CharsetInContent(AsciiLower(content));
}

std::string DeclaredCharset(std::string_view page)
{
    return TDeclarationScan().FirstCharset(page);
}

TPageEncoding PageEncoding(std::string_view page)
{
    if (page.starts_with(Utf8Bom))
        return {TPageText::Utf8, std::string(), true};
    for (const auto& [mark, name] : ByteOrderMarks)
        if (page.starts_with(mark))
            return {TPageText::Decoded, name, true};
    std::optional<TPageEncoding> declared = EncodingOfCharset(DeclaredCharset(page));
    if (!declared)
        return UndeclaredEncoding(page);
    declared->Declared = true;
    return *declared;
}

bool TextIsUtf8(std::string_view text)
{
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return !ascii && IsValidUtf8(text);
}

bool PageIsUtf8(std::string_view page)
{
    return PageEncoding(page).Text == TPageText::Utf8;
}

} // namespace morvel::htmlview
