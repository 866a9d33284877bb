#pragma once
// Small helpers of the GIF codec unit shared by its reader, writer and colour
// reduction: the codec's exception, row sizes, colour-table bits and the
// byte and sub-block primitives over a Qt byte stream.

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <cstdint>
#include <string>

#include "imaging/graphic_errors.h"

namespace morvel::gifcodec {

// The GIF codec's error; the viewer engine has its own.
class GIFException : public EInvalidGraphic {
public:
    using EInvalidGraphic::EInvalidGraphic;
};

[[noreturn]] void RaiseGIFError(const std::string& message);

// Bytes of one row of Width pixels of BitsPerPixel, padded to Alignment bits
// (a power of two).
int64_t ScanlineBytes(int64_t width, int bitsPerPixel, int alignment);

// 0 for 0, else the smallest n >= 1 with 2^n >= count.
int ColorBits(int count);

// One byte; a stream that takes or gives nothing raises GIFException
// ("Stream write error" / "Premature end of data").
void WriteByte(QIODevice& stream, uint8_t value);
uint8_t ReadByte(QIODevice& stream);

// Exactly count bytes into buffer, else GIFException "Premature end of data".
void ReadExact(QIODevice& stream, void* buffer, int64_t count);

// Every string as data sub-blocks of at most 255 bytes (an empty string
// writes nothing), then one zero byte after all of them.
void WriteSubBlocks(QIODevice& stream, const QList<QByteArray>& strings);

// Clears strings, then adds one string per sub-block (cut at its first NUL)
// until a zero length byte or the end of the stream. A sub-block cut short by
// the end of the stream gives what was there and ends the list.
void ReadSubBlocks(QIODevice& stream, QList<QByteArray>& strings);

} // namespace morvel::gifcodec
