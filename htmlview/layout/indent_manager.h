// Left and right indents of a cell: list levels and floating images, as
// records that cover a band of Y values [TopY, BottomY).
#pragma once

#include "htmlview/base/free_list.h"

namespace morvel::htmlview {

// The indent of one list level in pixels.
constexpr int ListIndentStep = 35;
// The step of SetLevel15 (a list item outside any list).
constexpr int SmallListIndentStep = 15;
// BottomY of a list level that is still open.
constexpr int OpenLevelBottom = 9999999;

struct IndentRec {
    int IndentX = 0; // from the manager's edge; negative for right-side records
    int TopY = 0;
    int BottomY = 0;
    int LevelId = 0; // 0 for a floating image, else the list level
};

class IndentManagerBasic {
public:
    enum Side { LeftSide = 1, RightSide = 3 };

    TFreeList<IndentRec> LeftIndents;
    TFreeList<IndentRec> RightIndents;
    int LeftEdge = 0;
    int RightEdge = 0;
    int Width = 0; // RightEdge - LeftEdge
    int CurrentLevel = 0;

    virtual ~IndentManagerBasic() = default;

    void ClearIndents();
    void ResetEdges(int left, int right);
    int LeftSideAt(int y) const;
    int RightSideAt(int y) const;
    // Side 1 (left) or 3 (right); other sides add nothing.
    void AddFloat(int y, int width, int side, int height);
    // Lowest bottom of the floating-image records of both sides; 0 when none.
    int FloatBottom() const;
    // BottomY + 1 of the lowest left and of the lowest right floating-image
    // record; 0 for a side without any.
    void ClearY(int& leftY, int& rightY) const;
    // 1 + the lowest BottomY of left records indented beyond the current
    // level; 0 when there is none.
    int LevelBottom() const;
    void SetLevel(int y, int level);
    void SetLevel15(int y, int level);

private:
    void ChangeLevel(int y, int level, int step);
};

} // namespace morvel::htmlview
