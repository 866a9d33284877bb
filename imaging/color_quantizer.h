#pragma once
// Octree colour quantizer: counts the colours of a 24-bit picture in a tree
// of the given depth, folding the newest node of the deepest level back into
// a leaf whenever there are more leaves than colours wanted.

#include <array>
#include <cstdint>
#include <memory>

#include "imaging/dib.h"

namespace morvel::gifcodec {

struct TOctreeNode {
    bool IsLeaf = false;
    // 64-bit: a large picture of one colour overflows 32-bit sums.
    int64_t PixelCount = 0;
    int64_t RedSum = 0;
    int64_t GreenSum = 0;
    int64_t BlueSum = 0;
    TOctreeNode* Next = nullptr; // next node in its level's reducible list
    std::array<std::unique_ptr<TOctreeNode>, 8> Children;
};

class TColorQuantizer {
public:
    // maxColors at least 1; colorBits (the tree depth) 1..8, both clamped.
    TColorQuantizer(int maxColors, int colorBits);
    TColorQuantizer(const TColorQuantizer&) = delete;
    TColorQuantizer& operator=(const TColorQuantizer&) = delete;
    ~TColorQuantizer();

    // The reader's rows must be 24-bit.
    void AddBitmap(const TDIBReader& reader);
    void AddColor(uint8_t red, uint8_t green, uint8_t blue);

    // Appends one colour per leaf, depth first, children 0 to 7.
    void FillColorTable(Palette& table) const;
    int LeafCount() const { return leafCount_; }

private:
    TOctreeNode* NewNode(int level);
    bool ReduceTree();

    std::unique_ptr<TOctreeNode> root_;
    int leafCount_ = 0;
    std::array<TOctreeNode*, 8> reducible_{};
    int maxColors_;
    int colorBits_;
};

} // namespace morvel::gifcodec
