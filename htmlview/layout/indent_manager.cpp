/*
 * Tracks how far text must be indented at each Y of a cell, using left and right records that each
 * cover a band of Y values. List levels add open-ended left records stacked on the indent already
 * present, and floats add bounded records beside whatever covers their top. Queries take the
 * deepest record covering a given y. Closing a level turns its records into float records that end
 * just above the closing Y.
 */
#include "htmlview/layout/indent_manager.h"

#include <algorithm>
#include <memory>

namespace morvel::htmlview {

namespace {

bool Covers(const IndentRec& rec, int y)
{
    // BottomY is exclusive: a record from 10 to 30 covers 29 but not 30.
    return rec.TopY <= y && y < rec.BottomY;
}

} // namespace

void IndentManagerBasic::ClearIndents()
{
    LeftIndents.Clear();
    RightIndents.Clear();
}

void IndentManagerBasic::ResetEdges(int left, int right)
{
    LeftEdge = left;
    RightEdge = right;
    Width = right - left;
    CurrentLevel = 0;
}

int IndentManagerBasic::LeftSideAt(int y) const
{
    int indent = 0;
    for (const auto& rec : LeftIndents)
        if (Covers(*rec, y))
            indent = std::max(indent, rec->IndentX);
    return LeftEdge + indent;
}

int IndentManagerBasic::RightSideAt(int y) const
{
    int indent = 0;
    for (const auto& rec : RightIndents)
        if (Covers(*rec, y))
            indent = std::min(indent, rec->IndentX);
    return RightEdge + indent;
}

void IndentManagerBasic::AddFloat(int y, int width, int side, int height)
{
    auto rec = std::make_unique<IndentRec>();
    rec->TopY = y;
    rec->BottomY = y + height;
    rec->LevelId = 0;
    if (side == LeftSide) {
        // The float stacks on whatever covers y: with LeftEdge 0, an existing indent of 35 and
        // width 100, IndentX is 135.
        rec->IndentX = LeftSideAt(y) + width - LeftEdge;
        LeftIndents.Add(std::move(rec));
    } else if (side == RightSide) {
        rec->IndentX = RightSideAt(y) - RightEdge - width;
        RightIndents.Add(std::move(rec));
    }
}

int IndentManagerBasic::FloatBottom() const
{
    int bottom = 0;
    // List-level records (LevelId above 0) are skipped; only floats count.
    for (const auto* list : {&LeftIndents, &RightIndents})
        for (const auto& rec : *list)
            if (rec->LevelId == 0)
                bottom = std::max(bottom, rec->BottomY);
    return bottom;
}

void IndentManagerBasic::ClearY(int& leftY, int& rightY) const
{
    const auto lowest = [](const TFreeList<IndentRec>& list) {
        bool any = false;
        int bottom = 0;
        for (const auto& rec : list)
            if (rec->LevelId == 0) {
                bottom = any ? std::max(bottom, rec->BottomY) : rec->BottomY;
                any = true;
            }
        return any ? bottom + 1 : 0;
    };
    leftY = lowest(LeftIndents);
    rightY = lowest(RightIndents);
}

int IndentManagerBasic::LevelBottom() const
{
    int levelIndent = 0;
    // Takes the indent of the current level's record, or 0 at level 0 or when no record has that
    // id, then the lowest left record indented deeper than that.
    for (const auto& rec : LeftIndents)
        if (CurrentLevel > 0 && rec->LevelId == CurrentLevel)
            levelIndent = rec->IndentX;
    bool any = false;
    int bottom = 0;
    for (const auto& rec : LeftIndents)
        if (rec->IndentX > levelIndent) {
            bottom = any ? std::max(bottom, rec->BottomY) : rec->BottomY;
            any = true;
        }
    return any ? bottom + 1 : 0;
}

void IndentManagerBasic::ChangeLevel(int y, int level, int step)
{
    if (level > CurrentLevel) {
        for (int id = CurrentLevel + 1; id <= level; ++id) {
            auto rec = std::make_unique<IndentRec>();
            // Each new level stacks step pixels on what covers y, including the record just added;
            // going from level 0 to 2 with step 35 gives 35 and 70.
            rec->IndentX = LeftSideAt(y) + step - LeftEdge;
            rec->TopY = y;
            rec->BottomY = OpenLevelBottom;
            rec->LevelId = id;
            LeftIndents.Add(std::move(rec));
        }
    } else if (level < CurrentLevel && CurrentLevel > 0) {
        // Closed levels stay as float records so text beside them keeps its
        // indent up to here.
        for (const auto& rec : LeftIndents)
            if (rec->LevelId > level) {
                rec->LevelId = 0;
                rec->BottomY = y - 1;
            }
    }
    CurrentLevel = level;
}

void IndentManagerBasic::SetLevel(int y, int level)
{
    ChangeLevel(y, level, ListIndentStep);
}

void IndentManagerBasic::SetLevel15(int y, int level)
{
    // Only a change of one level is applied; any other jump is ignored and CurrentLevel stays as
    // it was.
    if (level == CurrentLevel + 1 || level == CurrentLevel - 1)
        ChangeLevel(y, level, SmallListIndentStep);
}

} // namespace morvel::htmlview
