/*
 * Reads and writes the start and end of a GIF stream. The start is the six-byte signature, the
 * seven-byte logical screen descriptor and the global colour table that the descriptor's flags
 * announce; the end is the one-byte trailer. Prepare derives the flags byte from the global table
 * and the owning picture, and SaveToStream calls it first so the written flags match the table
 * that follows.
 */
#include "imaging/gif/gif_header.h"

#include "imaging/gif/gif_io.h"
#include "imaging/gif/gif_picture.h"

#include <cstring>

namespace morvel::gifcodec {

namespace {

bool IsGIFSignature(const char* bytes)
{
    // Compares only the first three bytes, ignoring case, so the version that follows them is not
    // checked.
    return QByteArray(bytes, 3).toUpper() == "GIF";
}

} // namespace

TGIFHeader::TGIFHeader(TGIFPicture* image) : TGIFItem(image), colorMap_(this)
{}

void TGIFHeader::Clear()
{
    width_ = 0;
    height_ = 0;
    background_ = 0;
    aspect_ = 0;
    colorMap_.Clear();
    Prepare();
}

void TGIFHeader::Prepare()
{
    int flags = 0;
    const int globalBits = colorMap_.IndexBits();
    if (colorMap_.Count() > 0)
        flags |= 0x80;
    if (colorMap_.Sorted())
        flags |= 0x08;
    const int resolution = image_ ? image_->ColorResolution() : globalBits - 1;
    // The resolution goes into bits 4 to 6; for example 3 gives 0x30, and the mask drops anything
    // above 7.
    flags |= (resolution * 16) & 0x70;
    if (colorMap_.Count() > 0)
        flags |= (globalBits - 1) & 7;
    else
        flags |= ((image_ ? image_->BitsPerPixel() : 0) - 1) & 7;
    flags_ = static_cast<uint8_t>(flags);
}

void TGIFHeader::LoadFromStream(QIODevice& stream)
{
    const qint64 start = stream.pos();
    char signature[6];
    if (stream.read(signature, 6) != 6 || !IsGIFSignature(signature)) {
        // Some files carry four bytes of something else in front.
        const bool canSeek = stream.isSequential() || start + 4 <= stream.size();
        if (!canSeek || !stream.seek(start + 4) || stream.read(signature, 6) != 6 || !IsGIFSignature(signature))
            RaiseGIFError(GIFMessage::InvalidSignature);
    }
    uint8_t descriptor[7];
    // The size check below runs before the colour table is read, so an oversized screen fails
    // before more input is consumed.
    ReadExact(stream, descriptor, 7);
    width_ = gifio::GetWord(descriptor);
    height_ = gifio::GetWord(descriptor + 2);
    flags_ = descriptor[4];
    background_ = descriptor[5];
    aspect_ = descriptor[6];
    // The picture's bitmap is as large as its logical screen: a few bytes
    // can claim 65535 x 65535 pixels, far more than any memory.
    if (int64_t(width_) * height_ > GIFPixelLimit())
        RaiseGIFError(GIFMessage::InvalidDimensions);
    // Bit 0x80 announces a global table with 2 << (low three bits) entries: 0 gives 2 entries, 7
    // gives 256.
    if (flags_ & 0x80)
        colorMap_.LoadFromStream(stream, 2 << (flags_ & 7));
    else
        colorMap_.LoadFromStream(stream, 0);
}

void TGIFHeader::SaveToStream(QIODevice& stream)
{
    Prepare();
    gifio::WriteBytes(stream, version_ >= 2 ? "GIF89a" : "GIF87a", 6);
    uint8_t descriptor[7];
    gifio::PutWord(descriptor, width_);
    gifio::PutWord(descriptor + 2, height_);
    descriptor[4] = flags_;
    descriptor[5] = background_;
    descriptor[6] = aspect_;
    gifio::WriteBytes(stream, descriptor, 7);
    if (flags_ & 0x80)
        colorMap_.SaveToStream(stream);
}

void TGIFTrailer::SaveToStream(QIODevice& stream)
{
    gifio::WriteByte(stream, ';');
}

void TGIFTrailer::LoadFromStream(QIODevice& stream)
{
    const int b = gifio::ReadByte(stream);
    // End of stream (-1) passes without a warning, so a missing trailer is tolerated.
    if (b >= 0 && b != ';')
        ReportWarning(GIFMessage::InvalidTrailer);
}

} // namespace morvel::gifcodec
