#include "htmlview/parse/html_parser.h"

#include "htmlview/layout/block_sections.h"
#include "htmlview/layout/document.h"
#include "htmlview/parse/html_color.h"
#include "htmlview/parse/html_font_rules.h"
#include "htmlview/parse/page_charset.h"
#include "htmlview/layout/section.h"

#include <algorithm>

namespace morvel::htmlview {

namespace {

// clang-format off
const TSymSet ListEnds{Sy::OLEnd, Sy::ULEnd, Sy::DirEnd, Sy::MenuEnd, Sy::DLEnd, Sy::BlockQuoteEnd};
const TSymSet ListStarts{Sy::OL, Sy::UL, Sy::Dir, Sy::Menu, Sy::DL, Sy::BlockQuote};

// The tokens that follow a list item made outside any list into the item.
const TSymSet LooseItemTokens{
    Sy::B, Sy::BEnd, Sy::I, Sy::IEnd, Sy::Em, Sy::EmEnd, Sy::Strong, Sy::StrongEnd, Sy::U, Sy::UEnd,
    Sy::Cite, Sy::CiteEnd, Sy::Var, Sy::VarEnd, Sy::TT, Sy::TTEnd, Sy::Code, Sy::CodeEnd,
    Sy::Kbd, Sy::KbdEnd, Sy::Samp, Sy::SampEnd, Sy::A, Sy::AEnd, Sy::Text, Sy::FontEnd,
    Sy::Sub, Sy::SubEnd, Sy::Sup, Sy::SupEnd, Sy::Big, Sy::BigEnd, Sy::Small, Sy::SmallEnd,
    Sy::S, Sy::SEnd, Sy::Strike, Sy::StrikeEnd, Sy::NoBr, Sy::NoBrEnd, Sy::Wbr};
// clang-format on

int StyleBitOf(Sy s)
{
    switch (s) {
    case Sy::B: case Sy::BEnd: case Sy::Strong: case Sy::StrongEnd:
        return fsBold;
    case Sy::I: case Sy::IEnd: case Sy::Em: case Sy::EmEnd: case Sy::Cite: case Sy::CiteEnd:
    case Sy::Var: case Sy::VarEnd:
        return fsItalic;
    case Sy::U: case Sy::UEnd:
        return fsUnderline;
    case Sy::S: case Sy::SEnd: case Sy::Strike: case Sy::StrikeEnd:
        return fsStrikeOut;
    default:
        return 0;
    }
}

bool IsStyleEnd(Sy s)
{
    switch (s) {
    case Sy::BEnd: case Sy::StrongEnd: case Sy::IEnd: case Sy::EmEnd: case Sy::CiteEnd:
    case Sy::VarEnd: case Sy::UEnd: case Sy::SEnd: case Sy::StrikeEnd:
        return true;
    default:
        return false;
    }
}

std::string AttrText(const TAttributeList& attributes, TAttrSymbol symbol)
{
    const TAttribute* attribute = attributes.FindAttribute(symbol);
    return attribute != nullptr ? attribute->AttrText : std::string();
}

} // namespace

int AlignOf(const TAttributeList& attributes, int current)
{
    const TAttribute* align = attributes.FindAttribute(AlignSy);
    if (align == nullptr)
        return current;
    const std::string value = AsciiLower(align->AttrText);
    if (value == "left")
        return 1;
    if (value == "center")
        return 2;
    if (value == "right")
        return 3;
    return current;
}

TPageParser::TPageParser() = default;
TPageParser::~TPageParser() = default;

bool TPageParser::HasIncludeHandler() const
{
    return FEvents != nullptr && FEvents->HasInclude();
}

void TPageParser::IncludeHandler(const std::string& command, std::vector<std::string> params, std::string& text)
{
    Source()->SyncCall([&] { FEvents->Include(command, std::move(params), text); });
}

void TPageParser::StartParse(
    TSectionList& document, TAnchorList& anchors, TParseSource& source, TParserEvents* events)
{
    FDoc = &document;
    FCell = &document;
    FAnchors = &anchors;
    FEvents = events;
    TMyFont base;
    base.Name = document.FontName;
    base.Color = document.FontColor;
    base.Charset = document.Charset;
    base.SetSizeStep(12, document.FontSize);
    FFontStack.assign(1, base);
    FLink.Clear();
    FInLink = false;
    FBaseSize = DefaultSizeIndex;
    Title.clear();
    BaseHref.clear();
    BaseTarget.clear();
    FJustify = 1;
    FStyle = 0;
    FForm = nullptr;
    FSection = std::make_unique<TSection>(FDoc, 1, TUrlTarget(), base, 0, 0);
    FBlockJustOpened = false;
    FInPre = false;
    FScript = 0;
    FDepth = 0;
    StartReading(source);
    SetNoBreak(false);
}

void TPageParser::TakePageCharset(bool html)
{
    const std::string_view text = Source()->Buffer();
    if (!(html ? PageIsUtf8(text) : TextIsUtf8(text)))
        return;
    Utf8Text = true;
    FDoc->Charset = UTF8_CHARSET;
    for (TMyFont& font : FFontStack)
        font.Charset = UTF8_CHARSET;
    // Nothing is in the first section yet: it opens again in the new font.
    FSection = std::make_unique<TSection>(FDoc, 1, TUrlTarget(), FFontStack.front(), 0, 0);
    if (SourcePos == 0 && text.starts_with(Utf8Bom)) {
        for (size_t i = 1; i < Utf8Bom.size(); ++i)
            GetCh();
        GetChSkip();
    }
}

void TPageParser::EndParse()
{
    Attributes.Clear();
    if (FSection && FCell != nullptr)
        FCell->AddSection(std::move(FSection));
    FSection.reset();
    FFontStack.clear();
    StopReading();
    FForm = nullptr;
    FCell = nullptr;
}

void TPageParser::ParseHtml(
    TSectionList& document, TAnchorList& anchors, TParseSource& source, TParserEvents* events)
{
    StartParse(document, anchors, source, events);
    try {
        GetChSkip();
        TakePageCharset(true);
        Next();
        ParseBlock(0, TSymSet());
    } catch (const EParseError&) {
        // What was read before the open comment stays.
    } catch (...) {
        EndParse();
        throw;
    }
    EndParse();
}

void TPageParser::ParsePlainText(TSectionList& document, TAnchorList& anchors, TParseSource& source)
{
    constexpr int FlushLength = 200;
    StartParse(document, anchors, source, nullptr);
    try {
        PushFont(MonospaceFont());
        const auto openLine = [this] {
            FSection = std::make_unique<TPreFormated>(FDoc, TUrlTarget(), TopFont(), 0, 0);
        };
        TokenObj pending;
        const auto flush = [this, &pending] {
            if (pending.Leng() > 0)
                FSection->AppendRun(pending, false);
            pending.Clear();
        };
        GetCh();
        TakePageCharset(false);
        openLine();
        while (Ch != EofChar) {
            if (Ch == CrChar) {
                flush();
                CloseSection();
                openLine();
            } else if (static_cast<unsigned char>(Ch) >= 32) {
                // Control bytes would read as object markers in a section.
                pending.AddChar(Ch, SourcePos);
                if (pending.Leng() >= FlushLength)
                    flush();
            }
            GetCh();
        }
        flush();
    } catch (...) {
        EndParse();
        throw;
    }
    EndParse();
}

// Fonts.

bool TPageParser::PushFont(const TMyFont& font)
{
    if (int(FFontStack.size()) >= MaxFontStack)
        return false;
    FFontStack.push_back(font);
    return true;
}

void TPageParser::PopFont()
{
    // The base font stays, whatever end tags a page holds.
    if (FFontStack.size() > 1)
        FFontStack.pop_back();
}

void TPageParser::PopFontsTo(size_t depth)
{
    while (FFontStack.size() > std::max<size_t>(depth, 1))
        FFontStack.pop_back();
}

TMyFont TPageParser::MonospaceFont() const
{
    TMyFont font = FFontStack.back();
    font.Name = FDoc->PreFontName;
    font.Pre = true;
    font.SetSizeStep(MonospacePoints, FDoc->FontSize);
    return font;
}

void TPageParser::SetFontSize(TMyFont& font, int sizeIndex) const
{
    font.SetSizeStep(FontSizePoints(sizeIndex, FInPre), FDoc->FontSize);
}

void TPageParser::ChangeFont()
{
    if (FSection)
        FSection->ChangeFont(TopFont(), FStyle, FScript);
}

void TPageParser::SetNoBreak(bool noBreak)
{
    FNoBreak = noBreak;
    NoBreakBlanks = noBreak;
}

// Sections.

void TPageParser::CloseSection()
{
    if (FSection)
        FCell->AddSection(std::move(FSection));
    FSection.reset();
}

void TPageParser::OpenSection(int justify, int level)
{
    CloseSection();
    FSection = std::make_unique<TSection>(FDoc, justify, CurrentLinkTarget(), TopFont(), level, FStyle);
}

void TPageParser::EnsureSection(int level)
{
    if (!FSection)
        OpenSection(FJustify, level);
}

TUrlTarget TPageParser::CurrentLinkTarget() const
{
    return FInLink ? FLink : TUrlTarget();
}

void TPageParser::EndLink()
{
    FLink.Clear();
    FInLink = false;
    PopFont();
    if (FSection)
        FSection->HRef(false, TopFont(), FLink, FStyle, FScript);
}

// Block structure.

Sy TPageParser::ParseBlock(int level, const TSymSet& stops)
{
    TDepthGuard depth(*this);
    while (Sym != Sy::Eof && !stops.Has(Sym)) {
        switch (Sym) {
        case Sy::Title:
            Next();
            Title.clear();
            while (Sym == Sy::Text) {
                for (char c : Token.S())
                    Title += c == BrkCh ? ' ' : c;
                Next();
            }
            break;
        case Sy::Body:
            DoBody();
            break;
        case Sy::HR:
            CloseSection();
            FCell->AddSection(std::make_unique<THorzLine>(FDoc, Attributes));
            FBlockJustOpened = false;
            Next();
            break;
        case Sy::Base:
            BaseHref = AttrText(Attributes, HrefSy);
            BaseTarget = AttrText(Attributes, TargetSy);
            Next();
            break;
        case Sy::OL: case Sy::UL: case Sy::Dir: case Sy::Menu: case Sy::DL: case Sy::BlockQuote:
            if (FDepth >= MaxNesting) {
                Next();
            } else {
                CloseSection();
                ParseList(level + 1, Sym, stops);
            }
            break;
        case Sy::LI:
            if (level == 0)
                DoLooseListItem(stops);
            else
                Next();
            break;
        case Sy::Center: case Sy::Div:
            DoDivision(level, stops);
            break;
        case Sy::BgSound: {
            const TAttribute* src = Attributes.FindAttribute(SrcSy);
            if (FEvents != nullptr && FEvents->HasSoundRequest() && src != nullptr) {
                const TAttribute* loop = Attributes.FindAttribute(LoopSy);
                const int loops = loop != nullptr ? loop->AttrNumber : 1;
                const std::string name = src->AttrText;
                Source()->SyncCall([&] { FEvents->SoundRequest(name, loops, false); });
            }
            Next();
            break;
        }
        case Sy::Meta:
            DoMeta();
            break;
        default:
            if (!DoInline(level, stops))
                Next();
            break;
        }
    }
    return Sym;
}

void TPageParser::DoBody()
{
    if (FCell->Count() == 0) {
        FSection.reset();
        TColor color = 0;
        if (ParseHtmlColor(AttrText(Attributes, TextSy), color)) {
            FDoc->FontColor = color;
            FFontStack.front().Color = color;
        }
        if (ParseHtmlColor(AttrText(Attributes, LinkSy), color))
            FDoc->HotSpotColor = color;
        if (ParseHtmlColor(AttrText(Attributes, BGColorSy), color))
            FDoc->SetBackground(color);
        if (const TAttribute* background = Attributes.FindAttribute(BackgroundSy))
            FDoc->SetBackgroundBitmap(background->AttrText);
        if (ParseHtmlColor(AttrText(Attributes, VLinkSy), color))
            FDoc->LinkVisitedColor = color;
        if (ParseHtmlColor(AttrText(Attributes, OLinkSy), color)) {
            FDoc->OverLinkColor = color;
            FDoc->OverLinksActive = true;
        }
        if (FEvents != nullptr && FEvents->IsViewer()) {
            const TAttribute* width = Attributes.FindAttribute(MarginWidthSy);
            const TAttribute* height = Attributes.FindAttribute(MarginHeightSy);
            FEvents->SetMargins(width != nullptr ? std::clamp(width->AttrNumber, 0, 200) : -1,
                height != nullptr ? std::clamp(height->AttrNumber, 0, 200) : -1);
        }
        FSection = std::make_unique<TSection>(FDoc, FJustify, CurrentLinkTarget(), FFontStack.front(), 0, FStyle);
    }
    Next();
}

void TPageParser::DoMeta()
{
    const std::string httpEq = AttrText(Attributes, HttpEqSy);
    const std::string name = AttrText(Attributes, NameSy);
    const std::string content = AttrText(Attributes, ContentSy);
    if (FEvents != nullptr && FEvents->IsViewer()) {
        // A UTF-8 page has one encoding throughout.
        if (AsciiLower(httpEq) == "content-type" && FDoc->Charset != UTF8_CHARSET) {
            TopFont().Charset = CharsetFromContent(AsciiLower(content), FDoc->Charset);
            ChangeFont();
        }
        Source()->SyncCall([&] { FEvents->Meta(httpEq, name, content); });
    }
    Next();
}

void TPageParser::DoLooseListItem(const TSymSet& stops)
{
    CloseSection();
    const int savedIndent = FDoc->ListIndent;
    FDoc->ListIndent = SmallListIndentStep;
    FSection = std::make_unique<TUListItem>(FDoc, 1, CurrentLinkTarget(), TopFont(), FStyle);
    Next();
    while (LooseItemTokens.Has(Sym))
        DoInline(1, stops);
    CloseSection();
    FDoc->ListIndent = savedIndent;
}

void TPageParser::DoDivision(int level, const TSymSet& stops)
{
    if (FDepth >= MaxNesting) {
        Next();
        return;
    }
    CloseSection();
    const int savedJustify = FJustify;
    FJustify = Sym == Sy::Center ? 2 : AlignOf(Attributes, FJustify);
    OpenSection(FJustify, level);
    Next();
    ParseBlock(level, stops + TSymSet{Sy::CenterEnd, Sy::DivEnd});
    CloseSection();
    FJustify = savedJustify;
    OpenSection(FJustify, level);
    if (Sym == Sy::CenterEnd || Sym == Sy::DivEnd)
        Next();
}

void TPageParser::DoParagraph(int level)
{
    CloseSection();
    if (!FBlockJustOpened)
        FCell->AddSection(std::make_unique<TParagraphSpace>(FDoc));
    int justify = Sym == Sy::P ? AlignOf(Attributes, FJustify) : FJustify;
    SkipWhiteSpace();
    FBlockJustOpened = true;
    Next();
    while (Sym == Sy::P || Sym == Sy::PEnd) {
        justify = Sym == Sy::P ? AlignOf(Attributes, FJustify) : FJustify;
        SkipWhiteSpace();
        Next();
    }
    OpenSection(justify, level);
}

void TPageParser::DoFont(bool baseFont)
{
    const bool documentEmpty = FCell == FDoc && FDoc->Count() == 0;
    TMyFont font = TopFont();
    bool found = false;
    if (const TAttribute* size = Attributes.FindAttribute(SizeSy)) {
        const std::string& text = size->AttrText;
        int index = text.size() > 1 && (text[0] == '+' || text[0] == '-') ? FBaseSize + size->AttrNumber
                                                                           : size->AttrNumber;
        index = std::clamp(index, 1, 7);
        if (baseFont)
            FBaseSize = index;
        SetFontSize(font, index);
        found = true;
    }
    if (!baseFont) {
        TColor color = 0;
        if (ParseHtmlColor(AttrText(Attributes, ColorSy), color)) {
            font.Color = color;
            found = true;
        }
        if (const TAttribute* face = Attributes.FindAttribute(FaceSy)) {
            std::string name = face->AttrText.substr(0, 50);
            name = TrimBlanks(name.substr(0, name.find(',')));
            font.Name = name;
            found = true;
        }
    } else if (!documentEmpty) {
        return;
    }
    PushFont(font);
    if (found)
        ChangeFont();
}

void TPageParser::DoBigSmall(bool big)
{
    TMyFont font = TopFont();
    // A size that is none of the seven steps is kept.
    if (int index = FontSizeIndexOf(font.SizeStep(), FInPre); index > 0) {
        index = big ? std::min(7, index + 1) : std::max(1, index - 1);
        SetFontSize(font, index);
    }
    PushFont(font);
    ChangeFont();
}

void TPageParser::DoAnchor(int level)
{
    if (const TAttribute* href = Attributes.FindAttribute(HrefSy)) {
        if (FInLink)
            EndLink();
        FLink.Assign(href->AttrText, AttrText(Attributes, TargetSy));
        FInLink = true;
        TMyFont font = TopFont();
        font.Style |= FDoc->LinkStyle;
        font.Color = FDoc->HotSpotColor;
        PushFont(font);
        if (FSection)
            FSection->HRef(true, TopFont(), FLink, FStyle, FScript);
    }
    if (const TAttribute* name = Attributes.FindAttribute(NameSy)) {
        EnsureSection(level);
        std::string anchor = AsciiUpper(name->AttrText);
        if (!anchor.empty() && anchor.front() == '#')
            anchor.erase(0, 1);
        if (!anchor.empty())
            FAnchors->emplace(anchor, FSection.get());
    }
}

void TPageParser::AddImage(int level)
{
    EnsureSection(level);
    FSection->AddImage(Attributes, FNoBreak, TokenPos);
    FBlockJustOpened = false;
}

void TPageParser::ApplyStyle(Sy s)
{
    if (IsStyleEnd(s))
        FStyle &= ~StyleBitOf(s);
    else
        FStyle |= StyleBitOf(s);
    ChangeFont();
}

bool TPageParser::DoInline(int level, const TSymSet& stops)
{
    (void)stops;
    switch (Sym) {
    case Sy::P: case Sy::PEnd:
        DoParagraph(level);
        return true;
    case Sy::B: case Sy::BEnd: case Sy::Strong: case Sy::StrongEnd: case Sy::I: case Sy::IEnd:
    case Sy::Em: case Sy::EmEnd: case Sy::Cite: case Sy::CiteEnd: case Sy::Var: case Sy::VarEnd:
    case Sy::U: case Sy::UEnd: case Sy::S: case Sy::SEnd: case Sy::Strike: case Sy::StrikeEnd:
        ApplyStyle(Sym);
        break;
    case Sy::BR: {
        const int justify = FSection ? FSection->EnsureText(TokenPos) : FJustify;
        CloseSection();
        OpenSection(justify, level);
        FSection->ProcessClear(Attributes);
        FBlockJustOpened = false;
        break;
    }
    case Sy::Heading:
        if (int(FFontStack.size()) < MaxFontStack) {
            CloseSection();
            TMyFont font = TopFont();
            font.Name = FDoc->FontName;
            font.Pre = false;
            font.SetSizeStep(HeadingPoints(HeadingLevel), FDoc->FontSize);
            if (HeadingLevel > 0)
                font.Style |= fsBold;
            PushFont(font);
            FCell->AddSection(std::make_unique<THeadingSpace>(FDoc, HeadingLevel));
            OpenSection(AlignOf(Attributes, FJustify), level);
        }
        FBlockJustOpened = false;
        break;
    case Sy::HeadingEnd:
        if (FFontStack.size() > 1) {
            CloseSection();
            FCell->AddSection(std::make_unique<THeadingSpace>(FDoc, HeadingLevel));
            PopFont();
        }
        break;
    case Sy::TT: case Sy::Code: case Sy::Kbd: case Sy::Samp:
        PushFont(MonospaceFont());
        ChangeFont();
        break;
    case Sy::TTEnd: case Sy::CodeEnd: case Sy::KbdEnd: case Sy::SampEnd: case Sy::FontEnd:
    case Sy::BigEnd: case Sy::SmallEnd:
        PopFont();
        ChangeFont();
        break;
    case Sy::Address: {
        CloseSection();
        TMyFont font = TopFont();
        font.Style |= fsItalic;
        PushFont(font);
        OpenSection(FJustify, level);
        break;
    }
    case Sy::AddressEnd:
        CloseSection();
        PopFont();
        break;
    case Sy::Pre:
        ParsePre(level);
        return true;
    case Sy::Image:
        AddImage(level);
        break;
    case Sy::A:
        DoAnchor(level);
        break;
    case Sy::AEnd:
        EndLink();
        break;
    case Sy::Text:
        EnsureSection(level);
        FSection->AppendRun(Token, FNoBreak);
        FBlockJustOpened = false;
        break;
    case Sy::Table:
        if (FDepth >= MaxNesting)
            break;
        ParseTable(level);
        return true;
    case Sy::Input: case Sy::Select: case Sy::TextArea:
        DoFormControl(level);
        break;
    case Sy::TextAreaEnd:
        break;
    case Sy::Form: case Sy::FormEnd:
        DoForm();
        break;
    case Sy::Font: case Sy::BaseFont:
        DoFont(Sym == Sy::BaseFont);
        break;
    case Sy::Sub: case Sy::Sup:
        EnsureSection(level);
        FScript = Sym == Sy::Sub ? ssSubscript : ssSuperscript;
        ChangeFont();
        break;
    case Sy::SubEnd: case Sy::SupEnd:
        FScript = ssNormal;
        ChangeFont();
        break;
    case Sy::Big: case Sy::Small:
        DoBigSmall(Sym == Sy::Big);
        break;
    case Sy::Map:
        if (!ParseMap())
            return true;
        break;
    case Sy::Script:
        ParseScript();
        break;
    case Sy::NoBr: case Sy::NoBrEnd:
        SetNoBreak(Sym == Sy::NoBr);
        break;
    case Sy::Wbr:
        if (FNoBreak && FSection) {
            TokenObj blank;
            blank.AddChar(' ', TokenPos);
            FSection->AppendRun(blank, false);
        }
        break;
    default:
        return false;
    }
    Next();
    return true;
}

void TPageParser::ParseList(int level, Sy listSym, const TSymSet& stops)
{
    TDepthGuard depth(*this);
    int number = 1;
    char style = '1';
    bool plain = false;
    if (listSym == Sy::OL) {
        if (const TAttribute* start = Attributes.FindAttribute(StartSy); start != nullptr && start->AttrNumber >= 0)
            number = start->AttrNumber;
        if (const std::string type = AttrText(Attributes, TypeSy); !type.empty())
            style = type.front();
    } else if (listSym == Sy::UL) {
        plain = Attributes.FindAttribute(PlainSy) != nullptr;
    }
    CloseSection();
    Next();
    if (ListEnds.Has(Sym)) {
        Next();
        return;
    }
    while (Sym != Sy::Eof && !ListEnds.Has(Sym)) {
        if (stops.Has(Sym))
            break;
        switch (Sym) {
        case Sy::LI:
            CloseSection();
            if (listSym == Sy::OL) {
                FSection = std::make_unique<TOListItem>(
                    FDoc, level, number, style, CurrentLinkTarget(), TopFont(), FStyle);
                if (number < INT32_MAX)
                    ++number;
            } else {
                auto item = std::make_unique<TUListItem>(FDoc, level, CurrentLinkTarget(), TopFont(), FStyle);
                item->Plain = plain;
                FSection = std::move(item);
            }
            SkipWhiteSpace();
            Next();
            if (Sym == Sy::P)
                Next();
            break;
        case Sy::DD: case Sy::DT:
            CloseSection();
            FSection = std::make_unique<TDListItem>(
                FDoc, Sym == Sy::DT ? level - 1 : level, CurrentLinkTarget(), TopFont(), FStyle);
            Next();
            break;
        case Sy::OL: case Sy::UL: case Sy::Dir: case Sy::Menu: case Sy::DL: case Sy::BlockQuote:
            if (FDepth >= MaxNesting) {
                Next();
            } else {
                CloseSection();
                ParseList(level + 1, Sym, stops);
            }
            break;
        case Sy::HR:
            CloseSection();
            FCell->AddSection(std::make_unique<THorzLine>(FDoc, Attributes));
            Next();
            break;
        case Sy::Center: case Sy::Div:
            ParseBlock(level, stops + ListEnds);
            break;
        case Sy::Table:
            if (FSection)
                FSection->EnsureText(TokenPos);
            DoInline(level, stops);
            break;
        default:
            if (!DoInline(level, stops))
                Next();
            break;
        }
    }
    CloseSection();
    if (ListEnds.Has(Sym))
        Next();
}

} // namespace morvel::htmlview
