// The elements the parser reads character by character: pre-formatted
// text, scripts, and image maps.
#include "htmlview/parse/html_parser.h"

#include "htmlview/layout/block_sections.h"
#include "htmlview/layout/document.h"
#include "htmlview/images/image_map.h"
#include "crypto/blank_text.h"

namespace morvel::htmlview {

namespace {

constexpr int PreFlushLength = 200;
constexpr int TabColumns = 8;
constexpr size_t ScriptInitialSize = 32500;
constexpr size_t ScriptGrowth = 10000;

// The tags inside PRE that put something on the line (an anchor name needs
// a line to point at).
const TSymSet PreLineContent{Sy::A, Sy::Image, Sy::Input, Sy::Select, Sy::TextArea};

bool IsControlByte(char c)
{
    return static_cast<unsigned char>(c) < 32;
}

} // namespace

void TPageParser::OpenPreLine(int level)
{
    CloseSection();
    section_ = std::make_unique<TPreFormated>(doc_, CurrentLinkTarget(), TopFont(), level, style_);
    preColumn_ = 0;
}

void TPageParser::EnsurePreLine(int level)
{
    // A line opens when something comes for it: a line end just before
    // /PRE makes no empty line, as in a browser.
    if (!section_)
        OpenPreLine(level);
}

void TPageParser::ParsePre(int level)
{
    CloseSection();
    // A listing stands a paragraph's space apart from the text around it.
    if (!blockJustOpened_)
        cell_->AddSection(std::make_unique<TParagraphSpace>(doc_));
    const size_t preDepth = fontStack_.size();
    PushFont(MonospaceFont(), Sy::Pre);
    // End tags inside pop nothing below the PRE font.
    const size_t savedFloor = fontFloor_;
    fontFloor_ = fontStack_.size();
    inPre_ = true;
    // The line end right after the start tag is not part of the text.
    if (Ch == CrChar)
        GetChSkip();
    TokenObj pending;
    const auto flush = [this, &pending] {
        if (pending.Leng() > 0)
            section_->AppendRun(pending, false);
        pending.Clear();
    };
    bool done = false;
    TokenObj entity;
    while (!done && Ch != EofChar) {
        if (Ch == CrChar) {
            EnsurePreLine(level);
            flush();
            CloseSection();
            GetChSkip();
        } else if (Ch == ' ' && ChWasTab) {
            // A TAB moves on to the next multiple of eight columns.
            EnsurePreLine(level);
            const int pos = SourcePos;
            do
                pending.AddChar(' ', pos);
            while (++preColumn_ % TabColumns != 0);
            GetChSkip();
        } else if (Ch == '&') {
            EnsurePreLine(level);
            entity.Clear();
            ReadEntity(entity, true);
            if (EntityNeedsUtf8()) {
                flush();
                AppendUtf8Entity(entity);
            } else {
                pending.AddString(entity);
            }
            preColumn_ += EntityChars.empty() ? entity.Leng() : int(EntityChars.size());
        } else if (Ch == '<') {
            const int pos = SourcePos;
            if (ReadTag()) {
                PreTag(level, done, flush);
            } else {
                EnsurePreLine(level);
                pending.AddChar('<', pos);
                ++preColumn_;
            }
        } else {
            // Control bytes would read as object markers in a section.
            if (!IsControlByte(Ch)) {
                EnsurePreLine(level);
                pending.AddChar(Ch, SourcePos);
                // The bytes after the first of a UTF-8 character take no
                // column of their own.
                if (!Utf8Text || (static_cast<unsigned char>(Ch) & 0xC0) != 0x80)
                    ++preColumn_;
            }
            GetChSkip();
        }
        if (pending.Leng() > PreFlushLength)
            flush();
    }
    if (section_)
        flush();
    CloseSection();
    cell_->AddSection(std::make_unique<TParagraphSpace>(doc_));
    blockJustOpened_ = true;
    inPre_ = false;
    fontFloor_ = savedFloor;
    PopFontsTo(preDepth);
    // Ended by /TD or /TH: the table reads that end tag as its own.
    if (Sym != Sy::TDEnd && Sym != Sy::THEnd)
        Next();
}

void TPageParser::PreTag(int level, bool& done, const std::function<void()>& flush)
{
    switch (Sym) {
    case Sy::PreEnd:
    case Sy::TDEnd:
    case Sy::THEnd:
        done = true;
        return;
    case Sy::P:
    case Sy::BR:
        EnsurePreLine(level);
        flush();
        CloseSection();
        if (Ch == CrChar)
            GetChSkip();
        return;
    default:
        break;
    }
    if (const TTagHandler handle = SharedHandler(tcPre, Sym)) {
        // Style and font changes wait for the next line's text; what puts
        // something on the line opens it.
        if (PreLineContent.Has(Sym))
            EnsurePreLine(level);
        if (section_)
            flush();
        handle(*this, level, TSymSet());
    }
}

bool TPageParser::ParseMap()
{
    constexpr int MaxOtherTokens = 3;
    auto map = std::make_unique<TMapItem>();
    map->MapName = AsciiUpper(std::string(TrimBlanks([this] {
        const TAttribute* name = Attributes.FindAttribute(NameSy);
        return name != nullptr ? name->AttrText : std::string();
    }())));
    Next();
    int others = 0;
    while (Sym != Sy::MapEnd && Sym != Sy::Eof) {
        if (Sym == Sy::Area) {
            map->AddArea(Attributes);
        } else if (Sym != Sy::Text && ++others >= MaxOtherTokens) {
            return false;
        }
        Next();
    }
    if (Sym == Sy::MapEnd)
        doc_->MapList.Add(std::move(map));
    return true;
}

void TPageParser::ParseScript()
{
    const bool keep = events_ != nullptr && events_->HasScript();
    std::string name;
    std::string language;
    if (const TAttribute* attribute = Attributes.FindAttribute(NameSy))
        name = attribute->AttrText;
    if (const TAttribute* attribute = Attributes.FindAttribute(LanguageSy))
        language = attribute->AttrText;
    std::string script;
    if (keep)
        script.reserve(ScriptInitialSize);
    ReadRawUpTo("</script", [&script, keep](std::string_view text) {
        if (!keep)
            return;
        if (script.size() + text.size() > script.capacity())
            script.reserve(script.capacity() + std::max(ScriptGrowth, text.size()));
        script += text;
    });
    if (keep)
        events_->Script(name, language, std::move(script));
}

void TPageParser::SkipStyleSheet()
{
    ReadRawUpTo("</style", [](std::string_view) {});
}

} // namespace morvel::htmlview
