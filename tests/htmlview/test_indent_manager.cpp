/*
 * Tests the indent manager's side tracking during layout. ResetEdges sets the page edges, floats
 * and list levels push the left or right side inward over a band of rows, and LeftSideAt and
 * RightSideAt read the sides at a given y. FloatBottom, ClearY and LevelBottom report where those
 * bands end.
 */
#include "htmlview/layout/indent_manager.h"

#include <gtest/gtest.h>

using namespace morvel::htmlview;

TEST(IndentManager, FloatsNarrowTheSidesOverTheirBand)
{
    IndentManagerBasic im;
    im.ResetEdges(10, 500);
    // The width is the right edge minus the left: 500 - 10 = 490.
    EXPECT_EQ(im.Width, 490);
    // The arguments are top, width, side and height, so this float covers rows 100 to 139 and
    // moves the left side 50 in, from 10 to 60.
    im.AddFloat(100, 50, IndentManagerBasic::LeftSide, 40);
    // It starts at the first float's edge, so the left side is 60 + 30 = 90 over rows 120 to 129.
    im.AddFloat(120, 30, IndentManagerBasic::LeftSide, 10); // beside the first
    // A right float pulls the right side in: 500 - 60 = 440 for rows 100 to 119.
    im.AddFloat(100, 60, IndentManagerBasic::RightSide, 20);
    im.AddFloat(100, 60, 2, 20); // other sides add nothing
    struct Probe {
        int Y, Left, Right;
    };
    // clang-format off
    const Probe probes[] = {
        {99, 10, 500}, {100, 60, 440}, {119, 60, 440}, {120, 90, 500}, {129, 90, 500},
        {130, 60, 500}, {139, 60, 500}, {140, 10, 500},
    };
    // clang-format on
    for (const Probe& p : probes) {
        EXPECT_EQ(im.LeftSideAt(p.Y), p.Left) << p.Y;
        EXPECT_EQ(im.RightSideAt(p.Y), p.Right) << p.Y;
    }
    EXPECT_EQ(im.FloatBottom(), 140);
    int left = 0, right = 0;
    // ClearY gives one row past each side's lowest float: 100 + 40 + 1 = 141 on the left and 100 +
    // 20 + 1 = 121 on the right.
    im.ClearY(left, right);
    EXPECT_EQ(left, 141);
    EXPECT_EQ(right, 121);
    // ClearIndents removes all floats, so ClearY then reports 0 for both sides.
    im.ClearIndents();
    EXPECT_EQ(im.FloatBottom(), 0);
    im.ClearY(left, right);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, 0);
}

TEST(IndentManager, ListLevelsIndentByThirtyFive)
{
    IndentManagerBasic im;
    im.ResetEdges(0, 600);
    // Level 2 from row 10 indents 2 x 35 = 70, with no end until the level changes.
    im.SetLevel(10, 2);
    EXPECT_EQ(im.CurrentLevel, 2);
    EXPECT_EQ(im.LeftSideAt(10), 70);
    EXPECT_EQ(im.LeftSideAt(100000), 70);
    EXPECT_EQ(im.LeftSideAt(9), 0);
    im.SetLevel(50, 1);
    EXPECT_EQ(im.CurrentLevel, 1);
    EXPECT_EQ(im.LeftSideAt(60), 35);
    EXPECT_EQ(im.LeftSideAt(48), 70); // the closed level ends at 49 (exclusive)
    EXPECT_EQ(im.LeftSideAt(49), 35);
    EXPECT_EQ(im.FloatBottom(), 49); // closed levels become float records
    im.SetLevel(60, 0);
    EXPECT_EQ(im.LeftSideAt(70), 0);
}

TEST(IndentManager, SetLevel15MovesOneLevelAtATime)
{
    IndentManagerBasic im;
    im.ResetEdges(0, 600);
    im.SetLevel15(0, 2); // two levels: no change
    EXPECT_EQ(im.CurrentLevel, 0);
    EXPECT_EQ(im.LeftSideAt(0), 0);
    im.SetLevel15(0, 1);
    EXPECT_EQ(im.CurrentLevel, 1);
    // SetLevel15 indents 15 per level instead of 35.
    EXPECT_EQ(im.LeftSideAt(0), 15);
    im.SetLevel15(20, 0);
    EXPECT_EQ(im.CurrentLevel, 0);
    EXPECT_EQ(im.LeftSideAt(30), 0);
}

TEST(IndentManager, LevelBottomReachesBelowFloatsBeyondTheLevel)
{
    IndentManagerBasic im;
    im.ResetEdges(0, 600);
    EXPECT_EQ(im.LevelBottom(), 0);
    im.SetLevel(0, 1);                                      // indent 35
    im.AddFloat(10, 100, IndentManagerBasic::LeftSide, 50); // indent 135 to 60
    // The float ends at row 60 and reaches past the level's indent, so LevelBottom is one row
    // later, at 61.
    EXPECT_EQ(im.LevelBottom(), 61);
    im.ResetEdges(0, 600);
    // ResetEdges also returns the list level to 0.
    EXPECT_EQ(im.CurrentLevel, 0);
}
