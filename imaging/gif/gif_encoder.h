#pragma once
// Base of the frame encoders: pixel order, code packing and framing.

#include "imaging/gif/gif_writer.h"

#include <QIODevice>
#include <cstdint>
#include <memory>

namespace morvel::gifcodec {

class TGIFEncoder {
public:
    virtual ~TGIFEncoder() = default;

    // Writes the minimum code size byte, the codes in sub-blocks and the
    // terminator. Every pixel must be below colorCount.
    void EncodePixels(QIODevice& stream, int bits, int colorCount, const uint8_t* pixels, bool interlace, int height,
                      int width);

protected:
    virtual void EmitCode(int code);
    virtual void ClearTable();
    virtual void ScanPixels() = 0;

    bool PixelsLeft() const { return m_pixelsLeft > 0; }
    // The next pixel in file order; "Color not in color table" when it is
    // not below the colour count.
    int NextPixel();

    int m_bitsPerPixel = 0;
    int m_initialCodeSize = 0;
    int m_codeSize = 0;
    int m_clearCode = 0;
    int m_endCode = 0;
    int m_baseCode = 0;
    int m_highestCode = 0;
    bool m_clearFlag = false;

private:
    void NextRow();

    TGIFWriter* m_writer = nullptr;
    uint32_t m_bitBucket = 0;
    int m_bitCount = 0;

    const uint8_t* m_pixels = nullptr;
    const uint8_t* m_current = nullptr;
    int m_colorCount = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_interlace = false;
    int64_t m_pixelsLeft = 0;
    int m_rowLeft = 0;
    int m_row = 0;
    int m_pass = 0;
};

// EncoderKind 1 chooses the run-length encoder, anything else LZW.
std::unique_ptr<TGIFEncoder> MakeGIFEncoder(int encoderKind);

}  // namespace morvel::gifcodec
