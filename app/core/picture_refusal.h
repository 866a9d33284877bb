#pragma once
// Why bytes that hold a picture show none: the picture claims more pixels
// than a picture may have, pixels wider than its reader may make, more than
// reading a picture may take with what its decoder holds (an animation: with
// the pictures of its screen's size it is drawn through), or more than
// memory holds; a JPEG holds more scans than a reader takes; or no thread
// could be started to read it. Said with the size
// the file claims, so that a user knows it is the photo, not the file, that
// is too big.

#include "crypto/secure_buffer.h"

#include <QSize>
#include <QString>

namespace morvel {

namespace gifcodec {
class TGIFPicture;
}

struct TPictureRefusal {
    enum TKind { None, PastLimit, PastReader, PastReading, PastMemory, PastScans, NoThread };
    TKind kind = None;
    long long width = 0;
    long long height = 0;
    long long bytes = 0;        // what the reader or the reading would take
    int bitsPerPixel = 0;       // as the reader makes them
    long long decoderBytes = 0; // of Bytes, what the decoder holds
    int frames = 0;             // of an animation past the reading bound
    int scans = 0;              // for PastScans
    QString reason;             // the system's, for NoThread
};

// The size the header of the picture in Bytes claims to the reader for
// Extension, read before any pixel; invalid when it claims none.
QSize ClaimedPictureSize(const SecureBuffer& bytes, const QString& extension);

// What reading the picture in Bytes takes at its peak, by the size its
// header claims to the reader for Extension (its decoder's memory
// included); 0 when it claims none.
long long ClaimedReadingBytes(const SecureBuffer& bytes, const QString& extension);

// The refusal a picture that did not decode earns, by the size its header
// claims to the reader for Extension; None when it claims none, or a size
// that fits both the limit and memory (the file is damaged or no picture).
TPictureRefusal RefusalByClaimedSize(const SecureBuffer& bytes, const QString& extension);

// The refusal the decoded GIF earns before a picture of its logical screen's
// size is made: its screen past the pixel limit, or more than reading a
// picture may take with its frames' pixels, the first frame drawn and
// ScreensBeside more pictures of the screen's size (an animation's) beside
// the one shown; or more than memory holds. None when it fits.
TPictureRefusal GifRefusal(gifcodec::TGIFPicture& gif, int screensBeside);

// A picture of Width x Height that was decoded but cannot be made ready for
// showing.
TPictureRefusal MemoryRefusal(long long width, long long height);

// "NAME is W × H pixels, more than the 268 megapixels a picture may have",
// or which other bound it passes, or that no thread could read it. Name: the
// file's name, without a folder.
QString PictureRefusalText(const QString& name, const TPictureRefusal& refusal);

} // namespace morvel
