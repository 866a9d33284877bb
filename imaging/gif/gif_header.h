#pragma once
// Signature, logical screen descriptor and global colour table; the trailer.

#include "imaging/gif/gif_color_map.h"
#include "imaging/gif/gif_item.h"

#include <cstdint>

namespace morvel::gifcodec {

class TGIFHeader : public TGIFItem {
public:
    explicit TGIFHeader(TGIFPicture* image);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    void SetWidth(int width) { m_width = static_cast<uint16_t>(width); }
    void SetHeight(int height) { m_height = static_cast<uint16_t>(height); }
    uint8_t Flags() const { return m_flags; }
    void SetFlags(uint8_t flags) { m_flags = flags; }
    int BackgroundColorIndex() const { return m_background; }
    void SetBackgroundColorIndex(int index) { m_background = static_cast<uint8_t>(index); }
    int AspectRatio() const { return m_aspect; }
    void SetAspectRatio(int aspect) { m_aspect = static_cast<uint8_t>(aspect); }
    TGIFGlobalColorMap& ColorMap() { return m_colorMap; }
    const TGIFGlobalColorMap& ColorMap() const { return m_colorMap; }

    void Clear();
    // Rebuilds the flags byte from the tables of the image.
    void Prepare();

    void LoadFromStream(QIODevice& stream) override;
    // Writes signature and version (1 = "87a", 2 = "89a"), the descriptor
    // and the padded global table.
    void SaveToStream(QIODevice& stream) override;
    void SetVersion(int version) { m_version = version; }

private:
    uint16_t m_width = 0;
    uint16_t m_height = 0;
    uint8_t m_flags = 0;
    uint8_t m_background = 0;
    uint8_t m_aspect = 0;
    int m_version = 1;
    TGIFGlobalColorMap m_colorMap;
};

class TGIFTrailer : public TGIFItem {
public:
    using TGIFItem::TGIFItem;
    void SaveToStream(QIODevice& stream) override;
    // Warns "Invalid Image trailer" when the byte read is not ";".
    void LoadFromStream(QIODevice& stream) override;
};

}  // namespace morvel::gifcodec
