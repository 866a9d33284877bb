#pragma once
// Byte-level reading and writing of GIF streams over a QIODevice, beside the
// codec's shared helpers (ReadExact, WriteSubBlocks, ReadSubBlocks).

#include "imaging/gif_stream_helpers.h"

#include <QIODevice>
#include <cstdint>
#include <optional>

namespace morvel::gifcodec::gifio {

// The next byte, or -1 at the end of the stream.
int ReadByte(QIODevice& stream);
// Skips up to count bytes; answers how many were skipped.
qint64 Skip(QIODevice& stream, qint64 count);
// Moves relative to the current position.
void SeekBy(QIODevice& stream, qint64 delta);

// "Stream write error" when the stream takes fewer bytes.
void WriteBytes(QIODevice& stream, const void* data, qint64 count);
void WriteByte(QIODevice& stream, uint8_t value);

// a * b / c rounded half away from zero; nothing when c is 0 or the result
// does not fit 32 bits.
std::optional<int> TryMulDiv(int64_t a, int64_t b, int64_t c);
// The same with -1 for failure (the system's MulDiv).
inline int MulDiv(int64_t a, int64_t b, int64_t c)
{
    return TryMulDiv(a, b, c).value_or(-1);
}

inline uint16_t GetWord(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline void PutWord(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

} // namespace morvel::gifcodec::gifio
