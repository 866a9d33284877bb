/*
 * Implements the encoder streams: the base stream's Read, Write and Seek each throw a
 * runtime_error carrying the invalid-operation message, while TGIFWriter gathers bytes after a
 * count byte and writes a sub-block whenever 255 bytes are held, and on Flush or destruction
 * whatever remains.
 */
#include "imaging/gif/gif_writer.h"

#include "imaging/gif/gif_errors.h"
#include "imaging/gif/gif_io.h"

#include <stdexcept>

namespace morvel::gifcodec {

namespace {

[[noreturn]] void InvalidOperation()
{
    throw std::runtime_error(GIFMessageText(GIFMessage::InvalidStreamOperation));
}

} // namespace

qint64 TGIFStream::Read(void*, qint64)
{
    InvalidOperation();
}

qint64 TGIFStream::Write(const void*, qint64)
{
    InvalidOperation();
}

qint64 TGIFStream::Seek(qint64)
{
    InvalidOperation();
}

TGIFWriter::~TGIFWriter()
{
    try {
        Flush();
    } catch (...) {
        // A failing target was already reported by the encoder's own flush.
    }
}

qint64 TGIFWriter::Write(const void* buffer, qint64 count)
{
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    for (qint64 i = 0; i < count; ++i)
        WriteByte(bytes[i]);
    return count;
}

void TGIFWriter::FlushBlock()
{
    // Example: 10 pending bytes go out as 11, the count 10 and then the data.
    block_[0] = static_cast<uint8_t>(count_);
    const int size = count_ + 1;
    count_ = 0;
    gifio::WriteBytes(target_, block_, size);
}

void TGIFWriter::Flush()
{
    // With nothing pending no block is written, since a zero-length sub-block would mark the end
    // of the data.
    if (count_ > 0)
        FlushBlock();
}

} // namespace morvel::gifcodec
