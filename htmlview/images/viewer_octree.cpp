/*
 * Builds palettes by octree quantization. AddColor walks each colour down a tree of up to
 * colorBits levels, picking one of eight children per level from one bit of each channel, and sums
 * the channels in the leaf it reaches. Each non-leaf node goes onto a per-level list when it is
 * made. Whenever the leaves outnumber maxColors_, Reduce folds the most recently made node of the
 * deepest non-empty level into a single leaf. FillColorTable then turns each leaf into one palette
 * entry, the average of its colours.
 */
#include "htmlview/images/viewer_octree.h"

#include <algorithm>

namespace morvel::htmlview {

namespace {

void FillFrom(const TOctreeNode& node, TPalette& table)
{
    if (node.Leaf) {
        const int64_t n = node.PixelCount;
        // The average of the colours the leaf absorbed; for example, two pixels with red 100 and
        // 200 give red 150.
        table.push_back(n == 0 ? qRgb(0, 0, 0)
                               : qRgb(int(node.RedSum / n), int(node.GreenSum / n), int(node.BlueSum / n)));
        return;
    }
    for (const auto& child : node.Children)
        if (child)
            FillFrom(*child, table);
}

} // namespace

TColorQuantizer::TColorQuantizer(int maxColors, int colorBits)
    : maxColors_(maxColors), colorBits_(std::clamp(colorBits, 1, 8))
{}

void TColorQuantizer::AddColor(uint8_t red, uint8_t green, uint8_t blue)
{
    std::unique_ptr<TOctreeNode>* slot = &root_;
    for (int level = 0;; ++level) {
        if (!*slot) {
            *slot = std::make_unique<TOctreeNode>();
            TOctreeNode* created = slot->get();
            // A node made at level colorBits is a leaf, so colours that agree in their top
            // colorBits bits share it.
            if (level == colorBits_) {
                created->Leaf = true;
                ++leafCount_;
            } else {
                // Insertion at the head, so the newest node of each level is reduced first.
                created->Next = reducibleNodes_[size_t(level)];
                reducibleNodes_[size_t(level)] = created;
            }
        }
        TOctreeNode& node = **slot;
        if (node.Leaf) {
            ++node.PixelCount;
            node.RedSum += red;
            node.GreenSum += green;
            node.BlueSum += blue;
            break;
        }
        const int shift = 7 - level;
        // Red 200, green 100 and blue 50 take bit 7 of each channel at level 0: 1, 0, 0, giving
        // child 4. At level 1, bit 6 gives 1, 1, 0, which is child 6.
        const int index = (red >> shift & 1) << 2 | (green >> shift & 1) << 1 | (blue >> shift & 1);
        slot = &node.Children[size_t(index)];
    }
    // Each reduction takes a node off a list, so this ends.
    while (leafCount_ > maxColors_ && Reduce()) {}
}

void TColorQuantizer::AddBitmap(const TDIBReader& reader)
{
    for (int y = 0; y < reader.Height(); ++y) {
        const uint8_t* row = reader.ScanLine(y);
        for (int x = 0; x < reader.Width(); ++x)
            AddColor(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
    }
}

bool TColorQuantizer::Reduce()
{
    int level = colorBits_ - 1;
    // Level 0 is taken without further checks; if its list is empty too, nothing is left to
    // reduce.
    while (level > 0 && reducibleNodes_[size_t(level)] == nullptr)
        --level;
    TOctreeNode* node = reducibleNodes_[size_t(level)];
    if (node == nullptr)
        return false;
    reducibleNodes_[size_t(level)] = node->Next;
    int children = 0;
    for (auto& child : node->Children) {
        if (!child)
            continue;
        node->PixelCount += child->PixelCount;
        node->RedSum += child->RedSum;
        node->GreenSum += child->GreenSum;
        node->BlueSum += child->BlueSum;
        child.reset();
        ++children;
    }
    node->Leaf = true;
    // One leaf replaces its children, so a node with three children lowers the count by 2.
    leafCount_ += 1 - children;
    return true;
}

TPalette TColorQuantizer::FillColorTable() const
{
    TPalette table;
    if (root_)
        FillFrom(*root_, table);
    return table;
}

TPalette MakeOctreePalette(const TDIBReader& reader, int colors, int colorBits, bool withSystemColors)
{
    if (withSystemColors) {
        TColorQuantizer quantizer(236, colorBits);
        quantizer.AddBitmap(reader);
        const TPalette table = quantizer.FillColorTable();
        const TPalette& stock = StockDefaultPalette();
        // Entries 0-9 and 246-255 hold the stock colours and 10-245 hold up to 236 octree colours;
        // slots the octree does not fill stay black.
        TPalette palette(MaxPaletteEntries, qRgb(0, 0, 0));
        std::copy(stock.begin(), stock.begin() + 10, palette.begin());
        std::copy(table.begin(), table.begin() + std::min<size_t>(table.size(), 236), palette.begin() + 10);
        std::copy(stock.begin() + 10, stock.end(), palette.begin() + 246);
        return palette;
    }
    // colors is clamped to 0-256, and 0 yields an empty palette.
    colors = std::clamp(colors, 0, MaxPaletteEntries);
    TColorQuantizer quantizer(colors, colorBits);
    quantizer.AddBitmap(reader);
    const TPalette table = quantizer.FillColorTable();
    TPalette palette(size_t(colors), qRgb(0, 0, 0));
    std::copy(table.begin(), table.begin() + std::min(table.size(), palette.size()), palette.begin());
    return palette;
}

TPalette MakeBitmapOctreePalette(const QImage& bitmap, int colors, int colorBits, bool withSystemColors)
{
    const TDIBReader reader(bitmap);
    return MakeOctreePalette(reader, colors, colorBits, withSystemColors);
}

} // namespace morvel::htmlview
