// The small section kinds between text sections: paragraph and heading
// spaces, the horizontal rule, pre-formatted text and list items.
#pragma once

#include "htmlview/base/attributes.h"
#include "htmlview/layout/section.h"
#include "htmlview/layout/section_base.h"
#include "htmlview/base/viewer_color.h"

namespace morvel::htmlview {

// Vertical space after a paragraph: 14/12 of the default font size.
class TParagraphSpace : public TSectionBase {
public:
    using TSectionBase::TSectionBase;
    void RecalcHeight() override;
    void CopySelectionText() override;
};

class THeadingSpace : public TSectionBase {
public:
    THeadingSpace(TSectionList* document, int headingLevel);
    int HeadingLevel;
    void RecalcHeight() override;
    void CopySelectionText() override;
};

class THorzLine : public TSectionBase {
public:
    THorzLine(TSectionList* document, const TAttributeList& attributes);

    int LineSize = 2;
    int HWidth = -1; // -1: not given
    bool HPercent = false;
    int HAlign = 2; // 1 left, 2 centre, 3 right
    bool NoShade = false;
    bool HasColor = false;
    TColor HColor = 0;

    void RecalcHeight() override;
    void CopySelectionText() override;
    int Draw(TCanvas& canvas, const QRect& aRect, IndentManager& imgr, int x, int y) override;
};

// Text of one line of a PRE element, never wrapped.
class TPreFormated : public TSection {
public:
    // Text beyond this many characters is dropped.
    static constexpr int MaxLength = 20000;

    TPreFormated(TSectionList* document, const TUrlTarget& link, const TMyFont& font, int listLevel = 0,
                 int styleBits = 0);
    void AppendRun(const TokenObj& token, bool noBreak) override;
    int LayOut(int y, int& curs, int& maxWidth, IndentManager& imgr) override;
    void MeasureMinMax(int& minWidth, int& maxWidth) override;

protected:
    bool WrapsLines() const override { return false; }
};

class TUListItem : public TSection {
public:
    TUListItem(TSectionList* document, int listLevel, const TUrlTarget& link, const TMyFont& font, int styleBits = 0);
};

class TDListItem : public TUListItem {
public:
    TDListItem(TSectionList* document, int listLevel, const TUrlTarget& link, const TMyFont& font, int styleBits = 0);
};

class TOListItem : public TUListItem {
public:
    // style: the list's TYPE character ("1", "A", "a", "I", "i").
    TOListItem(TSectionList* document, int listLevel, int listNumber, char style, const TUrlTarget& link,
               const TMyFont& font, int styleBits = 0);
};

// The marker text of ordered item number in style: letters stop at Z,
// Roman numerals at XX, numbers below 1 count as 1.
std::string OrderedListMarker(int number, char style);

} // namespace morvel::htmlview
