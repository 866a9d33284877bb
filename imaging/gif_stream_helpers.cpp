/*
 * Byte-level GIF stream primitives over QIODevice. Short reads and writes become GIFException
 * through RaiseGIFError, except in ReadSubBlocks, which simply stops at the end of the stream.
 */
#include "imaging/gif_stream_helpers.h"

#include <algorithm>

namespace morvel::gifcodec {

namespace {
constexpr const char* kPrematureEnd = "Premature end of data";
constexpr const char* kWriteError = "Stream write error";
} // namespace

void RaiseGIFError(const std::string& message)
{
    throw GIFException(message);
}

int64_t ScanlineBytes(int64_t width, int bitsPerPixel, int alignment)
{
    // Rounds the row's bits up to a multiple of alignment, then converts them to bytes: width 10
    // at 4 bits with alignment 32 gives 40 bits, rounded to 64, which is 8 bytes.
    return ((width * bitsPerPixel + alignment - 1) & ~int64_t(alignment - 1)) / 8;
}

int ColorBits(int count)
{
    if (count == 0)
        return 0;
    int bits = 1;
    // Example: count 5 gives 3 bits and count 1 gives 1; the result never exceeds 31.
    while (bits < 31 && (int64_t(1) << bits) < count)
        ++bits;
    return bits;
}

void WriteByte(QIODevice& stream, uint8_t value)
{
    const char byte = char(value);
    if (stream.write(&byte, 1) != 1)
        RaiseGIFError(kWriteError);
}

uint8_t ReadByte(QIODevice& stream)
{
    char byte;
    if (stream.read(&byte, 1) != 1)
        RaiseGIFError(kPrematureEnd);
    return uint8_t(byte);
}

void ReadExact(QIODevice& stream, void* buffer, int64_t count)
{
    if (count <= 0)
        return;
    if (stream.read(static_cast<char*>(buffer), count) != count)
        RaiseGIFError(kPrematureEnd);
}

void WriteSubBlocks(QIODevice& stream, const QList<QByteArray>& strings)
{
    for (const QByteArray& text : strings) {
        for (qsizetype offset = 0; offset < text.size(); offset += 255) {
            // A 300-byte string becomes blocks of 255 and 45 bytes, each preceded by its length
            // byte.
            const qsizetype length = std::min<qsizetype>(255, text.size() - offset);
            WriteByte(stream, uint8_t(length));
            if (stream.write(text.constData() + offset, length) != length)
                RaiseGIFError(kWriteError);
        }
    }
    WriteByte(stream, 0);
}

void ReadSubBlocks(QIODevice& stream, QList<QByteArray>& strings)
{
    strings.clear();
    for (;;) {
        char length;
        if (stream.read(&length, 1) != 1 || length == 0)
            return;
        // The length byte is read as a char, so it is cast to uint8_t to handle lengths above 127.
        QByteArray block = stream.read(uint8_t(length));
        const bool complete = block.size() == uint8_t(length);
        if (const qsizetype nul = block.indexOf('\0'); nul >= 0)
            block.truncate(nul);
        strings.append(block);
        if (!complete)
            return; // the stream ended inside the block
    }
}

} // namespace morvel::gifcodec
