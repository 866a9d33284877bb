/*
 * Gives every section kind the default answers it can override. Hit tests, searches and position
 * conversions report nothing, as false or -1. LayOut and Draw only record the section's document Y
 * and advance by the fixed SectionHeight. Fixed heights come from the document, so RecalcHeight
 * follows every change of document or fonts.
 */
#include "htmlview/layout/section_base.h"

#include "htmlview/layout/cell.h"

namespace morvel::htmlview {

TSectionBase::TSectionBase(TSectionList* document) : Document(document)
{}

void TSectionBase::SetDocument(TSectionList* document)
{
    Document = document;
    // Heights depend on the document's default font size, so they are recomputed only once the new
    // document is stored.
    RecalcHeight();
}

int TSectionBase::LayOut(int y, int& curs, int& maxWidth, IndentManager& imgr)
{
    // YValue and StartCurs must be stored here, since later hit tests and position queries read
    // them.
    YValue = y;
    StartCurs = curs;
    DrawHeight = SectionHeight;
    // A section that does not measure itself claims the whole width the indent manager has.
    maxWidth = imgr.Width;
    return SectionHeight;
}

int TSectionBase::Draw(TCanvas& canvas, const QRect& aRect, IndentManager& imgr, int x, int y)
{
    (void)canvas, (void)aRect, (void)imgr, (void)x;
    // Drawing records the section's document Y again, so hit tests follow where it was last drawn.
    YValue = y;
    return y + SectionHeight;
}

bool TSectionBase::LinkAtPoint(int x, int y, TFormControlObj*& formControl, TUrlTarget& urlTarget)
{
    (void)x, (void)y, (void)formControl, (void)urlTarget;
    return false;
}

bool TSectionBase::ImageAtPoint(int x, int y, int& xInImage, int& yInImage, TImageObj*& image)
{
    (void)x, (void)y, (void)xInImage, (void)yInImage, (void)image;
    return false;
}

int TSectionBase::CharPosAtPoint(int x, int y, bool& inText, TCell*& cell, int& lineHeight, int& lineTop, int& charX)
{
    (void)x, (void)y, (void)inText, (void)cell, (void)lineHeight, (void)lineTop, (void)charX;
    return -1;
}

int TSectionBase::SearchText(int pos, const std::string& text, bool matchCase)
{
    (void)pos, (void)text, (void)matchCase;
    return -1;
}

int TSectionBase::DocToSourcePos(int pos)
{
    (void)pos;
    return -1;
}

int TSectionBase::SourceToDocPos(int sourcePos, bool fromEnd)
{
    (void)sourcePos, (void)fromEnd;
    return -1;
}

bool TSectionBase::CharPosToPoint(int pos, int& x, int& y)
{
    (void)pos, (void)x, (void)y;
    return false;
}

bool TSectionBase::CharAtPos(int pos, char& ch, TSectionBase*& section)
{
    (void)pos, (void)ch, (void)section;
    return false;
}

void TSectionBase::RefreshFonts()
{
    RecalcHeight();
}

void TSectionBase::MeasureMinMax(int& minWidth, int& maxWidth)
{
    minWidth = 0;
    maxWidth = 0;
}

} // namespace morvel::htmlview
