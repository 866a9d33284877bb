/*
 * Builds one text section as the parser feeds it, in document order. Font runs are always started
 * at the current text length, so a font or link change must come before the text it covers.
 * AppendRun collapses blanks and hands the rest to AppendChars, which also keeps the
 * character-to-source map in SIndexList. Each run that carries a link is listed once in the
 * document's LinkList through SetRunLink, and the destructor takes every run of the section back
 * out.
 */
#include "htmlview/layout/section.h"

#include "htmlview/layout/document.h"
#include "htmlview/layout/mul_div.h"
#include "htmlview/base/utf8_text.h"
#include "crypto/ascii_case.h"

#include <algorithm>

namespace morvel::htmlview {

namespace {

// True only for an image marker whose image floats; inline images and other characters give false.
bool IsFloatImageChar(const TSection& section, int pos)
{
    const char c = section.Buff[size_t(pos)];
    if (c != ImgPan && c != ImgNoBr)
        return false;
    const TImageObj* image = section.SectionImages.FindImage(pos);
    return image != nullptr && image->IsFloat();
}

TMyFont WithStyle(const TMyFont& font, int styleBits)
{
    TMyFont styled = font;
    styled.Style |= styleBits;
    return styled;
}

} // namespace

int TextDirOf(const TAttributeList& attributes, int current)
{
    const TAttribute* dir = attributes.FindAttribute(DirSy);
    if (dir == nullptr)
        return current;
    const std::string value = AsciiLower(dir->AttrText);
    if (value == "rtl")
        return tdRightToLeft;
    if (value == "ltr")
        return tdLeftToRight;
    if (value == "auto")
        return tdAuto;
    return current;
}

TSection::TSection(TSectionList* document, int justify, const TUrlTarget& link, const TMyFont& font, int listLevel,
                   int styleBits)
    : TSectionBase(document), BaseFont(font)
{
    ListLevel = std::clamp(listLevel, 0, MaxListLevel);
    // The indent grows linearly with the clamped level: with a step of 20, level 3 gives 60.
    // Without a document, ListIndentStep is the step.
    Indent = ListLevel * (document != nullptr ? document->ListIndent : ListIndentStep);
    Justify = justify;
    auto run = std::make_unique<TFontObj>(this, WithStyle(font, styleBits), 0);
    TFontObj* first = run.get();
    SectionFonts.Add(std::move(run));
    SetRunLink(*first, link);
}

TSection::~TSection()
{
    // With no document, SetRunLink never listed any run, so there is nothing to remove.
    if (Document == nullptr)
        return;
    // A section dropped during layout must leave no pointer behind.
    for (const auto& run : SectionFonts) {
        std::erase(Document->LinkList, run.get());
        if (Document->HotLink == run.get())
            Document->HotLink = nullptr;
    }
}

void TSection::SetRunLink(TFontObj& run, const TUrlTarget& link)
{
    // LinkList is touched only when a run changes between having a link and having none, so a run
    // is never pushed twice.
    const bool wasLink = !run.UrlTarget.LinkUrl().empty();
    run.UrlTarget = link;
    const bool isLink = !link.LinkUrl().empty();
    if (Document == nullptr || wasLink == isLink)
        return;
    if (isLink)
        Document->LinkList.push_back(&run);
    else
        std::erase(Document->LinkList, &run);
}

void TSection::AddFontRun(const TMyFont& font, int styleBits, int script)
{
    TFontObj* last = SectionFonts.Last();
    // A last run that starts at the current end covers no text yet, so it is restyled in place
    // instead of leaving an empty run behind.
    if (last->CharPos == Len()) {
        last->SetFont(WithStyle(font, styleBits));
    } else {
        auto run = std::make_unique<TFontObj>(this, WithStyle(font, styleBits), Len());
        TFontObj* added = run.get();
        SectionFonts.Add(std::move(run));
        // A new run inherits the link of the run before it, so text stays in an open anchor until
        // HRef ends it.
        SetRunLink(*added, last->UrlTarget);
        last = added;
    }
    last->SScript = script;
    // Subscript and superscript runs shrink to three quarters of the size step, rounded half away
    // from zero: 4 gives 3, 5 gives 4, 3 gives 2.
    if (script != ssNormal)
        last->SetFontSizeStep(MulDiv(last->TheFont().SizeStep(), 3, 4));
}

void TSection::ChangeFont(const TMyFont& font, int styleBits, int script)
{
    AddFontRun(font, styleBits, script);
}

void TSection::HRef(bool isHref, const TMyFont& font, const TUrlTarget& link, int styleBits, int script)
{
    AddFontRun(font, styleBits, script);
    // This overrides the inherited link; an empty target takes the run out of LinkList.
    SetRunLink(*SectionFonts.Last(), isHref ? link : TUrlTarget());
}

void TSection::AppendChars(const std::string& chars, const std::vector<int32_t>& positions)
{
    // Outside input must not grow one section without bound.
    if (Len() + int64_t(chars.size()) > MaxSectionLength)
        return;
    if (Buff.capacity() < Buff.size() + chars.size())
        Buff.reserve(Buff.size() + chars.size() + 100);
    for (size_t i = 0; i < chars.size(); ++i) {
        const int charIndex = Len();
        const int sourceIndex = i < positions.size() ? positions[i] : -1;
        // A new map entry is added only where the source positions stop running on. Positions 10,
        // 11, 12 give one entry {0, 10}; a following 20 adds {3, 20}. Characters with no position
        // get -1.
        if (SIndexList.empty() ||
            SIndexList.back().SourceIndex + (charIndex - SIndexList.back().CharIndex) != sourceIndex)
            SIndexList.push_back({charIndex, sourceIndex});
        Buff.push_back(chars[i]);
    }
}

TImageObj* TSection::AddImage(const TAttributeList& attributes, bool noBreak, int sourcePos)
{
    auto image = std::make_unique<TImageObj>(Document, Len(), attributes);
    // A run of its own in UTF-8 is an entity's, not the page's code page.
    if (const TFontObj* run = SectionFonts.GetFontAt(Len()); run != nullptr && run->TheFont().Charset != UTF8_CHARSET)
        image->AltCharset = run->TheFont().Charset;
    TImageObj* added = image.get();
    SectionImages.Add(std::move(image));
    AppendChars(std::string(1, noBreak ? ImgNoBr : ImgPan), {sourcePos});
    return added;
}

void TSection::AddFormControl(TFormControlObj* control, const TAttributeList& attributes, bool noBreak, int sourcePos,
                              TCell* cell)
{
    if (control == nullptr)
        return;
    control->MyCell = cell;
    // A hidden input adds no character; an image input becomes an image linked both ways to its
    // control; any other control adds a marker and joins FormControls.
    switch (control->Kind()) {
    case fcImage: {
        TImageObj* image = AddImage(attributes, noBreak, sourcePos);
        image->MyFormControl = control;
        control->CharPos = image->CharPos;
        break;
    }
    case fcHidden:
        break;
    default:
        control->CharPos = Len();
        FormControls.push_back(control);
        AppendChars(std::string(1, noBreak ? FmCtlNoBr : FmCtl), {sourcePos});
        break;
    }
}

void TSection::AppendRun(const TokenObj& token, bool noBreak)
{
    std::string chars = token.S();
    std::vector<int32_t> positions = token.I();
    // Pads positions to one per byte, repeating the last one, or using -1 when there are none.
    positions.resize(chars.size(), positions.empty() ? -1 : positions.back());
    const auto removeAt = [&chars, &positions](size_t i) {
        chars.erase(i, 1);
        positions.erase(positions.begin() + std::ptrdiff_t(i));
    };
    if (chars.empty())
        return;

    // In a no-break run, a leading BrkCh is dropped at the start of the section or after a blank.
    // A BrkCh next to a space or after another BrkCh is also dropped, and the rest become NbspCh.
    // For example, "a", BrkCh, BrkCh, "b" becomes "a", NbspCh, "b".
    if (noBreak) {
        const char last = Buff.empty() ? 0 : Buff.back();
        // In UTF-8 text 0xA0 is also the last byte of characters such as
        // U+00E0; only one that stands alone is a no-break blank.
        const bool lastIsNbsp = last == NbspCh && !(Document != nullptr && Document->Charset == UTF8_CHARSET &&
                                                    !IsUtf8Boundary(Buff, Buff.size() - 1));
        if (chars[0] == BrkCh && (Buff.empty() || last == BrkCh || last == ' ' || lastIsNbsp))
            removeAt(0);
        const auto removeEach = [&chars, &removeAt](auto shouldRemove) {
            for (size_t i = 0; i < chars.size();) {
                if (shouldRemove(i))
                    removeAt(i);
                else
                    ++i;
            }
        };
        removeEach([&chars](size_t i) { return i > 0 && chars[i] == BrkCh && chars[i - 1] == ' '; });
        removeEach([&chars](size_t i) { return i > 0 && chars[i] == BrkCh && chars[i - 1] == BrkCh; });
        removeEach([&chars](size_t i) { return i + 1 < chars.size() && chars[i] == BrkCh && chars[i + 1] == ' '; });
        std::replace(chars.begin(), chars.end(), BrkCh, NbspCh);
    } else if (chars[0] == ' ' && (Buff.empty() || Buff.back() == ' ')) {
        removeAt(0);
    }
    if (chars.empty())
        return;

    // Text right after floating images only starts a line beside them.
    if (!Buff.empty() && (chars[0] == ' ' || chars[0] == NbspCh)) {
        bool allFloats = true;
        // Scans the whole buffer; one non-float character ends the scan and keeps the blank.
        for (int i = 0; i < Len() && allFloats; ++i)
            allFloats = IsFloatImageChar(*this, i);
        if (allFloats)
            removeAt(0);
    }
    if (!chars.empty())
        AppendChars(chars, positions);
}

void TSection::ProcessClear(const TAttributeList& attributes)
{
    const TAttribute* clear = attributes.FindAttribute(ClearSy);
    if (clear == nullptr)
        return;
    const std::string value = AsciiLower(clear->AttrText);
    // Any value other than left or right, "both" included, clears both sides.
    ClearAttr = value == "left" ? clLeft : value == "right" ? clRight : clAll;
}

int TSection::EnsureText(int sourcePos)
{
    if (Len() == 0)
        AppendChars(" ", {sourcePos});
    return Justify;
}

void TSection::RefreshFonts()
{
    // Runs are refreshed before the base font, and the height is recomputed last from the new
    // fonts.
    for (const auto& run : SectionFonts)
        run->RefreshFont(*Document);
    ApplyDocumentFont(BaseFont, *Document, false);
    RecalcHeight();
}

} // namespace morvel::htmlview
