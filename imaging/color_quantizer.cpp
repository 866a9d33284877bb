/*
 * Counts colours in an octree whose depth is the clamped colour bits, one bit of each channel
 * chosen per level. NewNode files each inner node at the front of its level's reducible list.
 * Whenever there are more leaves than colours wanted, ReduceTree folds a node from the deepest
 * listed level into one leaf. FillColorTable reads one averaged colour per leaf, so it belongs
 * after every colour has been added.
 */
#include "imaging/color_quantizer.h"

#include <algorithm>

namespace morvel::gifcodec {

TColorQuantizer::TColorQuantizer(int maxColors, int colorBits)
    : maxColors_(std::max(maxColors, 1)), colorBits_(std::clamp(colorBits, 1, 8))
{
    // The root goes on level 0's list, so that as a last resort the whole tree can fold into a
    // single leaf.
    root_.reset(NewNode(0));
}

TColorQuantizer::~TColorQuantizer() = default;

TOctreeNode* TColorQuantizer::NewNode(int level)
{
    auto* node = new TOctreeNode;
    if (level == colorBits_) {
        node->IsLeaf = true;
        ++leafCount_;
    } else {
        node->Next = reducible_[size_t(level)];
        reducible_[size_t(level)] = node;
    }
    return node;
}

void TColorQuantizer::AddColor(uint8_t red, uint8_t green, uint8_t blue)
{
    TOctreeNode* node = root_.get();
    for (int level = 0; !node->IsLeaf; ++level) {
        const int shift = 7 - level;
        // Child index from bit 7 - level of red, green and blue: red 200, green 100, blue 50 at
        // level 0 give bits 1, 0, 0, so child 4.
        const int child = (((red >> shift) & 1) << 2) | (((green >> shift) & 1) << 1) | ((blue >> shift) & 1);
        std::unique_ptr<TOctreeNode>& slot = node->Children[size_t(child)];
        if (!slot)
            slot.reset(NewNode(level + 1));
        node = slot.get();
    }
    ++node->PixelCount;
    node->RedSum += red;
    node->GreenSum += green;
    node->BlueSum += blue;
    // Stops once the leaves fit within maxColors, or when ReduceTree finds nothing left to fold.
    while (leafCount_ > maxColors_ && ReduceTree()) {}
}

void TColorQuantizer::AddBitmap(const TDIBReader& reader)
{
    const int width = reader.Width();
    const int height = reader.Height();
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = reader.ScanLine(y);
        for (int x = 0; x < width; ++x, row += 3)
            AddColor(row[2], row[1], row[0]);
    }
}

bool TColorQuantizer::ReduceTree()
{
    int level = colorBits_ - 1;
    // Deepest level first; since every deeper list is empty, each child of the chosen node is
    // already a leaf.
    while (level > 0 && !reducible_[size_t(level)])
        --level;
    TOctreeNode* node = reducible_[size_t(level)];
    if (!node)
        return false; // the root is a leaf already: nothing left to fold
    reducible_[size_t(level)] = node->Next;
    node->Next = nullptr;
    int children = 0;
    for (std::unique_ptr<TOctreeNode>& child : node->Children) {
        if (!child)
            continue;
        node->PixelCount += child->PixelCount;
        node->RedSum += child->RedSum;
        node->GreenSum += child->GreenSum;
        node->BlueSum += child->BlueSum;
        child.reset();
        ++children;
    }
    node->IsLeaf = true;
    // Three leaf children folded into one leaf lower the count by two.
    leafCount_ += 1 - children;
    return true;
}

namespace {
void AppendLeaves(const TOctreeNode& node, Palette& table)
{
    if (node.IsLeaf) {
        if (node.PixelCount == 0) {
            table.append(qRgb(0, 0, 0));
            return;
        }
        // The average is an integer division, so fractions are dropped.
        table.append(qRgb(int(node.RedSum / node.PixelCount), int(node.GreenSum / node.PixelCount),
                          int(node.BlueSum / node.PixelCount)));
        return;
    }
    for (const std::unique_ptr<TOctreeNode>& child : node.Children)
        if (child)
            AppendLeaves(*child, table);
}
} // namespace

void TColorQuantizer::FillColorTable(Palette& table) const
{
    AppendLeaves(*root_, table);
}

} // namespace morvel::gifcodec
