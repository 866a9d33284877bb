#pragma once
// Signature, logical screen descriptor and global colour table; the trailer.

#include "imaging/gif/gif_color_map.h"
#include "imaging/gif/gif_item.h"

#include <cstdint>

namespace morvel::gifcodec {

class TGIFHeader : public TGIFItem {
public:
    explicit TGIFHeader(TGIFPicture* image);

    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetWidth(int width) { width_ = static_cast<uint16_t>(width); }
    void SetHeight(int height) { height_ = static_cast<uint16_t>(height); }
    uint8_t Flags() const { return flags_; }
    void SetFlags(uint8_t flags) { flags_ = flags; }
    int BackgroundColorIndex() const { return background_; }
    void SetBackgroundColorIndex(int index) { background_ = static_cast<uint8_t>(index); }
    int AspectRatio() const { return aspect_; }
    void SetAspectRatio(int aspect) { aspect_ = static_cast<uint8_t>(aspect); }
    TGIFGlobalColorMap& ColorMap() { return colorMap_; }
    const TGIFGlobalColorMap& ColorMap() const { return colorMap_; }

    void Clear();
    // Rebuilds the flags byte from the tables of the image.
    void Prepare();

    void LoadFromStream(QIODevice& stream) override;
    // Writes signature and version (1 = "87a", 2 = "89a"), the descriptor
    // and the padded global table.
    void SaveToStream(QIODevice& stream) override;
    void SetVersion(int version) { version_ = version; }

private:
    uint16_t width_ = 0;
    uint16_t height_ = 0;
    uint8_t flags_ = 0;
    uint8_t background_ = 0;
    uint8_t aspect_ = 0;
    int version_ = 1;
    TGIFGlobalColorMap colorMap_;
};

class TGIFTrailer : public TGIFItem {
public:
    using TGIFItem::TGIFItem;
    void SaveToStream(QIODevice& stream) override;
    // Warns "Invalid Image trailer" when the byte read is not ";".
    void LoadFromStream(QIODevice& stream) override;
};

} // namespace morvel::gifcodec
