/*
 * Decodes a frame's LZW image data into a caller-supplied pixel buffer. Decode reads the minimum
 * code size, then LZWState pulls variable-width codes from the data sub-blocks and expands each
 * into its string on a stack, first byte on top. PixelSink copies each string into rows, in order
 * or in the four interlace passes, until height rows are filled. Whichever way decoding stops, the
 * rest of the sub-blocks is skipped so the stream ends after the terminator.
 */
#include "imaging/gif/lzw_decoder.h"

#include "imaging/gif/gif_io.h"

#include <algorithm>
#include <memory>

namespace morvel::gifcodec {

namespace {

constexpr int kTableSize = 4096;
constexpr int kMaxMinCodeSize = 11; // 2^11 literals + clear + end fit the 4096 table
// A string of the table is at most 4096 long; anything longer is a cycle
// that a defective file built into the table.
constexpr int kStackLimit = kTableSize;
constexpr int kEnd = -1;

// Where decoded pixels go: rows in order, or the four interlace passes.
class PixelSink {
public:
    PixelSink(uint8_t* pixels, int width, int height, bool interlaced)
        : pixels_(pixels), width_(width), height_(height), interlaced_(interlaced)
    {
        // A frame with no width or height is complete at once and nothing is written.
        done_ = width <= 0 || height <= 0;
    }

    bool Done() const { return done_; }

    // Takes count values from the top of the stack downwards (the stack holds
    // strings reversed); answers how many were used.
    int TakeReversed(const uint8_t* stackTop, int count)
    {
        int used = 0;
        while (used < count && !done_) {
            // Strings may cross a row end: with width 10 and col_ 8, a 5-byte string puts 2 bytes
            // here and 3 in the next row.
            const int take = std::min(count - used, width_ - col_);
            uint8_t* out = pixels_ + static_cast<size_t>(row_) * width_ + col_;
            for (int i = 0; i < take; ++i)
                out[i] = *(stackTop - used - i);
            used += take;
            col_ += take;
            if (col_ == width_)
                NextRow();
        }
        return used;
    }

private:
    void NextRow()
    {
        col_ = 0;
        // rowsDone_ counts filled rows in every pass, so decoding ends after height rows even when
        // interlaced.
        if (++rowsDone_ >= height_) {
            done_ = true;
            return;
        }
        if (!interlaced_) {
            ++row_;
            return;
        }
        // clang-format off
        static constexpr int kStart[4] = {0, 4, 2, 1};
        static constexpr int kStep[4]  = {8, 8, 4, 2};
        // clang-format on
        row_ += kStep[pass_];
        // Passes starting past the frame are skipped. For height 10 the row order is 0, 8, 4, 2,
        // 6, 1, 3, 5, 7, 9; for height 3 it is 0, 2, 1.
        while (row_ >= height_ && pass_ < 3) {
            ++pass_;
            row_ = kStart[pass_];
        }
        if (row_ >= height_)
            done_ = true;
    }

    uint8_t* pixels_;
    int width_;
    int height_;
    bool interlaced_;
    int row_ = 0;
    int col_ = 0;
    int pass_ = 0;
    int rowsDone_ = 0;
    bool done_ = false;
};

class LZWState {
public:
    LZWState(QIODevice& stream, int minCodeSize, const TLZWDecoder::WarningHandler& warn)
        : stream_(stream), warn_(warn), minCodeSize_(minCodeSize), clear_(1 << minCodeSize), endCode_(clear_ + 1)
    {
        ResetTable();
    }

    // Decodes the next string onto the stack; answers its length, or kEnd.
    int NextString();
    const uint8_t* StackTop() const { return stack_ + sp_ - 1; }
    void Pop(int count) { sp_ -= count; }
    int StackSize() const { return sp_; }

    int ReadCode();
    void SkipRemainingBlocks();

private:
    void ResetTable();
    void Warn(GIFMessage message)
    {
        if (warn_)
            warn_(message);
    }

    QIODevice& stream_;
    const TLZWDecoder::WarningHandler& warn_;
    const int minCodeSize_;
    const int clear_;
    const int endCode_;
    int codeSize_ = 0;
    int nextFree_ = 0;
    int limit_ = 0;
    int first_ = 0;
    int old_ = 0;
    // A stream that does not begin with a clear code still has a defined
    // first code: the first code read acts as the one after a clear.
    bool haveOld_ = false;

    uint16_t prefix_[kTableSize];
    uint8_t suffix_[kTableSize];
    uint8_t stack_[kStackLimit + 4];
    int sp_ = 0;

    uint8_t block_[256];
    int blockPos_ = 0;
    int blockLen_ = 0;
    uint32_t bits_ = 0;
    int bitCount_ = 0;
    bool endOfData_ = false;
};

void LZWState::ResetTable()
{
    for (int i = 0; i < clear_; ++i) {
        prefix_[i] = 0;
        suffix_[i] = static_cast<uint8_t>(i);
    }
    std::fill(prefix_ + clear_, prefix_ + kTableSize, 0);
    std::fill(suffix_ + clear_, suffix_ + kTableSize, 0);
    codeSize_ = minCodeSize_ + 1;
    // limit_ is the table size at which codes widen: 512 while codes are 9 bits.
    limit_ = 2 * clear_;
    nextFree_ = clear_ + 2;
    sp_ = 0;
}

int LZWState::ReadCode()
{
    while (bitCount_ < codeSize_) {
        if (blockPos_ < blockLen_) {
            // Bits are taken least significant first: with 9-bit codes, bytes 0x2C and 0x01 give
            // code 0x12C (300). At most 19 bits are ever held, so 32 bits suffice.
            bits_ |= static_cast<uint32_t>(block_[blockPos_++]) << bitCount_;
            bitCount_ += 8;
            continue;
        }
        if (endOfData_) {
            // After the terminator an incomplete code ends decoding; the warning is given only
            // when no bits were left at all.
            if (bitCount_ == 0)
                Warn(GIFMessage::BitBufferUnderrun);
            return kEnd;
        }
        const int length = gifio::ReadByte(stream_);
        if (length < 0)
            return kEnd;
        // A zero-length block is the terminator; the loop turns back to the end-of-data case.
        if (length == 0) {
            endOfData_ = true;
            continue;
        }
        const qint64 got = stream_.read(reinterpret_cast<char*>(block_), length);
        blockPos_ = 0;
        blockLen_ = static_cast<int>(std::max<qint64>(got, 0));
        // A short block keeps what arrived and warns; decoding ends only when nothing arrived.
        if (got < length) {
            Warn(GIFMessage::PrematureEnd);
            if (blockLen_ == 0)
                return kEnd;
        }
    }
    const int code = static_cast<int>(bits_ & ((1u << codeSize_) - 1));
    bits_ >>= codeSize_;
    bitCount_ -= codeSize_;
    return code;
}

void LZWState::SkipRemainingBlocks()
{
    if (endOfData_)
        return;
    // Blocks are skipped by their length bytes until a zero-length block, the end of the stream or
    // a short skip.
    for (;;) {
        const int length = gifio::ReadByte(stream_);
        if (length <= 0 || gifio::Skip(stream_, length) < length)
            break;
    }
    endOfData_ = true;
}

int LZWState::NextString()
{
    int code = ReadCode();
    if (code == clear_) {
        ResetTable();
        // Repeated clear codes collapse into one; a clear followed by the end code or the end of
        // the stream ends decoding.
        do {
            code = ReadCode();
        } while (code == clear_);
        if (code == kEnd || code == endCode_)
            return kEnd;
        haveOld_ = false;
    }
    if (code == kEnd || code == endCode_)
        return kEnd;
    if (!haveOld_) {
        // The first code after a clear is emitted as a single byte and adds no table entry.
        first_ = old_ = code;
        haveOld_ = true;
        stack_[sp_++] = static_cast<uint8_t>(code);
        return 1;
    }
    const int incoming = code;
    const int base = sp_;
    if (code >= nextFree_) {
        // A code not yet in the table stands for the previous string followed by that string's
        // first byte; that byte is pushed first so it comes out last.
        stack_[sp_++] = static_cast<uint8_t>(first_);
        code = old_;
    }
    while (code >= clear_) {
        // A self-referring entry or a chain longer than the table cannot end, so it raises an
        // error.
        if (prefix_[code] == code || sp_ - base >= kStackLimit)
            RaiseGIFError(GIFMessage::CircularTableEntry);
        stack_[sp_++] = suffix_[code];
        code = prefix_[code];
    }
    first_ = code;
    stack_[sp_++] = static_cast<uint8_t>(first_);
    // Each string adds the previous code followed by this string's first byte. When nextFree_
    // reaches limit_, codes widen by one bit; once 4096 entries exist nothing more is added and
    // codes stay 12 bits until a clear.
    if (nextFree_ < kTableSize) {
        prefix_[nextFree_] = static_cast<uint16_t>(old_);
        suffix_[nextFree_] = static_cast<uint8_t>(first_);
        ++nextFree_;
        if (nextFree_ >= limit_ && limit_ < kTableSize) {
            limit_ *= 2;
            ++codeSize_;
        }
    }
    // The next entry is built from the code as read, not from the last link of its chain.
    old_ = incoming;
    return sp_ - base;
}

} // namespace

void TLZWDecoder::Decode(QIODevice& stream, uint8_t* pixels, int width, int height, bool interlaced,
                         const WarningHandler& warn)
{
    const int minCodeSize = gifio::ReadByte(stream);
    // A stream that ends before the code size byte leaves every pixel at its fill.
    if (minCodeSize < 0)
        return;
    if (minCodeSize > kMaxMinCodeSize)
        RaiseGIFError(GIFMessage::InvalidData);

    auto state = std::make_unique<LZWState>(stream, minCodeSize, warn);
    PixelSink sink(pixels, width, height, interlaced);
    while (!sink.Done()) {
        const int length = state->NextString();
        if (length == kEnd)
            break;
        const int used = sink.TakeReversed(state->StackTop(), length);
        // The whole string is popped even when the sink took fewer bytes, so the stack is empty
        // before the next string.
        state->Pop(length);
        (void)used;
    }
    if (sink.Done())
        state->ReadCode();
    // Whatever the codes said, the frame's data ends at its terminator: a
    // stream left inside the sub-blocks would lose every later block.
    state->SkipRemainingBlocks();
}

} // namespace morvel::gifcodec
