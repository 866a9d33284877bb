// Octree colour quantizer and the palettes built from it.
#pragma once

#include "htmlview/images/viewer_dib.h"
#include "htmlview/images/viewer_palettes.h"

#include <array>
#include <cstdint>
#include <memory>

namespace morvel::htmlview {

struct TOctreeNode {
    bool Leaf = false;
    int64_t PixelCount = 0; // 64-bit sums: large pictures must not overflow
    int64_t RedSum = 0;
    int64_t GreenSum = 0;
    int64_t BlueSum = 0;
    TOctreeNode* Next = nullptr; // next node of its level's reducible list
    std::array<std::unique_ptr<TOctreeNode>, 8> Children;
};

class TColorQuantizer {
public:
    TColorQuantizer(int maxColors, int colorBits);

    int LeafCount() const { return leafCount_; }
    void AddBitmap(const TDIBReader& reader);
    void AddColor(uint8_t red, uint8_t green, uint8_t blue);
    // Leaf colours, depth first, children 0 to 7.
    TPalette FillColorTable() const;

private:
    // False when no node is left to reduce.
    bool Reduce();

    std::unique_ptr<TOctreeNode> root_;
    int leafCount_ = 0;
    std::array<TOctreeNode*, 8> reducibleNodes_{};
    int maxColors_;
    int colorBits_;
};

// A palette of `colors` entries. With system colours the palette has 256
// entries: the 20 static colours at 0-9 and 246-255 and 236 octree colours
// between them. Entries the picture has no colours for stay black.
TPalette MakeOctreePalette(const TDIBReader& reader, int colors, int colorBits, bool withSystemColors);
TPalette MakeBitmapOctreePalette(const QImage& bitmap, int colors, int colorBits, bool withSystemColors);

} // namespace morvel::htmlview
