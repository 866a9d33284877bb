#include "imaging/gif/gif_encoder.h"

#include "imaging/gif/gif_errors.h"
#include "imaging/gif/gif_io.h"
#include "imaging/gif/lzw_encoder.h"
#include "imaging/gif/rle_encoder.h"

namespace morvel::gifcodec {

namespace {

// clang-format off
constexpr int kPassStart[4] = {0, 4, 2, 1};
constexpr int kPassStep[4]  = {8, 8, 4, 2};
// clang-format on

}  // namespace

void TGIFEncoder::EncodePixels(QIODevice& stream, int bits, int colorCount, const uint8_t* pixels, bool interlace,
                               int height, int width)
{
    m_bitsPerPixel = std::max(bits, 2);
    gifio::WriteByte(stream, static_cast<uint8_t>(m_bitsPerPixel));
    m_initialCodeSize = m_bitsPerPixel + 1;
    m_codeSize = m_initialCodeSize;
    m_highestCode = (1 << m_codeSize) - 1;
    m_clearCode = 1 << m_bitsPerPixel;
    m_endCode = m_clearCode + 1;
    m_baseCode = m_clearCode + 2;
    m_bitBucket = 0;
    m_bitCount = 0;
    m_clearFlag = false;

    m_pixels = pixels;
    m_current = pixels;
    m_colorCount = colorCount;
    m_width = width;
    m_height = height;
    m_interlace = interlace;
    m_row = 0;
    m_pass = 0;
    m_rowLeft = width;
    m_pixelsLeft = (pixels && width > 0 && height > 0) ? int64_t(width) * height : 0;

    TGIFWriter writer(stream);
    m_writer = &writer;
    if (m_pixelsLeft > 0)
        ScanPixels();
    EmitCode(m_endCode);
    writer.Flush();
    m_writer = nullptr;
    gifio::WriteByte(stream, 0);
}

void TGIFEncoder::EmitCode(int code)
{
    m_bitBucket |= static_cast<uint32_t>(code) << m_bitCount;
    m_bitCount += m_codeSize;
    while (m_bitCount >= 8) {
        m_writer->WriteByte(static_cast<uint8_t>(m_bitBucket));
        m_bitBucket >>= 8;
        m_bitCount -= 8;
    }
    if (code == m_endCode && m_bitCount > 0) {
        m_writer->WriteByte(static_cast<uint8_t>(m_bitBucket));
        m_bitBucket = 0;
        m_bitCount = 0;
    }
}

void TGIFEncoder::ClearTable()
{
    m_clearFlag = true;
    EmitCode(m_clearCode);
}

int TGIFEncoder::NextPixel()
{
    const int pixel = *m_current++;
    --m_pixelsLeft;
    if (--m_rowLeft == 0)
        NextRow();
    if (pixel >= m_colorCount)
        RaiseGIFError(GIFMessage::ColorNotInTable);
    return pixel;
}

void TGIFEncoder::NextRow()
{
    m_rowLeft = m_width;
    if (!m_interlace) {
        ++m_row;
    } else {
        m_row += kPassStep[m_pass];
        while (m_row >= m_height && m_pass < 3) {
            ++m_pass;
            m_row = kPassStart[m_pass];
        }
    }
    if (m_row < m_height)
        m_current = m_pixels + static_cast<size_t>(m_row) * m_width;
    else
        m_pixelsLeft = 0;
}

std::unique_ptr<TGIFEncoder> MakeGIFEncoder(int encoderKind)
{
    if (encoderKind == 1)
        return std::make_unique<TRLEEncoder>();
    return std::make_unique<TLZWEncoder>();
}

}  // namespace morvel::gifcodec
