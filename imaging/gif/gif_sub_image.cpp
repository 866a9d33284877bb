/*
 * A frame keeps its placement, its own colour table, its extensions and one colour-index byte per
 * pixel, row by row (width times height). It reads and writes the image descriptor and the
 * LZW-coded pixels, and drops its cached bitmap on every pixel or size change. The frame list
 * reads blocks until the trailer and keeps a running pixel count checked against GIFPixelLimit.
 * Frames placed outside the screen grow the picture's header and raise warnings.
 */
#include "imaging/gif/gif_sub_image.h"

#include "imaging/gif/gif_io.h"
#include "imaging/gif/gif_picture.h"
#include "imaging/gif/lzw_decoder.h"
#include "imaging/gif/gif_encoder.h"

#include <QBuffer>
#include <QMutexLocker>
#include <algorithm>

namespace morvel::gifcodec {

// The local colour table and the extension list both get this frame as their owner.
TGIFSubImage::TGIFSubImage(TGIFPicture* image) : TGIFItem(image), colorMap_(this), extensions_(image, this)
{}

TGIFSubImage::~TGIFSubImage()
{
    // Extensions look at their frame while they go.
    extensions_.Clear();
}

void TGIFSubImage::Clear()
{
    extensions_.Clear();
    colorMap_.Clear();
    pixels_.clear();
    left_ = top_ = width_ = height_ = 0;
    flags_ = 0;
    transparent_ = false;
    FreeBitmap();
}

void TGIFSubImage::Reallocate()
{
    // Any size change discards the old pixels and zero-fills, so SetWidth followed by SetHeight
    // allocates twice.
    pixels_.assign(static_cast<size_t>(width_) * height_, 0);
    FreeBitmap();
}

void TGIFSubImage::SetWidth(int width)
{
    if (width == width_)
        return;
    // Stored in 16 bits, as the descriptor holds them.
    width_ = static_cast<uint16_t>(width);
    Reallocate();
}

void TGIFSubImage::SetHeight(int height)
{
    if (height == height_)
        return;
    height_ = static_cast<uint16_t>(height);
    Reallocate();
}

void TGIFSubImage::SetBoundsRect(const QRect& rect)
{
    left_ = static_cast<uint16_t>(rect.left());
    top_ = static_cast<uint16_t>(rect.top());
    SetWidth(rect.width());
    SetHeight(rect.height());
    if (!image_)
        return;
    TGIFHeader& header = image_->Header();
    bool exceeds = false;
    // The screen grows to fit the frame; the warnings are raised only when the screen already had
    // a size, e.g. a 100-wide screen and a 40-wide frame at left 80 warn and become 120 wide.
    if (left_ + width_ > header.Width()) {
        if (header.Width() > 0) {
            ReportWarning(GIFMessage::WidthTooSmall);
            exceeds = true;
        }
        header.SetWidth(left_ + width_);
    }
    if (top_ + height_ > header.Height()) {
        if (header.Height() > 0) {
            ReportWarning(GIFMessage::HeightTooSmall);
            exceeds = true;
        }
        header.SetHeight(top_ + height_);
    }
    if (exceeds)
        ReportWarning(GIFMessage::ExceedsScreen);
}

QRect TGIFSubImage::ScreenRect() const
{
    if (!image_)
        return BoundsRect();
    // The part of the frame that lies on the logical screen.
    return BoundsRect().intersected(QRect(0, 0, image_->Width(), image_->Height()));
}

TGIFColorMap& TGIFSubImage::ActiveColorMap()
{
    // The local table if it has colours, else the picture's global table if that has colours, else
    // the empty local one.
    if (colorMap_.Count() > 0 || !image_)
        return colorMap_;
    TGIFColorMap& global = image_->GlobalColorMap();
    return global.Count() > 0 ? global : static_cast<TGIFColorMap&>(colorMap_);
}

uint8_t TGIFSubImage::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || Empty())
        RaiseGIFError(GIFMessage::InvalidPixelCoordinates);
    // Row-major: pixel (x, y) is at y * width + x.
    return pixels_[static_cast<size_t>(y) * width_ + x];
}

void TGIFSubImage::SetPixel(int x, int y, uint8_t index)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || Empty())
        RaiseGIFError(GIFMessage::InvalidPixelCoordinates);
    pixels_[static_cast<size_t>(y) * width_ + x] = index;
    FreeBitmap();
}

uint8_t* TGIFSubImage::ScanLine(int y)
{
    if (Empty())
        RaiseGIFError(GIFMessage::ImageEmpty);
    if (y < 0 || y >= height_)
        RaiseGIFError(GIFMessage::InvalidPixelCoordinates);
    return pixels_.data() + static_cast<size_t>(y) * width_;
}

int TGIFSubImage::RequiredVersion() const
{
    // A sorted local table or any extension needs version 2.
    return (colorMap_.Sorted() || extensions_.Count() > 0) ? 2 : 1;
}

void TGIFSubImage::Assign(const TGIFSubImage& source)
{
    if (&source == this)
        return;
    Clear();
    left_ = source.left_;
    top_ = source.top_;
    width_ = source.width_;
    height_ = source.height_;
    flags_ = source.flags_;
    pixels_ = source.pixels_;
    colorMap_.Assign(source.colorMap_);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    // The extensions are copied by writing the source's list to a buffer and parsing it back, so
    // the new ones belong to this frame.
    const_cast<TGIFExtensionList&>(source.extensions_).SaveToStream(buffer);
    buffer.seek(0);
    extensions_.LoadFromStream(buffer);
    transparent_ = source.transparent_;
    // Source lock first, then this frame's; a rendered bitmap and its mask are copied only when
    // the source had one.
    QMutexLocker lock(&source.cacheLock_);
    if (!source.bitmap_.isNull()) {
        QMutexLocker ownLock(&cacheLock_);
        bitmap_ = source.bitmap_.copy();
        mask_ = source.mask_;
        needMask_ = source.needMask_;
    }
}

void TGIFSubImage::LoadFromStream(QIODevice& stream)
{
    // The pixel budget starts from what the picture already holds.
    LoadFromStream(stream, image_ ? image_->PixelCount() : 0);
}

void TGIFSubImage::LoadFromStream(QIODevice& stream, int64_t pixelsHeld)
{
    Clear();
    extensions_.LoadFromStream(stream);
    const int next = gifio::ReadByte(stream);
    if (next < 0)
        return;
    // One byte is peeked and given back so the descriptor read below starts at its separator.
    gifio::SeekBy(stream, -1);
    // A trailer or zero byte after the extensions means this frame has no image data.
    if (next == ';' || next == 0)
        return; // extensions without image data

    uint8_t descriptor[10];
    // Separator, then left, top, width and height as 16-bit words, then the flags byte.
    ReadExact(stream, descriptor, 10);
    left_ = gifio::GetWord(descriptor + 1);
    top_ = gifio::GetWord(descriptor + 3);
    width_ = gifio::GetWord(descriptor + 5);
    height_ = gifio::GetWord(descriptor + 7);
    flags_ = descriptor[9];
    // A zero width or height is replaced by the screen size, with a warning.
    if ((width_ == 0 || height_ == 0) && image_) {
        width_ = static_cast<uint16_t>(image_->Width());
        height_ = static_cast<uint16_t>(image_->Height());
        ReportWarning(GIFMessage::ExceedsScreen);
    }
    if (flags_ & 0x80)
        colorMap_.LoadFromStream(stream, 2 << (flags_ & 7));

    // A few bytes of a hostile file can claim gigapixels: refuse before
    // allocating anything.
    // A frame placed far off a small screen makes a painter's screen as large
    // as its position plus its size.
    const int64_t pixels = int64_t(width_) * height_;
    // Two checks: the frames' total, and the box from the origin to the frame's far corner, e.g. a
    // 10x10 frame at (2000, 2000) counts 100 pixels but a 2010 x 2010 box.
    if (pixelsHeld + pixels > GIFPixelLimit() ||
        (int64_t(left_) + width_) * (int64_t(top_) + height_) > GIFPixelLimit())
        RaiseGIFError(GIFMessage::InvalidDimensions);
    // Any pixel the decoder does not write keeps this value: the transparent index when the frame
    // is transparent, otherwise 0.
    const uint8_t fill = (transparent_ && graphicControl_) ? uint8_t(graphicControl_->TransparentColorIndex()) : 0;
    pixels_.assign(static_cast<size_t>(pixels), fill);
    TLZWDecoder::Decode(stream, pixels_.data(), width_, height_, Interlaced(),
                        [this](GIFMessage message) { ReportWarning(message); });
    FreeBitmap();
}

void TGIFSubImage::SaveToStream(QIODevice& stream)
{
    extensions_.SaveToStream(stream);
    if (Empty())
        return;
    if (colorMap_.Count() > 0)
        flags_ = static_cast<uint8_t>(0x80 | (colorMap_.Sorted() ? 0x20 : 0) | ((colorMap_.IndexBits() - 1) & 7));
    else
        flags_ &= 0x58;
    uint8_t descriptor[10];
    descriptor[0] = ',';
    gifio::PutWord(descriptor + 1, left_);
    gifio::PutWord(descriptor + 3, top_);
    gifio::PutWord(descriptor + 5, width_);
    gifio::PutWord(descriptor + 7, height_);
    descriptor[9] = flags_;
    gifio::WriteBytes(stream, descriptor, 10);
    colorMap_.SaveToStream(stream);

    int bits;
    int colorCount;
    if (colorMap_.Count() > 0) {
        bits = colorMap_.IndexBits();
        colorCount = colorMap_.Count();
    } else {
        // Without a local table, the code size comes from the picture's widest table, or 8 bits
        // when the frame has no picture.
        bits = image_ ? image_->BitsPerPixel() : 8;
        colorCount = 1 << bits;
    }
    const int encoderKind = image_ ? image_->Settings().EncoderKind : 0;
    MakeGIFEncoder(encoderKind)->EncodePixels(stream, bits, colorCount, pixels_.data(), Interlaced(), height_, width_);
}

// ---- the frame list

void TGIFImageList::ReportWarning(GIFMessage message)
{
    if (image_)
        image_->ReportWarning(nullptr, message);
}

void TGIFImageList::LoadFromStream(QIODevice& stream)
{
    // Zero bytes between blocks are skipped; the result is the next byte, or negative at end of
    // stream.
    auto skipZeros = [&stream] {
        int b;
        do
            b = gifio::ReadByte(stream);
        while (b == 0);
        return b;
    };
    const qint64 size = stream.size();
    int64_t pixelsHeld = image_ ? image_->PixelCount() : 0;
    for (int b = skipZeros(); b != ';'; b = skipZeros()) {
        if (b < 0) {
            // A file cut short ends the frames here; what was read stays.
            ReportWarning(GIFMessage::PrematureEnd);
            return;
        }
        // Anything other than an extension or image separator ends the list with a warning, and
        // the stream steps back over this byte and the one before it.
        if (b != '!' && b != ',') {
            ReportWarning(GIFMessage::UnknownBlockType);
            gifio::SeekBy(stream, -2);
            return;
        }
        // The byte is given back so the frame reads its block from the start.
        gifio::SeekBy(stream, -1);
        auto frame = std::make_unique<TGIFSubImage>(image_);
        frame->LoadFromStream(stream, pixelsHeld);
        // The running total makes each later frame's check include all frames read so far.
        pixelsHeld += int64_t(frame->Width()) * frame->Height();
        Add(std::move(frame));
        // Progress is the share of the stream read, and is reported only when the stream size is
        // known.
        if (image_ && size > 0)
            image_->ReportProgress(TProgressStage::Running, static_cast<int>(stream.pos() * 100 / size), "Loading...");
    }
    // The trailer byte is given back for the picture's TGIFTrailer, which reads it next.
    gifio::SeekBy(stream, -1);
}

} // namespace morvel::gifcodec
