// The column arithmetic of tables, checked on plain numbers.
#include "htmlview/layout/table_columns.h"

#include <array>
#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>

using namespace morvel::htmlview;

namespace {

TColumnMeasures Columns(std::initializer_list<std::array<int, 3>> columns)
{
    TColumnMeasures m(int(columns.size()));
    int c = 0;
    for (const auto& [min, max, percent] : columns) {
        m.Min[size_t(c)] = min;
        m.Max[size_t(c)] = max;
        m.Percent[size_t(c)] = percent;
        ++c;
    }
    return m;
}

using Widths = std::vector<int>;

} // namespace

TEST(TableColumns, PixelVariantSharesTheRangeInProportion)
{
    const TColumnMeasures m = Columns({{50, 100, 0}, {30, 200, 0}});
    EXPECT_EQ(DistributeWidths(m, 180), (Widths{73, 107}));
    EXPECT_EQ(DistributeWidths(m, 300), (Widths{100, 200})); // the maxima
    EXPECT_EQ(DistributeWidths(m, 500), (Widths{100, 200}));
    EXPECT_EQ(DistributeWidths(m, 80), (Widths{50, 30})); // the minima
    EXPECT_EQ(DistributeWidths(m, 20), (Widths{50, 30}));
    EXPECT_EQ(DistributeWidths(TColumnMeasures(0), 100), Widths{});
    EXPECT_EQ(DistributeWidths(Columns({{0, 0, 0}, {0, 0, 0}}), 100), (Widths{0, 0})); // no zero division
}

TEST(TableColumns, PercentColumnsFillATableWidth)
{
    struct Case {
        const char* Why;
        TColumnMeasures Columns;
        int W;
        Widths Expected;
    };
    // clang-format off
    const Case cases[] = {
        {"a column without percentage takes the shortfall in equal shares when its range is small",
            Columns({{10, 50, 500}, {10, 100, 0}}), 400, {200, 200}},
        {"shortfall in proportion to the ranges of the other columns",
            Columns({{10, 50, 500}, {10, 110, 0}, {10, 40, 0}}), 400, {200, 148, 52}},
        {"every column has a percentage: in proportion to the percentages",
            Columns({{10, 50, 300}, {10, 50, 200}}), 400, {240, 160}},
        {"overshoot taken in proportion to the percentages",
            Columns({{10, 50, 800}, {10, 50, 500}}), 200, {123, 77}},
        {"a column falling below its minimum is fixed there, the rest is shared again",
            Columns({{10, 50, 800}, {95, 95, 500}}), 200, {105, 95}},
        {"minima that fill the width are the widths",
            Columns({{150, 200, 500}, {100, 100, 0}}), 200, {150, 100}},
        {"a percentage below the minimum keeps the minimum",
            Columns({{300, 300, 100}, {10, 20, 0}}), 400, {300, 100}},
    };
    // clang-format on
    for (const Case& c : cases) {
        const Widths widths = PercentWidthsForTableWidth(c.Columns, c.W);
        EXPECT_EQ(widths, c.Expected) << c.Why;
    }
}

TEST(TableColumns, PercentColumnsWithoutTableWidth)
{
    struct Case {
        const char* Why;
        TColumnMeasures Columns;
        int W;
        Widths Expected;
    };
    // clang-format off
    const Case cases[] = {
        {"room for the natural width: the table is that wide",
            Columns({{10, 100, 500}, {10, 100, 0}}), 600, {100, 100}},
        {"a percentage whose share cannot hold the column's maximum is dropped",
            Columns({{20, 100, 500}, {20, 100, 0}}), 150, {75, 75}},
        {"percentages scaled down until the columns fit",
            Columns({{10, 50, 500}, {10, 30, 400}, {10, 200, 0}}), 300, {56, 44, 200}},
        {"no percentage at all: minimum plus a share of the range",
            Columns({{50, 100, 0}, {30, 200, 0}}), 180, {73, 107}},
        {"percentages above the whole are ignored",
            Columns({{50, 100, 700}, {30, 200, 700}}), 180, {73, 107}},
        {"a full hundred percent with other columns",
            Columns({{10, 20, 1000}, {10, 20, 0}}), 100, {80, 20}},
    };
    // clang-format on
    for (const Case& c : cases) {
        const Widths widths = PercentWidthsNatural(c.Columns, c.W);
        EXPECT_EQ(widths, c.Expected) << c.Why;
    }
}

TEST(TableColumns, SpannedCellsSpreadTheirShortfall)
{
    // Plain: in proportion to what the columns have.
    std::vector<TColumnCell> cells = {
        {0, 1, 20, 40, 0, 0, false}, {1, 1, 10, 20, 0, 0, false}, {0, 2, 60, 120, 0, 0, false}};
    TColumnMeasures m = MeasureColumnsPercent(2, cells, 0);
    EXPECT_EQ(m.Min, (Widths{40, 20}));
    EXPECT_EQ(m.Max, (Widths{80, 40}));

    // Columns with nothing yet share equally, the pixel the division leaves
    // to the first: the columns hold the cell's whole width.
    m = MeasureColumnsPercent(2, {{0, 2, 61, 100, 0, 0, false}}, 0);
    EXPECT_EQ(m.Min, (Widths{31, 30}));
    EXPECT_EQ(m.Max, (Widths{51, 49}));
    m = MeasureColumnsPercent(1000, {{0, 1000, 28, 28, 0, 0, false}}, 0);
    EXPECT_EQ(m.SumMin(), 28);
    EXPECT_EQ(m.SumMax(), 28);

    // Columns that all have percentages are scaled up to the cell's.
    m = MeasureColumnsPercent(
        2, {{0, 1, 10, 10, 0, 200, true}, {1, 1, 10, 10, 0, 200, true}, {0, 2, 20, 20, 0, 600, true}}, 0);
    EXPECT_EQ(m.Percent, (Widths{300, 300}));

    // A column without one gets what the cell's percentage leaves.
    m = MeasureColumnsPercent(2, {{0, 1, 10, 10, 0, 200, true}, {0, 2, 20, 20, 0, 600, true}}, 0);
    EXPECT_EQ(m.Percent, (Widths{200, 400}));

    // A cell's pixel WIDTH is a share of the width it is measured for.
    m = MeasureColumnsPercent(1, {{0, 1, 10, 10, 0, 100, false}}, 400);
    EXPECT_EQ(m.Percent, (Widths{250}));
    m = MeasureColumnsPercent(1, {{0, 1, 10, 10, 0, 100, false}}, 0);
    EXPECT_EQ(m.Percent, (Widths{0}));
}

TEST(TableColumns, PixelWidthFixesASingleColumn)
{
    // min = max = max(content minimum, WIDTH) + 2 x padding + spacing
    TColumnMeasures m = MeasureColumnsPixel(2, {{0, 1, 34, 300, 30, 100, false}, {1, 1, 10, 50, 6, 0, false}}, 4);
    EXPECT_EQ(m.Min, (Widths{104, 10}));
    EXPECT_EQ(m.Max, (Widths{104, 50}));
    // A wider content minimum wins over WIDTH.
    m = MeasureColumnsPixel(1, {{0, 1, 154, 300, 150, 100, false}}, 4);
    EXPECT_EQ(m.Min, (Widths{154}));
    // Spans beyond the last column are cut; cells outside are ignored.
    m = MeasureColumnsPixel(2, {{1, 5, 40, 40, 0, 0, false}, {7, 1, 99, 99, 0, 0, false}}, 4);
    EXPECT_EQ(m.Min, (Widths{0, 40}));
}
