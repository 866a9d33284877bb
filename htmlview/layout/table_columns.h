// Column arithmetic of a table: the minimum, maximum and percentage of each
// column from the measures of its cells, and the widths the columns get for
// a target width. Plain integers in and out, so every rule can be checked
// without laying anything out.
#pragma once

#include <vector>

namespace morvel::htmlview {

// Percentages are kept in tenths: 1000 is the whole.
constexpr int PercentWhole = 1000;

// One cell as the column measures see it.
struct TColumnCell {
    int Col = 0;  // first column
    int Span = 1; // columns it covers
    int Min = 0;  // measured minimum and maximum, padding and spacing included
    int Max = 0;
    int RawMin = 0;         // the content's own minimum (pixel WIDTH rule)
    int SpecWd = 0;         // WIDTH: pixels, or tenths of a percent
    bool PercentWd = false; // SpecWd is a percentage
};

struct TColumnMeasures {
    std::vector<int> Min;
    std::vector<int> Max;
    std::vector<int> Percent; // tenths; 0 = none

    explicit TColumnMeasures(int numCols = 0);
    int Count() const { return int(Min.size()); }
    long long SumMin() const;
    long long SumMax() const;
};

// Percentage variant; t is the width pixel WIDTHs are taken as a share of
// (0: pixel WIDTHs carry no percentage).
TColumnMeasures MeasureColumnsPercent(int numCols, const std::vector<TColumnCell>& cells, int t);
// Pixel variant; extra is 2 x CellPadding + CellSpacing, added to a
// single-column cell's pixel WIDTH.
TColumnMeasures MeasureColumnsPixel(int numCols, const std::vector<TColumnCell>& cells, int extra);

// Minima when they fill w, else min + a share of (max - min) in proportion
// to it while w lies below the sum of the maxima, else the maxima.
std::vector<int> DistributeWidths(const TColumnMeasures& columns, int w);
// Percentage columns of a table with a WIDTH: the columns fill w.
std::vector<int> PercentWidthsForTableWidth(const TColumnMeasures& columns, int w);
// Percentage columns of a table without a WIDTH: as wide as the widest
// column's percentage asks, fitted to w.
std::vector<int> PercentWidthsNatural(TColumnMeasures columns, int w);

} // namespace morvel::htmlview
