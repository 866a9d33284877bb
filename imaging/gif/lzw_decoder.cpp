#include "imaging/gif/lzw_decoder.h"

#include "imaging/gif/gif_io.h"

#include <algorithm>
#include <memory>

namespace morvel::gifcodec {

namespace {

constexpr int kTableSize = 4096;
constexpr int kMaxMinCodeSize = 11;  // 2^11 literals + clear + end fit the 4096 table
// A string of the table is at most 4096 long; anything longer is a cycle
// that a defective file built into the table.
constexpr int kStackLimit = kTableSize;
constexpr int kEnd = -1;

// Where decoded pixels go: rows in order, or the four interlace passes.
class PixelSink {
public:
    PixelSink(uint8_t* pixels, int width, int height, bool interlaced)
        : m_pixels(pixels), m_width(width), m_height(height), m_interlaced(interlaced)
    {
        m_done = width <= 0 || height <= 0;
    }

    bool Done() const { return m_done; }

    // Takes count values from the top of the stack downwards (the stack holds
    // strings reversed); answers how many were used.
    int TakeReversed(const uint8_t* stackTop, int count)
    {
        int used = 0;
        while (used < count && !m_done) {
            const int take = std::min(count - used, m_width - m_col);
            uint8_t* out = m_pixels + static_cast<size_t>(m_row) * m_width + m_col;
            for (int i = 0; i < take; ++i)
                out[i] = *(stackTop - used - i);
            used += take;
            m_col += take;
            if (m_col == m_width)
                NextRow();
        }
        return used;
    }

private:
    void NextRow()
    {
        m_col = 0;
        if (++m_rowsDone >= m_height) {
            m_done = true;
            return;
        }
        if (!m_interlaced) {
            ++m_row;
            return;
        }
        // clang-format off
        static constexpr int kStart[4] = {0, 4, 2, 1};
        static constexpr int kStep[4]  = {8, 8, 4, 2};
        // clang-format on
        m_row += kStep[m_pass];
        while (m_row >= m_height && m_pass < 3) {
            ++m_pass;
            m_row = kStart[m_pass];
        }
        if (m_row >= m_height)
            m_done = true;
    }

    uint8_t* m_pixels;
    int m_width;
    int m_height;
    bool m_interlaced;
    int m_row = 0;
    int m_col = 0;
    int m_pass = 0;
    int m_rowsDone = 0;
    bool m_done = false;
};

class LZWState {
public:
    LZWState(QIODevice& stream, int minCodeSize, const TLZWDecoder::WarningHandler& warn)
        : m_stream(stream), m_warn(warn), m_minCodeSize(minCodeSize), m_clear(1 << minCodeSize), m_endCode(m_clear + 1)
    {
        ResetTable();
    }

    // Decodes the next string onto the stack; answers its length, or kEnd.
    int NextString();
    const uint8_t* StackTop() const { return m_stack + m_sp - 1; }
    void Pop(int count) { m_sp -= count; }
    int StackSize() const { return m_sp; }

    int ReadCode();
    void SkipRemainingBlocks();

private:
    void ResetTable();
    void Warn(GIFMessage message)
    {
        if (m_warn)
            m_warn(message);
    }

    QIODevice& m_stream;
    const TLZWDecoder::WarningHandler& m_warn;
    const int m_minCodeSize;
    const int m_clear;
    const int m_endCode;
    int m_codeSize = 0;
    int m_nextFree = 0;
    int m_limit = 0;
    int m_first = 0;
    int m_old = 0;
    // A stream that does not begin with a clear code still has a defined
    // first code: the first code read acts as the one after a clear.
    bool m_haveOld = false;

    uint16_t m_prefix[kTableSize];
    uint8_t m_suffix[kTableSize];
    uint8_t m_stack[kStackLimit + 4];
    int m_sp = 0;

    uint8_t m_block[256];
    int m_blockPos = 0;
    int m_blockLen = 0;
    uint32_t m_bits = 0;
    int m_bitCount = 0;
    bool m_endOfData = false;
};

void LZWState::ResetTable()
{
    for (int i = 0; i < m_clear; ++i) {
        m_prefix[i] = 0;
        m_suffix[i] = static_cast<uint8_t>(i);
    }
    std::fill(m_prefix + m_clear, m_prefix + kTableSize, 0);
    std::fill(m_suffix + m_clear, m_suffix + kTableSize, 0);
    m_codeSize = m_minCodeSize + 1;
    m_limit = 2 * m_clear;
    m_nextFree = m_clear + 2;
    m_sp = 0;
}

int LZWState::ReadCode()
{
    while (m_bitCount < m_codeSize) {
        if (m_blockPos < m_blockLen) {
            m_bits |= static_cast<uint32_t>(m_block[m_blockPos++]) << m_bitCount;
            m_bitCount += 8;
            continue;
        }
        if (m_endOfData) {
            if (m_bitCount == 0)
                Warn(GIFMessage::BitBufferUnderrun);
            return kEnd;
        }
        const int length = gifio::ReadByte(m_stream);
        if (length < 0)
            return kEnd;
        if (length == 0) {
            m_endOfData = true;
            continue;
        }
        const qint64 got = m_stream.read(reinterpret_cast<char*>(m_block), length);
        m_blockPos = 0;
        m_blockLen = static_cast<int>(std::max<qint64>(got, 0));
        if (got < length) {
            Warn(GIFMessage::PrematureEnd);
            if (m_blockLen == 0)
                return kEnd;
        }
    }
    const int code = static_cast<int>(m_bits & ((1u << m_codeSize) - 1));
    m_bits >>= m_codeSize;
    m_bitCount -= m_codeSize;
    return code;
}

void LZWState::SkipRemainingBlocks()
{
    if (m_endOfData)
        return;
    for (;;) {
        const int length = gifio::ReadByte(m_stream);
        if (length <= 0 || gifio::Skip(m_stream, length) < length)
            break;
    }
    m_endOfData = true;
}

int LZWState::NextString()
{
    int code = ReadCode();
    if (code == m_clear) {
        ResetTable();
        do {
            code = ReadCode();
        } while (code == m_clear);
        if (code == kEnd || code == m_endCode)
            return kEnd;
        m_haveOld = false;
    }
    if (code == kEnd || code == m_endCode)
        return kEnd;
    if (!m_haveOld) {
        m_first = m_old = code;
        m_haveOld = true;
        m_stack[m_sp++] = static_cast<uint8_t>(code);
        return 1;
    }
    const int incoming = code;
    const int base = m_sp;
    if (code >= m_nextFree) {
        m_stack[m_sp++] = static_cast<uint8_t>(m_first);
        code = m_old;
    }
    while (code >= m_clear) {
        if (m_prefix[code] == code || m_sp - base >= kStackLimit)
            RaiseGIFError(GIFMessage::CircularTableEntry);
        m_stack[m_sp++] = m_suffix[code];
        code = m_prefix[code];
    }
    m_first = code;
    m_stack[m_sp++] = static_cast<uint8_t>(m_first);
    if (m_nextFree < kTableSize) {
        m_prefix[m_nextFree] = static_cast<uint16_t>(m_old);
        m_suffix[m_nextFree] = static_cast<uint8_t>(m_first);
        ++m_nextFree;
        if (m_nextFree >= m_limit && m_limit < kTableSize) {
            m_limit *= 2;
            ++m_codeSize;
        }
    }
    m_old = incoming;
    return m_sp - base;
}

}  // namespace

void TLZWDecoder::Decode(QIODevice& stream, uint8_t* pixels, int width, int height, bool interlaced,
                         const WarningHandler& warn)
{
    const int minCodeSize = gifio::ReadByte(stream);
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
        state->Pop(length);
        (void)used;
    }
    if (sink.Done())
        state->ReadCode();
    // Whatever the codes said, the frame's data ends at its terminator: a
    // stream left inside the sub-blocks would lose every later block.
    state->SkipRemainingBlocks();
}

}  // namespace morvel::gifcodec
