/*
 * Turns the minimum, maximum and percentage widths of single cells into measures for each column,
 * then turns those measures into column widths for a given table width. MeasureColumnsPercent and
 * MeasureColumnsPixel share one pass that visits cells by rising span. A cell over one column
 * raises that column directly. A wider cell spreads what its columns lack, through
 * SpreadWithPercent when percentages are involved and through SpreadPlain otherwise. The resulting
 * TColumnMeasures go to DistributeWidths, which interpolates between minimums and maximums, or to
 * one of the two percentage layouts, which honour column shares of PercentWhole either at a given
 * width or at the width the content asks for. Sums and scaling run on 64 bits through Sum and
 * Scale, and every value stored back into a column is clamped by ToInt.
 */
#include "htmlview/layout/table_columns.h"

#include <algorithm>
#include <climits>
#include <numeric>

namespace morvel::htmlview {

namespace {

// a * b / c rounded half away from zero, on 64 bits so that sums of many
// columns cannot overflow; 0 when c is 0 (every caller guards, this is the
// last line of defence).
long long Scale(long long a, long long b, long long c)
{
    // Example: Scale(7, 1, 2) is 3 with remainder 1, and 2 * 1 >= 2 rounds it to 4. Scale(-7, 1,
    // 2) rounds the same way, to -4.
    if (c == 0)
        return 0;
    const long long product = a * b;
    long long quotient = product / c;
    const long long remainder = product % c;
    if (2 * (remainder < 0 ? -remainder : remainder) >= (c < 0 ? -c : c))
        quotient += (product < 0) != (c < 0) ? -1 : 1;
    return quotient;
}

int ToInt(long long value)
{
    // Values stored back into int columns are clamped to a quarter of the int range, so adding up
    // to four of them cannot overflow.
    return int(std::clamp<long long>(value, INT_MIN / 4, INT_MAX / 4));
}

long long Sum(const std::vector<int>& values, int first, int count)
{
    return std::accumulate(values.begin() + first, values.begin() + first + count, 0LL);
}

int CellPercent(const TColumnCell& cell, int t)
{
    // A pixel width becomes its share of the table width t, capped at PercentWhole; with t of 0 a
    // pixel cell gets no share. Example: SpecWd 200 in a t of 800 gives a quarter of PercentWhole.
    if (cell.SpecWd <= 0)
        return 0;
    if (cell.PercentWd)
        return cell.SpecWd;
    return t > 0 ? int(std::min<long long>(PercentWhole, Scale(cell.SpecWd, PercentWhole, t))) : 0;
}

void KeepMaxAboveMin(TColumnMeasures& m, int first, int count)
{
    for (int c = first; c < first + count; ++c)
        m.Max[size_t(c)] = std::max(m.Max[size_t(c)], m.Min[size_t(c)]);
}

// A cell over several columns whose measures or columns carry percentages.
void SpreadWithPercent(TColumnMeasures& m, const TColumnCell& cell, int first, int span, int cellPct)
{
    // j counts the columns without a percentage. It is counted again after the first step, since
    // that step may give them one.
    const auto noPercent = [&m](int c) { return m.Percent[size_t(c)] == 0; };
    const auto withoutPercent = [&]() {
        int j = 0;
        for (int c = first; c < first + span; ++c)
            j += noPercent(c) ? 1 : 0;
        return j;
    };
    long long sumPct = Sum(m.Percent, first, span);
    int j = withoutPercent();
    // When every column has a percentage but they sum to less than the cell's, they are scaled up
    // in proportion: 100 and 200 under a cell of 600 become 200 and 400.
    if (j == 0 && sumPct < cellPct && sumPct > 0) {
        for (int c = first; c < first + span; ++c)
            m.Percent[size_t(c)] = ToInt(Scale(m.Percent[size_t(c)], cellPct, sumPct));
    } else if (j > 0) {
        const long long share = (cellPct - sumPct) / j;
        if (share > 0)
            for (int c = first; c < first + span; ++c)
                if (noPercent(c))
                    m.Percent[size_t(c)] = ToInt(share);
    }
    sumPct = Sum(m.Percent, first, span);
    j = withoutPercent();
    // The divisor is above 0. Callers come only when the cell or its columns hold a percentage,
    // and the first step never lowers one.
    const long long divisor = std::max<long long>(sumPct, cellPct);

    const long long sumMin = Sum(m.Min, first, span);
    // When every column has a percentage, each column is raised to at least its part of the cell's
    // minimum. Otherwise the shortfall goes to the columns without one, in proportion to their
    // maxima, or equally when those maxima are all 0.
    if (cell.Min > sumMin) {
        if (j == 0) {
            for (int c = first; c < first + span; ++c)
                m.Min[size_t(c)] = std::max(m.Min[size_t(c)], ToInt(Scale(cell.Min, m.Percent[size_t(c)], divisor)));
        } else {
            const long long shortfall = cell.Min - sumMin;
            long long maxima = 0;
            for (int c = first; c < first + span; ++c)
                maxima += noPercent(c) ? m.Max[size_t(c)] : 0;
            for (int c = first; c < first + span; ++c)
                if (noPercent(c))
                    m.Min[size_t(c)] += ToInt(maxima > 0 ? Scale(shortfall, m.Max[size_t(c)], maxima) : shortfall / j);
        }
        KeepMaxAboveMin(m, first, span);
    }
    const long long sumMax = Sum(m.Max, first, span);
    // The maximum is split the same way, except that columns without a percentage take equal
    // shares rather than proportional ones.
    if (cell.Max > sumMax) {
        if (j == 0) {
            for (int c = first; c < first + span; ++c)
                m.Max[size_t(c)] = std::max(m.Max[size_t(c)], ToInt(Scale(cell.Max, m.Percent[size_t(c)], divisor)));
        } else {
            const long long share = (cell.Max - sumMax) / j;
            for (int c = first; c < first + span; ++c)
                if (noPercent(c))
                    m.Max[size_t(c)] += ToInt(share);
        }
    }
}

// A cell over several columns without any percentage: its shortfall is
// spread in proportion to what the columns already have.
void SpreadPlain(TColumnMeasures& m, const TColumnCell& cell, int first, int span)
{
    // Equal shares of a width over columns that have none: the pixels the
    // division leaves go one each to the first columns, so that a cell over
    // many empty columns keeps its whole width.
    const auto share = [first, span](int width, int c) { return width / span + (c - first < width % span ? 1 : 0); };
    // When the columns already have widths, the cell's minimum is scaled onto them and replaces
    // theirs: minimums 20 and 80 under a cell of 150 become 30 and 120.
    const long long sumMin = Sum(m.Min, first, span);
    if (cell.Min > sumMin) {
        for (int c = first; c < first + span; ++c)
            m.Min[size_t(c)] = ToInt(sumMin > 0 ? Scale(cell.Min, m.Min[size_t(c)], sumMin) : share(cell.Min, c));
        KeepMaxAboveMin(m, first, span);
    }
    // sumMax is taken after the minimum step, which may already have raised some maxima through
    // KeepMaxAboveMin.
    const long long sumMax = Sum(m.Max, first, span);
    if (cell.Max > sumMax)
        for (int c = first; c < first + span; ++c)
            m.Max[size_t(c)] = ToInt(sumMax > 0 ? Scale(cell.Max, m.Max[size_t(c)], sumMax) : share(cell.Max, c));
}

TColumnMeasures MeasureColumns(int numCols, const std::vector<TColumnCell>& cells, bool percent, int t, int extra)
{
    TColumnMeasures m(numCols);
    // Passes over the span counts in rising order, cells in their order
    // within a pass; sorting once visits only the spans that occur.
    std::vector<const TColumnCell*> order;
    order.reserve(cells.size());
    // Cells that start outside the grid or have no span are dropped, and spanOf cuts a span at the
    // last column.
    for (const TColumnCell& cell : cells)
        if (cell.Col >= 0 && cell.Col < numCols && cell.Span >= 1)
            order.push_back(&cell);
    const auto spanOf = [numCols](const TColumnCell* cell) { return std::min(cell->Span, numCols - cell->Col); };
    std::stable_sort(order.begin(), order.end(),
                     [&spanOf](const TColumnCell* a, const TColumnCell* b) { return spanOf(a) < spanOf(b); });
    for (const TColumnCell* entry : order) {
        const TColumnCell& cell = *entry;
        const int span = spanOf(entry);
        const int c = cell.Col;
        // In pixel mode every percentage stays 0, so cells over several columns always go to
        // SpreadPlain.
        const int cellPct = percent ? CellPercent(cell, t) : 0;
        if (span == 1) {
            int cellMin = cell.Min;
            int cellMax = cell.Max;
            // In pixel mode a pixel WIDTH fixes the column: both measures become the larger of the
            // body's minimum and the width, plus extra. RawMin 40, WIDTH 100 and extra 4 give 104
            // for both.
            if (!percent && cell.SpecWd > 0 && !cell.PercentWd)
                cellMin = cellMax = std::max(cell.RawMin, cell.SpecWd) + extra;
            m.Min[size_t(c)] = std::max(m.Min[size_t(c)], cellMin);
            m.Max[size_t(c)] = std::max(m.Max[size_t(c)], cellMax);
            m.Percent[size_t(c)] = std::max(m.Percent[size_t(c)], cellPct);
            KeepMaxAboveMin(m, c, 1);
        } else if (cellPct > 0 || Sum(m.Percent, c, span) > 0) {
            SpreadWithPercent(m, cell, c, span, cellPct);
        } else {
            SpreadPlain(m, cell, c, span);
        }
    }
    // One last pass makes sure that Max >= Min holds in every column before the measures are
    // returned.
    KeepMaxAboveMin(m, 0, numCols);
    return m;
}

} // namespace

// A negative column count gives empty vectors.
TColumnMeasures::TColumnMeasures(int numCols)
    : Min(size_t(std::max(numCols, 0)), 0), Max(size_t(std::max(numCols, 0)), 0),
      Percent(size_t(std::max(numCols, 0)), 0)
{}

long long TColumnMeasures::SumMin() const
{
    return Sum(Min, 0, Count());
}

long long TColumnMeasures::SumMax() const
{
    return Sum(Max, 0, Count());
}

TColumnMeasures MeasureColumnsPercent(int numCols, const std::vector<TColumnCell>& cells, int t)
{
    return MeasureColumns(numCols, cells, true, t, 0);
}

TColumnMeasures MeasureColumnsPixel(int numCols, const std::vector<TColumnCell>& cells, int extra)
{
    return MeasureColumns(numCols, cells, false, 0, extra);
}

std::vector<int> DistributeWidths(const TColumnMeasures& columns, int w)
{
    const long long sMin = columns.SumMin();
    const long long sMax = columns.SumMax();
    // At or below the summed minimums the minimums come back even when they exceed w; at or above
    // the summed maximums the maximums come back even when they fall short of w.
    if (sMin >= w)
        return columns.Min;
    if (w >= sMax)
        return columns.Max;
    // sMin < w < sMax, so sMax - sMin is above 0.
    std::vector<int> widths(size_t(columns.Count()));
    // Example: minimums 100 and 100, maximums 300 and 100, w 300 give sMin 200 and sMax 400, so
    // the first column gets 100 + 200 * 100 / 200 = 200 and the second stays at 100.
    for (int c = 0; c < columns.Count(); ++c) {
        const int min = columns.Min[size_t(c)];
        widths[size_t(c)] = ToInt(min + Scale(columns.Max[size_t(c)] - min, w - sMin, sMax - sMin));
    }
    return widths;
}

std::vector<int> PercentWidthsForTableWidth(const TColumnMeasures& columns, int w)
{
    const int n = columns.Count();
    // With no columns, or with w at or below the summed minimums, there is nothing to share.
    if (n == 0 || columns.SumMin() >= w)
        return columns.Min;
    const std::vector<int>& pct = columns.Percent;
    const std::vector<int>& min = columns.Min;
    std::vector<int> widths(static_cast<size_t>(n));
    std::vector<bool> fixed(static_cast<size_t>(n), false);
    // A percentage column starts at its share of w, unless that share is at or below its minimum,
    // in which case it is held at the minimum and marked fixed. Other columns start at their
    // minimum.
    for (int c = 0; c < n; ++c) {
        if (pct[size_t(c)] == 0) {
            widths[size_t(c)] = min[size_t(c)];
            continue;
        }
        const int share = ToInt(Scale(w, pct[size_t(c)], PercentWhole));
        fixed[size_t(c)] = share <= min[size_t(c)];
        widths[size_t(c)] = fixed[size_t(c)] ? min[size_t(c)] : share;
    }
    const auto total = [&widths, n] { return Sum(widths, 0, n); };
    const auto unfixedPercent = [&] {
        long long sum = 0;
        for (int c = 0; c < n; ++c)
            sum += pct[size_t(c)] > 0 && !fixed[size_t(c)] ? pct[size_t(c)] : 0;
        return sum;
    };

    // Left-over room goes to the unfixed columns by percentage when every column has one.
    // Otherwise it goes to the columns without one, by their max-min range when that range is at
    // least half the shortfall, and equally when it is not.
    if (const long long shortfall = w - total(); shortfall > 0) {
        const bool allPercent = std::all_of(pct.begin(), pct.end(), [](int p) { return p > 0; });
        if (allPercent) {
            if (const long long sum = unfixedPercent(); sum > 0)
                for (int c = 0; c < n; ++c)
                    if (!fixed[size_t(c)])
                        widths[size_t(c)] += ToInt(Scale(shortfall, pct[size_t(c)], sum));
        } else {
            long long range = 0;
            int others = 0;
            for (int c = 0; c < n; ++c)
                if (pct[size_t(c)] == 0) {
                    range += columns.Max[size_t(c)] - min[size_t(c)];
                    ++others;
                }
            for (int c = 0; c < n; ++c)
                if (pct[size_t(c)] == 0)
                    widths[size_t(c)] += ToInt(range > 0 && 2 * range >= shortfall
                                                   ? Scale(shortfall, columns.Max[size_t(c)] - min[size_t(c)], range)
                                                   : shortfall / others);
        }
    } else if (shortfall < 0) {
        // Columns that would drop below their minimum are fixed there and
        // the overshoot is shared again; a few rounds settle it.
        for (int round = 0; round < 4; ++round) {
            const long long over = total() - w;
            const long long sum = unfixedPercent();
            if (over <= 0 || sum == 0)
                break;
            // If any column had to be clamped, the round starts over with the new total. Otherwise
            // the overshoot comes off the unfixed percentage columns in proportion and the loop
            // ends.
            bool clamped = false;
            for (int c = 0; c < n; ++c)
                if (pct[size_t(c)] > 0 && !fixed[size_t(c)] &&
                    widths[size_t(c)] - Scale(over, pct[size_t(c)], sum) < min[size_t(c)]) {
                    widths[size_t(c)] = min[size_t(c)];
                    fixed[size_t(c)] = true;
                    clamped = true;
                }
            if (clamped)
                continue;
            for (int c = 0; c < n; ++c)
                if (pct[size_t(c)] > 0 && !fixed[size_t(c)])
                    widths[size_t(c)] -= ToInt(Scale(over, pct[size_t(c)], sum));
            break;
        }
    }

    // Rounding can leave a few pixels over or under: pixels over go to the first column, and
    // pixels missing come off the first unfixed percentage column, never below its minimum.
    const long long rest = w - total();
    if (rest > 0) {
        widths[0] += ToInt(rest);
    } else if (rest < 0) {
        for (int c = 0; c < n; ++c)
            if (pct[size_t(c)] > 0 && !fixed[size_t(c)]) {
                widths[size_t(c)] = std::max(min[size_t(c)], ToInt(widths[size_t(c)] + rest));
                break;
            }
    }
    return widths;
}

std::vector<int> PercentWidthsNatural(TColumnMeasures columns, int w)
{
    const int n = columns.Count();
    // columns is taken by value, so the percentages and pinned widths changed below stay local.
    std::vector<int>& pct = columns.Percent;
    const long long p = Sum(pct, 0, n);
    // Percentages that sum to nothing, or to more than the whole, give the plain min-max
    // distribution.
    if (p <= 0 || p > PercentWhole)
        return DistributeWidths(columns, w);

    // natural is the smallest width at which every percentage column reaches its maximum at its
    // share, and the other columns fit their maxima into what is left. A column with maximum 300
    // at half the whole needs 600.
    long long othersMax = 0;
    long long natural = 0;
    for (int c = 0; c < n; ++c) {
        if (pct[size_t(c)] > 0)
            natural = std::max(natural, Scale(columns.Max[size_t(c)], PercentWhole, pct[size_t(c)]));
        else
            othersMax += columns.Max[size_t(c)];
    }
    // When the percentages take the whole, the other columns have no share to fit into, so natural
    // gets a fixed floor of 30000 if any of them has width.
    if (p > PercentWhole - 1)
        natural = std::max<long long>(natural, othersMax > 0 ? 30000 : 0);
    else
        natural = std::max(natural, Scale(othersMax, PercentWhole, PercentWhole - p));

    // At or above natural each column takes its natural width: percentage columns take their share
    // of natural, and the others take what natural leaves, by their maxima or equally. These
    // widths add up to about natural, not w.
    if (w >= natural) {
        std::vector<int> widths(static_cast<size_t>(n), 0);
        const long long rest = Scale(natural, PercentWhole - p, PercentWhole);
        int others = 0;
        for (int c = 0; c < n; ++c)
            others += pct[size_t(c)] == 0 ? 1 : 0;
        for (int c = 0; c < n; ++c) {
            if (pct[size_t(c)] > 0)
                widths[size_t(c)] = ToInt(Scale(natural, pct[size_t(c)], PercentWhole));
            else
                widths[size_t(c)] =
                    ToInt(othersMax > 0 ? Scale(rest, columns.Max[size_t(c)], othersMax) : rest / others);
        }
        return widths;
    }

    // Fit the percentages to w. Each round either drops a percentage or
    // scales the rest down, so a bound of one round per column (and one to
    // spare for rounding) always suffices to settle.
    for (int round = 0; round <= n + 1; ++round) {
        // A column whose share of w, less one, is below its maximum loses its percentage and
        // counts among the others by its maximum.
        for (int c = 0; c < n; ++c)
            if (pct[size_t(c)] > 0 && Scale(w, pct[size_t(c)], PercentWhole) - 1 < columns.Max[size_t(c)])
                pct[size_t(c)] = 0;
        long long fitting = 0;
        long long others = 0;
        for (int c = 0; c < n; ++c) {
            if (pct[size_t(c)] > 0)
                fitting += Scale(w, pct[size_t(c)], PercentWhole);
            else
                others += columns.Max[size_t(c)];
        }
        if (fitting == 0)
            break;
        // Too wide: the percentages are scaled so that their shares fill what the others leave,
        // and the round repeats. When the others alone fill w, all percentages go. The last round
        // skips this step and pins the columns as they stand.
        if (fitting + others > w && round <= n) {
            if (w - others <= 0) {
                std::fill(pct.begin(), pct.end(), 0);
                break;
            }
            for (int c = 0; c < n; ++c)
                pct[size_t(c)] = ToInt(Scale(pct[size_t(c)], w - others, fitting));
            continue;
        }
        // The remaining percentage columns get min and max pinned to their share, so
        // DistributeWidths moves only the others. Example: w 1000, one column with maximum 300 at
        // half the whole and one with maximum 600 give natural 1200. Then 500 + 600 is too wide,
        // the share is scaled to about 400, and the widths come out 400 and 600.
        for (int c = 0; c < n; ++c)
            if (pct[size_t(c)] > 0)
                columns.Min[size_t(c)] = columns.Max[size_t(c)] = ToInt(Scale(w, pct[size_t(c)], PercentWhole));
        break;
    }
    return DistributeWidths(columns, w);
}

} // namespace morvel::htmlview
