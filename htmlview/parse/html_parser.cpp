/*
 * Builds a document's sections from the reader's stream of tag symbols by recursive descent.
 * ParseBlock loops over tokens and hands each one to a shared handler, its own cases or DoInline;
 * ParseList and DoDivision call back into the same loop. Fonts sit on a stack that runs in
 * parallel with the symbols that pushed them, and they are popped by owner, so an end tag removes
 * its own start tag's font and everything pushed after it. Style bits come from a separate list of
 * open style tags OR-ed onto styleBase_. Text goes into section_, the one open section;
 * CloseSection hands it to cell_, and each new block opens a fresh section with the current font,
 * link, justification and direction. StartParse must come first and EndParse last, as ParseHtml
 * and ParsePlainText arrange, and depth_ limits how deeply blocks, divisions and tables nest.
 */
#include "htmlview/parse/html_parser.h"

#include "htmlview/layout/block_sections.h"
#include "htmlview/layout/document.h"
#include "htmlview/base/html_color.h"
#include "htmlview/base/html_entities.h"
#include "htmlview/parse/html_font_rules.h"
#include "htmlview/parse/page_charset.h"
#include "htmlview/layout/mul_div.h"
#include "htmlview/layout/section.h"
#include "crypto/blank_text.h"
#include "crypto/scope_exit.h"

#include <algorithm>

namespace morvel::htmlview {

namespace {

// clang-format off
const TSymSet ListEnds{Sy::OLEnd, Sy::ULEnd, Sy::DirEnd, Sy::MenuEnd, Sy::DLEnd, Sy::BlockQuoteEnd};
// A block inside a list item ends where the next item starts.
const TSymSet ItemStarts{Sy::LI, Sy::DD, Sy::DT};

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
    // A start tag and its end tag map to the same bit, so the bit an end tag removes is the one
    // its start tag added. Any other symbol gives 0, which adds no style.
    switch (s) {
    case Sy::B:
    case Sy::BEnd:
    case Sy::Strong:
    case Sy::StrongEnd:
        return fsBold;
    case Sy::I:
    case Sy::IEnd:
    case Sy::Em:
    case Sy::EmEnd:
    case Sy::Cite:
    case Sy::CiteEnd:
    case Sy::Var:
    case Sy::VarEnd:
        return fsItalic;
    case Sy::U:
    case Sy::UEnd:
        return fsUnderline;
    case Sy::S:
    case Sy::SEnd:
    case Sy::Strike:
    case Sy::StrikeEnd:
        return fsStrikeOut;
    default:
        return 0;
    }
}

// These are exactly the end tags that StyleBitOf knows; ApplyStyle uses this to choose between
// removing and adding a style.
bool IsStyleEnd(Sy s)
{
    switch (s) {
    case Sy::BEnd:
    case Sy::StrongEnd:
    case Sy::IEnd:
    case Sy::EmEnd:
    case Sy::CiteEnd:
    case Sy::VarEnd:
    case Sy::UEnd:
    case Sy::SEnd:
    case Sy::StrikeEnd:
        return true;
    default:
        return false;
    }
}

std::string AttrText(const TAttributeList& attributes, TAttrSymbol symbol)
{
    const TAttribute* attribute = attributes.FindAttribute(symbol);
    // A missing attribute and an empty one both give an empty string, so callers cannot tell them
    // apart.
    return attribute != nullptr ? attribute->AttrText : std::string();
}

} // namespace

// Returns the numbers justify_ uses: 1 left, 2 center, 3 right. The value is compared in lower
// case, and an absent or unknown value such as align="justify" keeps current.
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
    return events_ != nullptr && events_->HasInclude();
}

void TPageParser::IncludeHandler(const std::string& command, std::vector<std::string> params, std::string& text)
{
    // The call runs through the source's SyncCall; the handler writes its result into text by
    // reference.
    Source()->SyncCall([&] { events_->Include(command, std::move(params), text); });
}

void TPageParser::StartParse(TSectionList& document, TAnchorList& anchors, TParseSource& source, TParserEvents* events,
                             bool page)
{
    doc_ = &document;
    // Sections go to cell_, which starts as the document itself.
    cell_ = &document;
    anchors_ = &anchors;
    events_ = events;
    TMyFont base;
    base.Name = document.FontName;
    base.Color = document.FontColor;
    base.Charset = document.Charset;
    base.SetSizeStep(DefaultPoints, document.FontSize);
    // fontStack_ and fontOwners_ stay the same length. Index 0, the base font owned by Body, is
    // never popped: fontFloor_ is 1, and PopFontsTo keeps at least one entry.
    fontStack_.assign(1, base);
    fontOwners_.assign(1, Sy::Body);
    fontFloor_ = 1;
    openStyles_.clear();
    styleBase_ = 0;
    styleFloor_ = 0;
    link_.Clear();
    inLink_ = false;
    baseSize_ = DefaultSizeIndex;
    Title.clear();
    BaseHref.clear();
    BaseTarget.clear();
    justify_ = 1;
    textDir_ = tdAuto;
    style_ = 0;
    form_ = nullptr;
    // A section exists before any tag is read, so text before BODY has a place to go.
    section_ = std::make_unique<TSection>(doc_, 1, TUrlTarget(), base, 0, 0);
    blockJustOpened_ = false;
    inPre_ = false;
    script_ = 0;
    depth_ = 0;
    StartReading(source, page);
    SetNoBreak(false);
}

void TPageParser::TakePageCharset()
{
    // Acts only when the reader has found the text to be UTF-8; the document and every stacked
    // font then take the UTF-8 charset.
    if (!Utf8Text)
        return;
    doc_->Charset = UTF8_CHARSET;
    for (TMyFont& font : fontStack_)
        font.Charset = UTF8_CHARSET;
    // Nothing is in the first section yet: it opens again in the new font.
    section_ = std::make_unique<TSection>(doc_, 1, TUrlTarget(), fontStack_.front(), 0, 0);
    // Ch already holds the first byte of the mark, so size-1 more reads reach its last byte, and
    // GetChSkip steps past it. This is checked only at the very start of the source.
    if (SourcePos == 0 && MainText().starts_with(Utf8Bom)) {
        for (size_t i = 1; i < Utf8Bom.size(); ++i)
            GetCh();
        GetChSkip();
    }
}

void TPageParser::EncodingChanged()
{
    // Runs at most once per parse: after the switch this check returns early.
    if (doc_->Charset == UTF8_CHARSET)
        return;
    // The text after a late META is UTF-8: so is the document from here on.
    // What came before keeps its 8-bit runs in their fonts; the stray bytes
    // of UTF-8 text read as Windows-1252, so its form controls still read.
    doc_->Charset = UTF8_CHARSET;
    for (TMyFont& font : fontStack_)
        font.Charset = UTF8_CHARSET;
    // The title was gathered as Windows-1252 bytes; each byte is widened and the whole title is
    // written again as UTF-8.
    std::u32string title;
    for (const char c : Title)
        title += UnicodeOfAnsi(static_cast<unsigned char>(c));
    Title = EntityUtf8(title);
    // The open section's later runs take the UTF-8 font.
    ChangeFont();
}

void TPageParser::EndParse()
{
    Attributes.Clear();
    // The last open section reaches cell_ before the font and style stacks are cleared.
    if (section_ && cell_ != nullptr)
        cell_->AddSection(std::move(section_));
    section_.reset();
    fontStack_.clear();
    fontOwners_.clear();
    openStyles_.clear();
    StopReading();
    form_ = nullptr;
    cell_ = nullptr;
}

void TPageParser::ParseHtml(TSectionList& document, TAnchorList& anchors, TParseSource& source, TParserEvents* events)
{
    StartParse(document, anchors, source, events, true);
    // An EParseError ends the parse quietly, keeping what was read. Any other exception still runs
    // EndParse before it propagates, so no section or stack outlives the call.
    try {
        GetChSkip();
        // Comes after the first character is read, so Ch and SourcePos are valid for the
        // byte-order-mark check, and before Next reads the first token in the new charset.
        TakePageCharset();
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
    // Each line becomes a TPreFormated section in the monospace font. A CR ends the line, and
    // pending text is flushed every 200 characters so that no run grows without bound.
    constexpr int FlushLength = 200;
    StartParse(document, anchors, source, nullptr, false);
    try {
        PushFont(MonospaceFont(), Sy::Pre);
        const auto openLine = [this] {
            // TopFont is the monospace font pushed above under the owner Pre.
            section_ = std::make_unique<TPreFormated>(doc_, TUrlTarget(), TopFont(), 0, 0);
        };
        TokenObj pending;
        const auto flush = [this, &pending] {
            if (pending.Leng() > 0)
                section_->AppendRun(pending, false);
            pending.Clear();
        };
        GetCh();
        TakePageCharset();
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

bool TPageParser::PushFont(const TMyFont& font, Sy owner)
{
    // Once MaxFontStack is reached, nothing is pushed and the caller gets false.
    if (int(fontStack_.size()) >= MaxFontStack)
        return false;
    fontStack_.push_back(font);
    fontOwners_.push_back(owner);
    return true;
}

bool TPageParser::PopFontOf(Sy owner)
{
    // The base font stays, whatever end tags a page holds.
    for (size_t level = fontStack_.size(); level-- > std::max<size_t>(fontFloor_, 1);)
        if (fontOwners_[level] == owner) {
            PopFontsTo(level);
            return true;
        }
    return false;
}

void TPageParser::PopFontsTo(size_t depth)
{
    // The stack is never cut below one entry and never grows here.
    const size_t keep = std::min(fontStack_.size(), std::max<size_t>(depth, 1));
    fontStack_.resize(keep);
    fontOwners_.resize(keep);
}

TMyFont TPageParser::MonospaceFont() const
{
    // The PRE font: the current font with the document's monospace name at the fixed
    // MonospacePoints size.
    TMyFont font = fontStack_.back();
    font.Name = doc_->PreFontName;
    font.Pre = true;
    font.SetSizeStep(MonospacePoints, doc_->FontSize);
    return font;
}

TMyFont TPageParser::MonospaceFace() const
{
    TMyFont font = fontStack_.back();
    // Monospace is drawn smaller than the text around it, as PRE is, and
    // in proportion to it: code in a heading stays heading-sized. Code
    // inside code keeps its size.
    if (!font.Pre)
        font.SetSizeStep(MulDiv(font.SizeStep(), MonospacePoints, DefaultPoints), doc_->FontSize);
    font.Name = doc_->PreFontName;
    font.Pre = true;
    return font;
}

void TPageParser::SetFontSize(TMyFont& font, int sizeIndex) const
{
    // Inside PRE the smaller table applies: step 3 is 10 points there instead of 12.
    font.SetSizeStep(FontSizePoints(sizeIndex, inPre_), doc_->FontSize);
}

void TPageParser::ChangeFont()
{
    // With no open section, nothing changes here; the next OpenSection takes TopFont itself.
    if (section_)
        section_->ChangeFont(TopFont(), style_, script_);
}

bool TPageParser::EntityNeedsUtf8() const
{
    // A UTF-8 page can hold every character. An 8-bit page needs the UTF-8 path when any character
    // of the entity is missing from the top font's charset.
    if (Utf8Text)
        return false;
    const int charset = fontStack_.back().Charset;
    return std::any_of(EntityChars.begin(), EntityChars.end(),
                       [charset](char32_t code) { return !CharsetHolds(charset, code); });
}

void TPageParser::AppendText(const TokenObj& token)
{
    if (EntityToken && EntityNeedsUtf8())
        AppendUtf8Entity(token);
    else
        section_->AppendRun(token, noBreak_);
}

void TPageParser::AppendUtf8Entity(const TokenObj& token)
{
    // The 8-bit page keeps its bytes; the one character its code page lacks
    // is UTF-8 in a run of its own, so that it shows as itself.
    TokenObj text;
    // An empty token has no positions of its own, so it takes TokenPos.
    const int pos = token.I().empty() ? TokenPos : token.I().front();
    for (const char byte : EntityUtf8(EntityChars))
        text.AddChar(byte, pos);
    TMyFont font = TopFont();
    font.Charset = UTF8_CHARSET;
    // The UTF-8 font applies only to this run; ChangeFont afterwards returns the following text to
    // the stacked font.
    section_->ChangeFont(font, style_, script_);
    section_->AppendRun(text, noBreak_);
    ChangeFont();
}

void TPageParser::SetNoBreak(bool noBreak)
{
    noBreak_ = noBreak;
    // The reader's NoBreakBlanks tracks the same flag as noBreak_.
    NoBreakBlanks = noBreak;
}

// Sections.

void TPageParser::CloseSection()
{
    // After AddSection, cell_ owns the section; section_ is then null, so the next text goes
    // through EnsureSection.
    if (section_)
        cell_->AddSection(std::move(section_));
    section_.reset();
}

void TPageParser::OpenSection(int justify, int level)
{
    CloseSection();
    // The new section takes the link target and style that are in force at this moment.
    section_ = std::make_unique<TSection>(doc_, justify, CurrentLinkTarget(), TopFont(), level, style_);
    section_->TextDir = textDir_;
}

void TPageParser::EnsureSection(int level)
{
    if (!section_)
        OpenSection(justify_, level);
}

TUrlTarget TPageParser::CurrentLinkTarget() const
{
    return inLink_ ? link_ : TUrlTarget();
}

void TPageParser::EndLink()
{
    // Returns at once when no link is open, so a stray end tag or a second call does nothing.
    if (!inLink_)
        return;
    link_.Clear();
    inLink_ = false;
    // Removes the link font and any font pushed after it; the section is then told the link ended,
    // with the cleared target.
    PopFontOf(Sy::A);
    if (section_)
        section_->HRef(false, TopFont(), link_, style_, script_);
}

// Block structure.

Sy TPageParser::ParseBlock(int level, const TSymSet& stops)
{
    // depth_ rises on entry, and TScopeExit lowers it on every exit, exceptions included.
    ++depth_;
    const TScopeExit depth([this] { --depth_; });
    while (Sym != Sy::Eof && !stops.Has(Sym)) {
        // Shared handlers come before the cases below. A true result leaves the current token for
        // Next to consume; false means the handler has already moved on.
        if (const TTagHandler handle = SharedHandler(tcBlock, Sym)) {
            if (handle(*this, level, stops))
                Next();
            continue;
        }
        switch (Sym) {
        case Sy::Title:
            Next();
            Title.clear();
            // Collects consecutive text tokens, with break characters turned into blanks. The
            // first other token ends the title and is handled on the next loop turn, without a
            // Next here.
            while (Sym == Sy::Text) {
                for (char c : Token.S())
                    Title += c == BrkCh ? ' ' : c;
                Next();
            }
            break;
        case Sy::Body:
            DoBody();
            break;
        case Sy::Html:
            textDir_ = TextDirOf(Attributes, textDir_);
            if (section_)
                section_->TextDir = textDir_;
            Next();
            break;
        case Sy::HR:
            CloseSection();
            cell_->AddSection(std::make_unique<THorzLine>(doc_, Attributes));
            blockJustOpened_ = false;
            Next();
            break;
        case Sy::Base:
            BaseHref = AttrText(Attributes, HrefSy);
            BaseTarget = AttrText(Attributes, TargetSy);
            Next();
            break;
        case Sy::LI:
            // Only at level 0 does a stray LI start an item of its own; inside a list level it is
            // skipped.
            if (level == 0)
                DoLooseListItem(stops);
            else
                Next();
            break;
        case Sy::Center:
        case Sy::Div:
            DoDivision(level, stops);
            break;
        case Sy::BgSound: {
            const TAttribute* src = Attributes.FindAttribute(SrcSy);
            // Without a SRC, or without a listener for sound, the tag is only skipped; LOOP
            // defaults to one play.
            if (events_ != nullptr && events_->HasSoundRequest() && src != nullptr) {
                const TAttribute* loop = Attributes.FindAttribute(LoopSy);
                const int loops = loop != nullptr ? loop->AttrNumber : 1;
                const std::string name = src->AttrText;
                Source()->SyncCall([&] { events_->SoundRequest(name, loops, false); });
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
    // BODY attributes count only while cell_ holds no section. The open section is replaced so
    // that it takes the new base colour. A later BODY is skipped.
    if (cell_->Count() == 0) {
        section_.reset();
        TColor color = 0;
        if (ParseHtmlColor(AttrText(Attributes, TextSy), color)) {
            doc_->FontColor = color;
            fontStack_.front().Color = color;
        }
        if (ParseHtmlColor(AttrText(Attributes, LinkSy), color))
            doc_->HotSpotColor = color;
        if (ParseHtmlColor(AttrText(Attributes, BGColorSy), color))
            doc_->SetBackground(color);
        if (const TAttribute* background = Attributes.FindAttribute(BackgroundSy))
            doc_->SetBackgroundBitmap(background->AttrText);
        if (ParseHtmlColor(AttrText(Attributes, VLinkSy), color))
            doc_->LinkVisitedColor = color;
        if (ParseHtmlColor(AttrText(Attributes, OLinkSy), color)) {
            doc_->OverLinkColor = color;
            doc_->OverLinksActive = true;
        }
        if (events_ != nullptr && events_->IsViewer()) {
            const TAttribute* width = Attributes.FindAttribute(MarginWidthSy);
            const TAttribute* height = Attributes.FindAttribute(MarginHeightSy);
            // A margin is passed as -1 when absent, otherwise clamped to 0-200.
            events_->SetMargins(width != nullptr ? std::clamp(width->AttrNumber, 0, 200) : -1,
                                height != nullptr ? std::clamp(height->AttrNumber, 0, 200) : -1);
        }
        textDir_ = TextDirOf(Attributes, textDir_);
        section_ = std::make_unique<TSection>(doc_, justify_, CurrentLinkTarget(), fontStack_.front(), 0, style_);
        section_->TextDir = textDir_;
    }
    Next();
}

void TPageParser::DoMeta()
{
    const std::string httpEq = AttrText(Attributes, HttpEqSy);
    const std::string name = AttrText(Attributes, NameSy);
    const std::string content = AttrText(Attributes, ContentSy);
    if (events_ != nullptr && events_->IsViewer()) {
        // A UTF-8 page has one encoding throughout.
        if (AsciiLower(httpEq) == "content-type" && doc_->Charset != UTF8_CHARSET) {
            // Only the top font changes; the document's charset is the fallback when no table row
            // matches.
            TopFont().Charset = CharsetFromContent(AsciiLower(content), doc_->Charset);
            ChangeFont();
        }
        Source()->SyncCall([&] { events_->Meta(httpEq, name, content); });
    }
    Next();
}

void TPageParser::DoLooseListItem(const TSymSet& stops)
{
    CloseSection();
    // The small indent holds only while this item is built, so later lists keep the document's
    // indent.
    const int savedIndent = doc_->ListIndent;
    doc_->ListIndent = SmallListIndentStep;
    section_ = std::make_unique<TUListItem>(doc_, 1, CurrentLinkTarget(), TopFont(), style_);
    Next();
    // The item takes only the inline tokens of LooseItemTokens; the first other token ends it and
    // is left for ParseBlock.
    while (LooseItemTokens.Has(Sym))
        DoInline(1, stops);
    CloseSection();
    doc_->ListIndent = savedIndent;
}

void TPageParser::DoDivision(int level, const TSymSet& stops)
{
    // Beyond MaxNesting the tag is dropped, and its content joins the enclosing block.
    if (depth_ >= MaxNesting) {
        Next();
        return;
    }
    CloseSection();
    const int savedJustify = justify_;
    const int savedDir = textDir_;
    // CENTER forces 2; DIV uses its ALIGN and otherwise inherits.
    justify_ = Sym == Sy::Center ? 2 : AlignOf(Attributes, justify_);
    textDir_ = TextDirOf(Attributes, textDir_);
    OpenSection(justify_, level);
    Next();
    // The inner loop stops at either end tag or at any outer stop. An outer stop stays unread for
    // the caller; only this block's own end tag is consumed below.
    ParseBlock(level, stops + TSymSet{Sy::CenterEnd, Sy::DivEnd});
    CloseSection();
    justify_ = savedJustify;
    textDir_ = savedDir;
    // The text after the block goes into a new section with the restored justification and
    // direction.
    OpenSection(justify_, level);
    if (Sym == Sy::CenterEnd || Sym == Sy::DivEnd)
        Next();
}

void TPageParser::DoParagraph(int level)
{
    CloseSection();
    // The space is added only when something came after the last paragraph start. A run of P and
    // end-P tags collapses into one space, and the last tag's attributes win: "<p><p
    // align=center>" gives one space and a centered section.
    if (!blockJustOpened_)
        cell_->AddSection(std::make_unique<TParagraphSpace>(doc_));
    // An end-P tag has no attributes, so it takes the enclosing justification and direction.
    int justify = Sym == Sy::P ? AlignOf(Attributes, justify_) : justify_;
    int dir = Sym == Sy::P ? TextDirOf(Attributes, textDir_) : textDir_;
    SkipWhiteSpace();
    blockJustOpened_ = true;
    Next();
    while (Sym == Sy::P || Sym == Sy::PEnd) {
        justify = Sym == Sy::P ? AlignOf(Attributes, justify_) : justify_;
        dir = Sym == Sy::P ? TextDirOf(Attributes, textDir_) : textDir_;
        SkipWhiteSpace();
        Next();
    }
    OpenSection(justify, level);
    section_->TextDir = dir;
}

void TPageParser::DoFont(bool baseFont)
{
    // A BASEFONT counts only before any section reaches the document at top level; after that it
    // returns below without pushing anything.
    const bool documentEmpty = cell_ == doc_ && doc_->Count() == 0;
    TMyFont font = TopFont();
    bool found = false;
    if (const TAttribute* size = Attributes.FindAttribute(SizeSy)) {
        const std::string& text = size->AttrText;
        // A signed SIZE is relative to baseSize_. With a base of 3, "+2" gives 5, and "-4" gives
        // -1, clamped to 1. A lone "+" or "-" is absolute.
        int index =
            text.size() > 1 && (text[0] == '+' || text[0] == '-') ? baseSize_ + size->AttrNumber : size->AttrNumber;
        index = std::clamp(index, 1, 7);
        // A BASEFONT size also becomes the base for later relative sizes.
        if (baseFont)
            baseSize_ = index;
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
            // FACE is cut to 50 characters, and only its first listed name is kept, trimmed:
            // "Arial, Helvetica" becomes "Arial".
            name = std::string(TrimBlanks(name.substr(0, name.find(','))));
            font.Name = name;
            found = true;
        }
    } else if (!documentEmpty) {
        return;
    }
    // The font is pushed even when no attribute applied, so the matching end tag always finds a
    // font of this owner; the section's font is changed only when something did apply.
    PushFont(font, Sym);
    if (found)
        ChangeFont();
}

void TPageParser::DoBigSmall(bool big)
{
    TMyFont font = TopFont();
    // A size that is none of the seven steps is kept.
    if (int index = FontSizeIndexOf(font.SizeStep(), inPre_); index > 0) {
        // BIG and SMALL move one step, kept within 1 to 7.
        index = big ? std::min(7, index + 1) : std::max(1, index - 1);
        SetFontSize(font, index);
    }
    PushFont(font, Sym);
    ChangeFont();
}

void TPageParser::DoAnchor(int level)
{
    if (const TAttribute* href = Attributes.FindAttribute(HrefSy)) {
        // A new HREF closes any open link first, so links never nest.
        if (inLink_)
            EndLink();
        link_.Assign(href->AttrText, AttrText(Attributes, TargetSy));
        inLink_ = true;
        TMyFont font = TopFont();
        // The link font is the current font plus the document's link style and hot-spot colour.
        font.Style |= doc_->LinkStyle;
        font.Color = doc_->HotSpotColor;
        PushFont(font, Sy::A);
        if (section_)
            section_->HRef(true, TopFont(), link_, style_, script_);
    }
    if (const TAttribute* name = Attributes.FindAttribute(NameSy)) {
        EnsureSection(level);
        // Names are stored upper-cased without a leading '#', so "#Top" and "top" are both stored
        // as "TOP". A name left empty adds no anchor.
        std::string anchor = AsciiUpper(name->AttrText);
        if (!anchor.empty() && anchor.front() == '#')
            anchor.erase(0, 1);
        if (!anchor.empty())
            anchors_->emplace(anchor, section_.get());
    }
}

void TPageParser::AddImage(int level)
{
    EnsureSection(level);
    section_->AddImage(Attributes, noBreak_, TokenPos);
    blockJustOpened_ = false;
}

void TPageParser::ApplyStyle(Sy s)
{
    if (IsStyleEnd(s)) {
        // An end tag closes its own start tag, whatever nests inside, and
        // the style in force before it comes back.
        const Sy start = StartTagOf(s);
        // Searches from the newest entry down to styleFloor_ and removes only the innermost
        // matching start. With <b><i><b></b>, the inner b goes and bold remains from the outer
        // one. An end tag with no open start changes nothing.
        for (size_t i = openStyles_.size(); i-- > styleFloor_;)
            if (openStyles_[i].Start == start) {
                openStyles_.erase(openStyles_.begin() + std::ptrdiff_t(i));
                break;
            }
    } else if (int(openStyles_.size()) < MaxStyleStack) {
        // Once MaxStyleStack is reached, further style starts are ignored.
        openStyles_.push_back({s, StyleBitOf(s)});
    }
    RecomputeStyle();
    ChangeFont();
}

void TPageParser::RecomputeStyle()
{
    // The style is styleBase_ OR-ed with the bit of every open style tag, rebuilt in full each
    // time.
    style_ = styleBase_;
    for (const TOpenStyle& open : openStyles_)
        style_ |= open.Bit;
}

void TPageParser::RestoreStyle(int base, size_t openStyles)
{
    styleBase_ = base;
    // Cuts the list back to a saved count; it never grows here.
    openStyles_.resize(std::min(openStyles_.size(), openStyles));
    RecomputeStyle();
}

bool TPageParser::DoInline(int level, const TSymSet& stops)
{
    if (const TTagHandler handle = SharedHandler(tcInline, Sym)) {
        if (handle(*this, level, stops))
            Next();
        return true;
    }
    switch (Sym) {
    case Sy::P:
    case Sy::PEnd:
        DoParagraph(level);
        return true;
    case Sy::BR: {
        // The result of EnsureText on the section being closed is used as the justification of the
        // line after the break.
        const int justify = section_ ? section_->EnsureText(TokenPos) : justify_;
        CloseSection();
        OpenSection(justify, level);
        section_->ProcessClear(Attributes);
        blockJustOpened_ = false;
        break;
    }
    case Sy::Heading:
        // With the font stack full, no heading font, space or section is added, so the end tag's
        // PopFontOf finds nothing. Level 0 is not bold.
        if (int(fontStack_.size()) < MaxFontStack) {
            CloseSection();
            TMyFont font = TopFont();
            font.Name = doc_->FontName;
            font.Pre = false;
            font.SetSizeStep(HeadingPoints(HeadingLevel), doc_->FontSize);
            if (HeadingLevel > 0)
                font.Style |= fsBold;
            PushFont(font, Sy::Heading);
            cell_->AddSection(std::make_unique<THeadingSpace>(doc_, HeadingLevel));
            OpenSection(AlignOf(Attributes, justify_), level);
        }
        blockJustOpened_ = false;
        break;
    case Sy::HeadingEnd:
        // The space after a heading is added only when a heading font was found and removed.
        if (PopFontOf(Sy::Heading)) {
            CloseSection();
            cell_->AddSection(std::make_unique<THeadingSpace>(doc_, HeadingLevel));
        }
        break;
    case Sy::TT:
    case Sy::Code:
    case Sy::Kbd:
    case Sy::Samp:
        PushFont(MonospaceFace(), Sym);
        ChangeFont();
        break;
    case Sy::Address: {
        CloseSection();
        TMyFont font = TopFont();
        font.Style |= fsItalic;
        PushFont(font, Sy::Address);
        OpenSection(justify_, level);
        break;
    }
    case Sy::AddressEnd:
        CloseSection();
        PopFontOf(Sy::Address);
        break;
    case Sy::Pre:
        ParsePre(level);
        return true;
    case Sy::Text: {
        EnsureSection(level);
        const int length = section_->Len();
        AppendText(Token);
        // A blank that a new block drops (between an unknown tag and the
        // next paragraph) is no content: it must not double the space.
        if (section_->Len() != length)
            blockJustOpened_ = false;
        break;
    }
    case Sy::Table:
        // Past MaxNesting the table tag is dropped, and Next consumes it.
        if (depth_ >= MaxNesting)
            break;
        ParseTable(level);
        return true;
    case Sy::TextAreaEnd:
        break;
    case Sy::Sub:
    case Sy::Sup:
        EnsureSection(level);
        // Subscript and superscript do not stack: either end tag returns to normal, however they
        // were nested.
        script_ = Sym == Sy::Sub ? ssSubscript : ssSuperscript;
        ChangeFont();
        break;
    case Sy::SubEnd:
    case Sy::SupEnd:
        script_ = ssNormal;
        ChangeFont();
        break;
    case Sy::Big:
    case Sy::Small:
        DoBigSmall(Sym == Sy::Big);
        break;
    case Sy::NoBr:
    case Sy::NoBrEnd:
        SetNoBreak(Sym == Sy::NoBr);
        break;
    case Sy::Wbr:
        // In a no-break run, WBR adds a blank that may break, since that run is appended with
        // no-break off.
        if (noBreak_ && section_) {
            TokenObj blank;
            blank.AddChar(' ', TokenPos);
            section_->AppendRun(blank, false);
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
    ++depth_;
    const TScopeExit depth([this] { --depth_; });
    // START sets the first number when it is 0 or more, and the first character of TYPE sets the
    // numbering style: type="a" gives 'a'.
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
    // A list that ends at once adds no item; its end tag is consumed.
    if (ListEnds.Has(Sym)) {
        Next();
        return;
    }
    while (Sym != Sy::Eof && !ListEnds.Has(Sym)) {
        // An item of this list starts here, whatever block it ends.
        if (stops.Has(Sym) && !ItemStarts.Has(Sym))
            break;
        if (const TTagHandler handle = SharedHandler(tcList, Sym)) {
            if (handle(*this, level, stops))
                Next();
            continue;
        }
        switch (Sym) {
        case Sy::LI:
            CloseSection();
            if (listSym == Sy::OL) {
                section_ =
                    std::make_unique<TOListItem>(doc_, level, number, style, CurrentLinkTarget(), TopFont(), style_);
                // Stops counting at INT32_MAX instead of overflowing.
                if (number < INT32_MAX)
                    ++number;
            } else {
                auto item = std::make_unique<TUListItem>(doc_, level, CurrentLinkTarget(), TopFont(), style_);
                item->Plain = plain;
                section_ = std::move(item);
            }
            SkipWhiteSpace();
            Next();
            // A P right after LI is skipped, so the item does not open with paragraph space.
            if (Sym == Sy::P)
                Next();
            break;
        case Sy::DD:
        case Sy::DT:
            CloseSection();
            // DT sits one level further out than DD.
            section_ = std::make_unique<TDListItem>(doc_, Sym == Sy::DT ? level - 1 : level, CurrentLinkTarget(),
                                                    TopFont(), style_);
            Next();
            break;
        case Sy::HR:
            CloseSection();
            cell_->AddSection(std::make_unique<THorzLine>(doc_, Attributes));
            Next();
            break;
        case Sy::Center:
        case Sy::Div:
            // A division in a list also ends at the list's end tags and item starts, so it cannot
            // swallow the next item.
            DoDivision(level, stops + ListEnds + ItemStarts);
            break;
        case Sy::Table:
            if (section_)
                section_->EnsureText(TokenPos);
            DoInline(level, stops);
            break;
        default:
            if (!DoInline(level, stops))
                Next();
            break;
        }
    }
    CloseSection();
    // Only this list's own end tag is consumed; an outer stop is left for the caller.
    if (ListEnds.Has(Sym))
        Next();
}

} // namespace morvel::htmlview
