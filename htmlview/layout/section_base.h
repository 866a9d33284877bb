// The abstract section: every kind of block in a cell (text, rule, space,
// table) answers the same fourteen operations.
#pragma once

#include "htmlview/base/canvas.h"
#include "htmlview/base/url_target.h"

#include <QRect>
#include <stdexcept>
#include <string>

namespace morvel::htmlview {

class IndentManager;
class TCell;
class TFormControlObj;
class TImageObj;
class TSectionList;

// A layout error that drops one section; the cell reports the message.
class EProcessError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TSectionBase {
public:
    explicit TSectionBase(TSectionList* document);
    TSectionBase(const TSectionBase&) = delete;
    TSectionBase& operator=(const TSectionBase&) = delete;
    virtual ~TSectionBase() = default;

    TSectionList* Document; // not owned
    int SectionHeight = 0;  // found by the last layout
    int DrawHeight = 0;     // covered when drawn; at least SectionHeight
    int YValue = 0;         // document Y of the top at the last layout or draw
    int StartCurs = 0;      // document position of the first character

    // Stores the document and recomputes fixed heights.
    void SetDocument(TSectionList* document);

    // Appends the selected part to the document's clipboard buffer.
    virtual void CopySelectionText() {}
    // Lays the section out at document Y; curs is the running character
    // position, maxWidth receives the width the section needs. Returns the
    // height it takes in the flow.
    virtual int LayOut(int y, int& curs, int& maxWidth, IndentManager& imgr);
    // Draws the part within aRect (panel coordinates); x is the cell's
    // left, y the section's document Y. Returns the Y below the section.
    virtual int Draw(TCanvas& canvas, const QRect& aRect, IndentManager& imgr, int x, int y);
    // Hit tests take x in the coordinates of Draw's x (panel pixels) and y
    // as a document Y, the frame every section keeps its YValue in.
    virtual bool LinkAtPoint(int x, int y, TFormControlObj*& formControl, TUrlTarget& urlTarget);
    virtual bool ImageAtPoint(int x, int y, int& xInImage, int& yInImage, TImageObj*& image);
    // Returns the document position or -1; lineTop is a document Y.
    virtual int CharPosAtPoint(int x, int y, bool& inText, TCell*& cell, int& lineHeight, int& lineTop, int& charX);
    virtual int SearchText(int pos, const std::string& text, bool matchCase);
    virtual int DocToSourcePos(int pos);
    virtual int SourceToDocPos(int sourcePos, bool fromEnd);
    virtual bool CharPosToPoint(int pos, int& x, int& y);
    virtual bool CharAtPos(int pos, char& ch, TSectionBase*& section);
    virtual void RefreshFonts();
    // Recomputes SectionHeight from the document's default font size.
    virtual void RecalcHeight() {}
    virtual void MeasureMinMax(int& minWidth, int& maxWidth);
};

} // namespace morvel::htmlview
