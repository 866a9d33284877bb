// A text paragraph: bytes with one source position each, font runs, images
// and form controls at marker characters, broken into lines by layout.
#pragma once

#include "htmlview/layout/fonts.h"
#include "htmlview/layout/form_control_base.h"
#include "htmlview/layout/image_obj.h"
#include "htmlview/layout/section_base.h"
#include "htmlview/base/token_obj.h"
#include "htmlview/base/url_target.h"

#include <string>
#include <vector>

namespace morvel::htmlview {

// Marker characters in a section's text.
constexpr char FmCtl = 2;          // inline form control (a line may break around it)
constexpr char ImgPan = 4;         // inline or floating image
constexpr char BrkCh = 5;          // no-break blank while a NOBR run is appended
constexpr char FmCtlNoBr = 6;      // form control inside a no-break run
constexpr char ImgNoBr = 7;        // image inside a no-break run
constexpr char NbspCh = char(160); // no-break space, drawn as a blank

// A section holds no more characters; longer text is dropped.
constexpr int MaxSectionLength = 1 << 24;
// List levels deeper than this are taken as this one.
constexpr int MaxListLevel = 40;

enum TListType : int { ltNone = 0, ltOrdered = 1, ltUnordered = 2, ltDefinition = 3 };
enum TJustify : int { jLeft = 1, jCentre = 2, jRight = 3 };
enum TClear : int { clNone = 0, clLeft = 1, clRight = 2, clAll = 3 };
// The direction a block's DIR attribute gives its text; auto takes the
// first strong letter's.
enum TTextDir : int { tdAuto = 0, tdLeftToRight = 1, tdRightToLeft = 2 };

struct LineRec {
    int Start = 0; // first character (index into Buff)
    int Ln = 0;    // characters, trailing blanks included
    int LineHt = 0;
    int Descent = 0;
    int SpaceBefore = 0;
    int SpaceAfter = 0;
    int LineIndent = 0; // X where the text starts, relative to the cell
    int DrawHeight = 0;
    int LineDrawX = 0; // panel X where the text started when last drawn
    int LineDrawY = 0; // document Y of the text top when last drawn

    int FullHeight() const { return SpaceBefore + LineHt + SpaceAfter; }
};

// The direction a DIR attribute among the attributes gives (rtl, ltr, any
// case), else current.
int TextDirOf(const TAttributeList& attributes, int current);

// A piece of a line as drawn: text of one font run and one bidi level, or
// one object, at X from the line's text start.
struct TLinePiece {
    int Start = 0;
    int End = 0;
    int X = 0;
    int Width = 0;
    uint8_t Level = 0;

    bool RightToLeft() const { return Level % 2 == 1; }
};

// One run of the character-to-source map.
struct IndexObj {
    int CharIndex = 0;
    int SourceIndex = 0;
};

class TSection : public TSectionBase {
public:
    // The first font run is a copy of font with styleBits added (and joins
    // the link list when link has a URL); BaseFont is a plain copy.
    TSection(TSectionList* document, int justify, const TUrlTarget& link, const TMyFont& font, int listLevel,
             int styleBits = 0);
    ~TSection() override;

    std::string Buff; // the text (std::string keeps the terminating 0)
    int Len() const { return int(Buff.size()); }
    TFontList SectionFonts;
    TImageObjList SectionImages;
    TFormControlList FormControls; // not owned
    std::vector<IndexObj> SIndexList;
    int ListLevel = 0;
    int Indent = 0; // ListLevel x the list indent step
    int ListNumber = 0;
    std::vector<LineRec> Lines;
    TMyFont BaseFont;
    int ListType = ltNone;
    int Justify = jLeft;
    int ClearAttr = clNone;
    int FirstLineX = 0;
    char NumberStyle = '1';
    // List items: no bullet (UL PLAIN).
    bool Plain = false;
    int TextDir = tdAuto;

    bool Closed() const { return closed_; }
    // Marks the section complete; AddSection does this. (The source map is
    // kept as IndexObj runs from the start.)
    void Finish() { closed_ = true; }

    // Building, in document order (the parser).
    void ChangeFont(const TMyFont& font, int styleBits, int script);
    // isHref: the anchor starts a link (else the run carries none).
    void HRef(bool isHref, const TMyFont& font, const TUrlTarget& link, int styleBits, int script);
    TImageObj* AddImage(const TAttributeList& attributes, bool noBreak, int sourcePos);
    // The control is made (and owned) by its form; an image input becomes
    // an image that refers to it, a hidden input adds nothing to the text.
    void AddFormControl(TFormControlObj* control, const TAttributeList& attributes, bool noBreak, int sourcePos,
                        TCell* cell);
    virtual void AppendRun(const TokenObj& token, bool noBreak);
    void ProcessClear(const TAttributeList& attributes);
    // An empty section gets one blank so that it keeps a line; returns the
    // justification.
    int EnsureText(int sourcePos);

    void CopySelectionText() override;
    int LayOut(int y, int& curs, int& maxWidth, IndentManager& imgr) override;
    int Draw(TCanvas& canvas, const QRect& aRect, IndentManager& imgr, int x, int y) override;
    bool LinkAtPoint(int x, int y, TFormControlObj*& formControl, TUrlTarget& urlTarget) override;
    bool ImageAtPoint(int x, int y, int& xInImage, int& yInImage, TImageObj*& image) override;
    int CharPosAtPoint(int x, int y, bool& inText, TCell*& cell, int& lineHeight, int& lineTop, int& charX) override;
    int SearchText(int pos, const std::string& text, bool matchCase) override;
    int DocToSourcePos(int pos) override;
    int SourceToDocPos(int sourcePos, bool fromEnd) override;
    bool CharPosToPoint(int pos, int& x, int& y) override;
    bool CharAtPos(int pos, char& ch, TSectionBase*& section) override;
    void RefreshFonts() override;
    void MeasureMinMax(int& minWidth, int& maxWidth) override;

protected:
    // Whether a width limit applies to lines (pre-formatted text: none).
    virtual bool WrapsLines() const { return true; }
    // Appends characters with their source positions (no collapsing).
    void AppendChars(const std::string& chars, const std::vector<int32_t>& positions);

    // Width of characters [start, start + count) as drawn: text pieces in
    // their fonts, inline images with their HSpace, controls; floats none.
    int AdvanceWidth(int start, int count);
    // How many characters from start (at most count) fit width as drawn.
    int FitAdvance(int start, int count, int width);
    // End of the text piece at pos: the run's end, the next image or
    // control character, or limit.
    int PieceEnd(int pos, int limit) const;
    // Width of n characters of one font run at pos, less the overhang.
    int PieceWidth(const TFontObj& font, int pos, int n);
    // The most characters of the piece [pos, pos + n) that fit width.
    int PieceFit(const TFontObj& font, int pos, int n, int width);
    // The metrics of the run's characters [pos, end) on a line.
    TFontMetrics RunMetrics(const TFontObj& font, int pos, int end) const;
    // Places in (first, end] where a line may end between two ideographs:
    // only in a UTF-8 page, else none.
    std::vector<int> IdeographBreaksIn(int first, int end) const;
    // The line's pieces left to right: runs cut where the font, the bidi
    // level or the selection changes, placed in the bidi algorithm's visual
    // order; the line's trailing blanks stay at its right end.
    std::vector<TLinePiece> VisualPieces(const LineRec& line, int selStart, int selEnd);
    // The paragraph's bidi level (0 or 1) and its characters' levels, kept
    // while the text stays the same; no levels when all are 0.
    void ResolveBidi();
    int ParagraphLevel() const { return paragraphLevel_; }
    // Whether some line may be drawn out of stored order.
    bool HasBidiLevels()
    {
        ResolveBidi();
        return !levels_.empty();
    }
    // Of a line drawn out of stored order: the character boundary nearest
    // offset pixels from the line's text start (count characters from the
    // line start), with its offset in boundaryX.
    int VisualCountAt(const LineRec& line, int offset, int& boundaryX);
    // The offset at which the character at pos starts as drawn.
    int VisualCharX(const LineRec& line, int pos);
    uint8_t LevelAt(int pos) const { return levels_.empty() ? uint8_t(0) : levels_[size_t(pos)]; }
    // Distance down from y to below the floats CLEAR asks to clear.
    int ClearHeight(int y, const IndentManager& imgr) const;
    // The line holding document Y y; -1 when none. lineTop is its top.
    int LineAt(int y, int& lineTop) const;

private:
    void AddFontRun(const TMyFont& font, int styleBits, int script);
    void SetRunLink(TFontObj& run, const TUrlTarget& link);
    void DrawListMarker(TCanvas& canvas, const LineRec& line, int x, int baseline);
    void DrawLineContent(TCanvas& canvas, const LineRec& line, int x, int lineTop, int baseline, int selStart,
                         int selEnd);
    // Registers the float at the document Y of a line.
    void PlaceFloat(IndentManager& imgr, int y, TImageObj& image);

    bool closed_ = false;
    std::vector<uint8_t> levels_;
    int paragraphLevel_ = 0;
    // Length and direction the levels were resolved for; -1: not yet.
    int levelsLength_ = -1;
    int levelsDir_ = tdAuto;
};

} // namespace morvel::htmlview
