#pragma once
// Why bytes that hold a picture show none: the picture claims more pixels
// than a picture may have, or more than memory holds. Said with the size the
// file claims, so that a user knows it is the photo, not the file, that is
// too big.

#include "crypto/secure_buffer.h"

#include <QSize>
#include <QString>

namespace morvel {

struct TPictureRefusal {
    enum TKind { None, PastLimit, PastMemory };
    TKind kind = None;
    long long width = 0;
    long long height = 0;
};

// The size the header of the picture in Bytes claims to the reader for
// Extension, read before any pixel; invalid when it claims none.
QSize ClaimedPictureSize(const SecureBuffer& bytes, const QString& extension);

// The refusal a picture that did not decode earns, by the size its header
// claims to the reader for Extension; None when it claims none, or a size
// that fits both the limit and memory (the file is damaged or no picture).
TPictureRefusal RefusalByClaimedSize(const SecureBuffer& bytes, const QString& extension);

// A picture of Width x Height that was decoded but cannot be made ready for
// showing.
TPictureRefusal MemoryRefusal(long long width, long long height);

// "NAME is W × H pixels, more than the 268 megapixels a picture may have",
// or that memory cannot hold it. Name: the file's name, without a folder.
QString PictureRefusalText(const QString& name, const TPictureRefusal& refusal);

} // namespace morvel
