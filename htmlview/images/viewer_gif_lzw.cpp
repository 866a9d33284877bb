#include "htmlview/images/viewer_gif_lzw.h"

#include "htmlview/images/viewer_gif_error.h"
#include "htmlview/images/viewer_gif_parser.h"

#include <memory>

namespace morvel::htmlview {

namespace {

// clang-format off
constexpr int PassStart[4] = {0, 4, 2, 1};
constexpr int PassStep[4]  = {8, 8, 4, 2};
// clang-format on

// LSB-first codes over the data; past its end zero bits are supplied.
class BitReader {
public:
    BitReader(const uint8_t* data, size_t size) : FData(data), FSize(size), FBits(uint64_t(size) * 8) {}

    bool Exhausted() const { return FPos >= FBits; }
    // The last code read needed bits past the end of the data.
    bool RanShort() const { return FPos > FBits; }

    int Read(int width)
    {
        while (FCount < width) {
            const uint32_t byte = FNext < FSize ? FData[FNext] : 0;
            ++FNext;
            FAccumulator |= byte << FCount;
            FCount += 8;
        }
        const int code = int(FAccumulator & ((1u << width) - 1));
        FAccumulator >>= width;
        FCount -= width;
        FPos += uint64_t(width);
        return code;
    }

private:
    const uint8_t* FData;
    size_t FSize;
    uint64_t FBits;
    uint64_t FPos = 0;
    size_t FNext = 0;
    uint32_t FAccumulator = 0;
    int FCount = 0;
};

} // namespace

TGifPixelPlacer::TGifPixelPlacer(int width, int height, bool interlaced, int clipWidth, int clipHeight,
    uint8_t* pixels)
    : FWidth(width)
    , FHeight(height)
    , FInterlaced(interlaced)
    , FClipWidth(clipWidth)
    , FClipHeight(clipHeight)
    , FPixels(pixels)
{
    // A frame without rows or columns can take nothing (and has no row to
    // step to, which would never end).
    FFinished = width <= 0 || height <= 0;
}

void TGifPixelPlacer::Put(uint8_t index)
{
    if (FFinished)
        return;
    if (FX < FClipWidth && FY < FClipHeight)
        FPixels[size_t(FY) * size_t(FClipWidth) + size_t(FX)] = index;
    if (++FX >= FWidth) {
        FX = 0;
        NextRow();
    }
}

void TGifPixelPlacer::NextRow()
{
    if (!FInterlaced) {
        if (++FY >= FHeight)
            FFinished = true;
        return;
    }
    FY += PassStep[FPass];
    // Passes without rows are skipped; pass 0 always has row 0, so this
    // ends within one round.
    while (FY >= FHeight) {
        FPass = (FPass + 1) % 4;
        FY = PassStart[FPass];
    }
}

void TGifLzwDecoder::OutputString(int code, TGifPixelPlacer& placer)
{
    if (placer.Finished())
        return;
    const int length = FLength[size_t(code)];
    int current = code;
    for (int i = length - 1; i >= 0; --i) {
        FStack[size_t(i)] = FSuffix[size_t(current)];
        current = FPrefix[size_t(current)];
    }
    for (int i = 0; i < length; ++i)
        placer.Put(FStack[size_t(i)]);
}

void TGifLzwDecoder::Decode(const uint8_t* data, size_t size, int minCodeSize, TGifPixelPlacer& placer)
{
    if (minCodeSize < 2 || minCodeSize > 11)
        RaiseGifError(TGifError::InvalidLzwCodeSize);
    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;
    for (int root = 0; root < clearCode; ++root) {
        FPrefix[size_t(root)] = 0;
        FSuffix[size_t(root)] = uint8_t(root);
        FFirst[size_t(root)] = uint8_t(root);
        FLength[size_t(root)] = 1;
    }

    BitReader in(data, size);
    int width = minCodeSize + 1;
    int nextFree = endCode + 1;
    int limit = 1 << width;
    bool tableSet = false;
    int oldCode = 0;

    const auto addEntry = [&](int prefix, uint8_t suffix) {
        if (nextFree >= MaxCodes)
            return;
        FPrefix[size_t(nextFree)] = uint16_t(prefix);
        FSuffix[size_t(nextFree)] = suffix;
        FFirst[size_t(nextFree)] = FFirst[size_t(prefix)];
        FLength[size_t(nextFree)] = uint16_t(FLength[size_t(prefix)] + 1);
        ++nextFree;
        if (nextFree >= limit && width < 12) {
            limit <<= 1;
            ++width;
        }
    };

    // Every pass of the loop consumes at least three bits, so it ends with
    // the data.
    while (!in.Exhausted()) {
        int code = in.Read(width);
        if (code == clearCode) {
            width = minCodeSize + 1;
            nextFree = endCode + 1;
            limit = 1 << width;
            tableSet = true;
            do {
                if (in.RanShort() || in.Exhausted())
                    return;
                code = in.Read(width);
            } while (code == clearCode);
            if (code == endCode)
                RaiseGifError(TGifError::InvalidLzwData);
            if (code >= nextFree)
                code = 0;
            OutputString(code, placer);
            oldCode = code;
        } else if (code == endCode) {
            return;
        } else if (!tableSet) {
            RaiseGifError(TGifError::InvalidLzwData);
        } else if (code < nextFree) {
            OutputString(code, placer);
            addEntry(oldCode, FFirst[size_t(code)]);
            oldCode = code;
        } else if (code == nextFree) {
            addEntry(oldCode, FFirst[size_t(oldCode)]);
            OutputString(code, placer);
            oldCode = code;
        } else {
            RaiseGifError(TGifError::InvalidLzwData);
        }
        if (in.RanShort())
            return;
    }
}

void DecodeGifLzw(const std::vector<uint8_t>& data, int minCodeSize, const TGifImageDescriptor& image,
    std::vector<uint8_t>& pixels)
{
    TGifPixelPlacer placer(image.Width, image.Height, image.Interlaced, image.ClipWidth, image.ClipHeight,
        pixels.data());
    auto decoder = std::make_unique<TGifLzwDecoder>();
    decoder->Decode(data.data(), data.size(), minCodeSize, placer);
}

} // namespace morvel::htmlview
