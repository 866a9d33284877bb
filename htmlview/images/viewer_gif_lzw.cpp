/*
 * Decodes the LZW data of one GIF frame. BitReader hands out variable-width codes, least
 * significant bit first. TGifLzwDecoder keeps the code table as parallel prefix, suffix,
 * first-byte and length arrays, and expands each code backwards through stack_. The expanded
 * indices go to TGifPixelPlacer, which turns pixel order into buffer positions, row by row or
 * across interlace passes, and drops pixels outside the clip. DecodeGifLzw joins the three for one
 * frame.
 */
#include "htmlview/images/viewer_gif_lzw.h"

#include "htmlview/images/viewer_gif_error.h"
#include "htmlview/images/viewer_gif_parser.h"

#include <memory>

namespace morvel::htmlview {

namespace {

// clang-format off
constexpr int PassStart[4] = {0, 4, 2, 1};
// Rows skipped per interlace pass, paired by index with PassStart.
constexpr int PassStep[4]  = {8, 8, 4, 2};
// clang-format on

// LSB-first codes over the data; past its end zero bits are supplied.
class BitReader {
public:
    // bits_ is the number of real bits; pos_ counts consumed bits, including zero bits supplied
    // past the end.
    BitReader(const uint8_t* data, size_t size) : data_(data), size_(size), bits_(uint64_t(size) * 8) {}

    bool Exhausted() const { return pos_ >= bits_; }
    // The last code read needed bits past the end of the data.
    bool RanShort() const { return pos_ > bits_; }

    int Read(int width)
    {
        while (count_ < width) {
            // next_ keeps counting past the data, so reads beyond the end keep yielding zero
            // bytes.
            const uint32_t byte = next_ < size_ ? data_[next_] : 0;
            ++next_;
            // count_ stays below width (at most 12) before each byte is added, so the accumulator
            // holds at most 19 bits and fits in 32.
            accumulator_ |= byte << count_;
            count_ += 8;
        }
        // Takes the low width bits: for width 3 the mask is 7.
        const int code = int(accumulator_ & ((1u << width) - 1));
        accumulator_ >>= width;
        count_ -= width;
        // Counts even the supplied zero bits, so RanShort shows that the code was partly made up.
        pos_ += uint64_t(width);
        return code;
    }

private:
    const uint8_t* data_;
    size_t size_;
    uint64_t bits_;
    uint64_t pos_ = 0;
    size_t next_ = 0;
    uint32_t accumulator_ = 0;
    int count_ = 0;
};

} // namespace

TGifPixelPlacer::TGifPixelPlacer(int width, int height, bool interlaced, int clipWidth, int clipHeight, uint8_t* pixels)
    : width_(width), height_(height), interlaced_(interlaced), clipWidth_(clipWidth), clipHeight_(clipHeight),
      pixels_(pixels)
{
    // A frame without rows or columns can take nothing (and has no row to
    // step to, which would never end).
    finished_ = width <= 0 || height <= 0;
}

void TGifPixelPlacer::Put(uint8_t index)
{
    if (finished_)
        return;
    // Clipped pixels still advance the position, so the rest of the frame stays aligned.
    if (x_ < clipWidth_ && y_ < clipHeight_)
        pixels_[size_t(y_) * size_t(clipWidth_) + size_t(x_)] = index;
    // Rows wrap at the full frame width, not the clipped width.
    if (++x_ >= width_) {
        x_ = 0;
        NextRow();
    }
}

void TGifPixelPlacer::NextRow()
{
    if (!interlaced_) {
        if (++y_ >= height_)
            finished_ = true;
        return;
    }
    // For height 10, the rows run 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9, and then come back
    // to 0.
    y_ += PassStep[pass_];
    // Passes without rows are skipped; pass 0 always has row 0, so this
    // ends within one round.
    while (y_ >= height_) {
        pass_ = (pass_ + 1) % 4;
        y_ = PassStart[pass_];
    }
}

void TGifLzwDecoder::OutputString(int code, TGifPixelPlacer& placer)
{
    if (placer.Finished())
        return;
    // The prefix chain yields the string's bytes last to first, so they are stored backwards in
    // stack_ and then emitted in order.
    const int length = length_[size_t(code)];
    int current = code;
    for (int i = length - 1; i >= 0; --i) {
        stack_[size_t(i)] = suffix_[size_t(current)];
        current = prefix_[size_t(current)];
    }
    for (int i = 0; i < length; ++i)
        placer.Put(stack_[size_t(i)]);
}

void TGifLzwDecoder::Decode(const uint8_t* data, size_t size, int minCodeSize, TGifPixelPlacer& placer)
{
    // Values outside 2..11 are rejected before they size the table.
    if (minCodeSize < 2 || minCodeSize > 11)
        RaiseGifError(TGifError::InvalidLzwCodeSize);
    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;
    // Each code below the clear code stands for itself: a one-byte string.
    for (int root = 0; root < clearCode; ++root) {
        prefix_[size_t(root)] = 0;
        suffix_[size_t(root)] = uint8_t(root);
        first_[size_t(root)] = uint8_t(root);
        length_[size_t(root)] = 1;
    }

    BitReader in(data, size);
    int width = minCodeSize + 1;
    int nextFree = endCode + 1;
    int limit = 1 << width;
    bool tableSet = false;
    int oldCode = 0;

    // A new entry is the prefix's string plus one byte. Once 4096 entries exist, the table stops
    // growing. For minimum size 2, clear is 4, end is 5, and codes start at 3 bits; they grow to 4
    // bits when nextFree reaches 8.
    const auto addEntry = [&](int prefix, uint8_t suffix) {
        if (nextFree >= MaxCodes)
            return;
        prefix_[size_t(nextFree)] = uint16_t(prefix);
        suffix_[size_t(nextFree)] = suffix;
        first_[size_t(nextFree)] = first_[size_t(prefix)];
        length_[size_t(nextFree)] = uint16_t(length_[size_t(prefix)] + 1);
        ++nextFree;
        // Width stops at 12, where the limit of 4096 matches the table size.
        if (nextFree >= limit && width < 12) {
            limit <<= 1;
            ++width;
        }
    };

    // Every pass of the loop consumes at least three bits, so it ends with
    // the data.
    while (!in.Exhausted()) {
        int code = in.Read(width);
        // A clear code resets width and table; tableSet records that one has been seen, which
        // every other code requires.
        if (code == clearCode) {
            width = minCodeSize + 1;
            nextFree = endCode + 1;
            limit = 1 << width;
            tableSet = true;
            do {
                // Data ending within a run of clear codes ends decoding quietly.
                if (in.RanShort() || in.Exhausted())
                    return;
                code = in.Read(width);
            } while (code == clearCode);
            if (code == endCode)
                RaiseGifError(TGifError::InvalidLzwData);
            // A first code past the fresh table is taken as code 0.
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
            // A known code adds the previous string plus this string's first byte.
            addEntry(oldCode, first_[size_t(code)]);
            oldCode = code;
        } else if (code == nextFree) {
            // A code one past the table is the previous string plus its own first byte: after "ab"
            // it stands for "aba". The entry must exist before it is output.
            addEntry(oldCode, first_[size_t(oldCode)]);
            OutputString(code, placer);
            oldCode = code;
        } else {
            RaiseGifError(TGifError::InvalidLzwData);
        }
        // Stops once a code needed bits past the end of the data.
        if (in.RanShort())
            return;
    }
}

void DecodeGifLzw(const std::vector<uint8_t>& data, int minCodeSize, const TGifImageDescriptor& image,
                  std::vector<uint8_t>& pixels)
{
    // The placer writes straight into pixels, so the buffer must already hold ClipWidth *
    // ClipHeight bytes.
    TGifPixelPlacer placer(image.Width, image.Height, image.Interlaced, image.ClipWidth, image.ClipHeight,
                           pixels.data());
    // The decoder's tables, about 28 KB, live on the heap.
    auto decoder = std::make_unique<TGifLzwDecoder>();
    decoder->Decode(data.data(), data.size(), minCodeSize, placer);
}

} // namespace morvel::htmlview
