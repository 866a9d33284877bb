/*
 * Byte-level helpers over a QIODevice: single-byte and bulk reads and writes, relative moves, and
 * a rounding multiply-divide.
 */
#include "imaging/gif/gif_io.h"

namespace morvel::gifcodec::gifio {

int ReadByte(QIODevice& stream)
{
    char c;
    if (!stream.getChar(&c))
        return -1;
    // Casting through uint8_t keeps byte 0xFF as 255, so only end of stream yields -1.
    return static_cast<uint8_t>(c);
}

qint64 Skip(QIODevice& stream, qint64 count)
{
    if (count <= 0)
        return 0;
    const qint64 skipped = stream.skip(count);
    return skipped < 0 ? 0 : skipped;
}

void SeekBy(QIODevice& stream, qint64 delta)
{
    stream.seek(stream.pos() + delta);
}

void WriteBytes(QIODevice& stream, const void* data, qint64 count)
{
    if (count <= 0)
        return;
    if (stream.write(static_cast<const char*>(data), count) != count)
        RaiseGIFError("Stream write error");
}

std::optional<int> TryMulDiv(int64_t a, int64_t b, int64_t c)
{
    if (c == 0)
        return std::nullopt;
    // The product of two 64-bit values fits in 128 bits, so it cannot overflow before the
    // division.
    const __int128 product = static_cast<__int128>(a) * b;
    const __int128 divisor = c < 0 ? -static_cast<__int128>(c) : c;
    const bool negative = (product < 0) != (c < 0);
    // Adding half the divisor to the magnitude rounds half away from zero: 5 * 1 / 2 gives (5 + 1)
    // / 2 = 3, and -5 * 1 / 2 gives -3.
    const __int128 magnitude = ((product < 0 ? -product : product) + divisor / 2) / divisor;
    const __int128 result = negative ? -magnitude : magnitude;
    if (result > INT32_MAX || result < INT32_MIN)
        return std::nullopt;
    return static_cast<int>(result);
}

void WriteByte(QIODevice& stream, uint8_t value)
{
    WriteBytes(stream, &value, 1);
}

} // namespace morvel::gifcodec::gifio
