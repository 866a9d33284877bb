// A list of sections with its own indent manager: a table cell body, and
// (as TSectionList) the document itself. Tables nest by recursion.
#pragma once

#include "htmlview/base/free_list.h"
#include "htmlview/layout/indent_manager.h"
#include "htmlview/layout/section_base.h"
#include "htmlview/base/viewer_color.h"

#include <memory>
#include <vector>

namespace morvel::htmlview {

class TFloatingObj;

// Cells may nest no deeper than this (tables in tables); a deeper cell
// raises EProcessError, which drops the table that holds it.
constexpr int MaxCellNesting = 40;

class IndentManager : public IndentManagerBasic {
public:
    // Width pre-formatted text is clipped to when drawn.
    int ClipWidth = 0;

    // Registers a float that starts on a line at y and sets its Indent;
    // returns the X (from the edge) where it is drawn.
    int AddImage(int y, TFloatingObj& image);
};

class TCell : public TFreeList<TSectionBase> {
public:
    explicit TCell(TSectionList* document);

    TSectionList* Document; // not owned
    IndentManager IMgr;
    int YValue = 0;
    int StartCurs = 0;
    int Len = 0; // characters in the cell
    bool BkGnd = false;
    TColor BkColor = 0;

    // Appends a section (null is ignored); a text section is closed first
    // and the section's document set, which fixes block heights.
    void AddSection(std::unique_ptr<TSectionBase> section);
    // Sections come in through AddSection only.
    int Add(std::unique_ptr<TSectionBase> section) = delete;

    // Lays the sections from firstIndex out for the width at document Y;
    // heightAbove is what the sections before firstIndex took (both 0 for
    // a full layout). Returns the height, floats that reach below the text
    // included.
    int DoLayout(int y, int firstIndex, int heightAbove, int& curs, int& maxWidth, int width);
    // Draws the cell's sections with its left at x and its top at document
    // Y; returns the Y below the last section.
    int Draw(TCanvas& canvas, const QRect& aRect, int clipWidth, int x, int y);

    bool LinkAtPoint(int x, int y, TFormControlObj*& formControl, TUrlTarget& urlTarget);
    bool ImageAtPoint(int x, int y, int& xInImage, int& yInImage, TImageObj*& image);
    int CharPosAtPoint(int x, int y, bool& inText, TCell*& cell, int& lineHeight, int& lineTop, int& charX);
    int SearchText(int pos, const std::string& text, bool matchCase);
    int DocToSourcePos(int pos);
    int SourceToDocPos(int sourcePos, bool fromEnd);
    bool CharPosToPoint(int pos, int& x, int& y);
    bool CharAtPos(int pos, char& ch, TSectionBase*& section);
    void CopySelectionText();
    void RefreshFonts();
    // Min: the widest section minimum; Max: the widest section maximum.
    void MeasureMinMax(int& minWidth, int& maxWidth);

    // Sections laid out by the last layout; later ones have no place yet.
    int LaidOutCount() const { return int(sectionTops_.size()); }
    // Top of laid-out section n relative to the cell's top.
    int SectionTop(int n) const { return sectionTops_.at(size_t(n)); }

private:
    // Where each section was laid out, relative to the cell's top: drawing
    // places sections there, so a section whose height in the flow differs
    // from its own height (a floating table) cannot shift what follows.
    std::vector<int> sectionTops_;
};

} // namespace morvel::htmlview
