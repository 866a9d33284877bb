/*
 * Hands a caller's memory block to a QIODevice reader in pieces, with reads failing once Cancel
 * was called.
 */
#include "app/core/cancellable_stream.h"

#include <algorithm>
#include <cstring>

namespace morvel {

TCancellableStream::TCancellableStream(const char* data, qint64 size, qint64 maxPiece)
    : data_(data), size_(size), maxPiece_(maxPiece)
{
    // Unbuffered: the device keeps no copy of the bytes it passes on.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 TCancellableStream::readData(char* data, qint64 maxSize)
{
    if (cancelled_)
        return -1;
    // QIODevice moves pos() on by what each read returns, so size_ - pos() is what is left; at the
    // end count is 0.
    qint64 count = std::min(maxSize, size_ - pos());
    if (maxPiece_ > 0)
        count = std::min(count, maxPiece_);
    if (count <= 0)
        return 0;
    std::memcpy(data, data_ + pos(), static_cast<std::size_t>(count));
    return count;
}

qint64 TCancellableStream::writeData(const char*, qint64)
{
    return -1;
}

} // namespace morvel
