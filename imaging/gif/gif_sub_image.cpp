#include "imaging/gif/gif_sub_image.h"

#include "imaging/gif/gif_io.h"
#include "imaging/gif/gif_picture.h"
#include "imaging/gif/lzw_decoder.h"
#include "imaging/gif/gif_encoder.h"

#include <QBuffer>
#include <QMutexLocker>
#include <algorithm>

namespace morvel::gifcodec {

TGIFSubImage::TGIFSubImage(TGIFPicture* image) : TGIFItem(image), m_colorMap(this), m_extensions(image, this) {}

TGIFSubImage::~TGIFSubImage()
{
    // Extensions look at their frame while they go.
    m_extensions.Clear();
}

void TGIFSubImage::Clear()
{
    m_extensions.Clear();
    m_colorMap.Clear();
    m_pixels.clear();
    m_left = m_top = m_width = m_height = 0;
    m_flags = 0;
    m_transparent = false;
    FreeBitmap();
}

void TGIFSubImage::Reallocate()
{
    m_pixels.assign(static_cast<size_t>(m_width) * m_height, 0);
    FreeBitmap();
}

void TGIFSubImage::SetWidth(int width)
{
    if (width == m_width)
        return;
    m_width = static_cast<uint16_t>(width);
    Reallocate();
}

void TGIFSubImage::SetHeight(int height)
{
    if (height == m_height)
        return;
    m_height = static_cast<uint16_t>(height);
    Reallocate();
}

void TGIFSubImage::SetBoundsRect(const QRect& rect)
{
    m_left = static_cast<uint16_t>(rect.left());
    m_top = static_cast<uint16_t>(rect.top());
    SetWidth(rect.width());
    SetHeight(rect.height());
    if (!m_image)
        return;
    TGIFHeader& header = m_image->Header();
    bool exceeds = false;
    if (m_left + m_width > header.Width()) {
        if (header.Width() > 0) {
            ReportWarning(GIFMessage::WidthTooSmall);
            exceeds = true;
        }
        header.SetWidth(m_left + m_width);
    }
    if (m_top + m_height > header.Height()) {
        if (header.Height() > 0) {
            ReportWarning(GIFMessage::HeightTooSmall);
            exceeds = true;
        }
        header.SetHeight(m_top + m_height);
    }
    if (exceeds)
        ReportWarning(GIFMessage::ExceedsScreen);
}

QRect TGIFSubImage::ScreenRect() const
{
    if (!m_image)
        return BoundsRect();
    return BoundsRect().intersected(QRect(0, 0, m_image->Width(), m_image->Height()));
}

TGIFColorMap& TGIFSubImage::ActiveColorMap()
{
    if (m_colorMap.Count() > 0 || !m_image)
        return m_colorMap;
    TGIFColorMap& global = m_image->GlobalColorMap();
    return global.Count() > 0 ? global : static_cast<TGIFColorMap&>(m_colorMap);
}

uint8_t TGIFSubImage::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || Empty())
        RaiseGIFError(GIFMessage::InvalidPixelCoordinates);
    return m_pixels[static_cast<size_t>(y) * m_width + x];
}

void TGIFSubImage::SetPixel(int x, int y, uint8_t index)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || Empty())
        RaiseGIFError(GIFMessage::InvalidPixelCoordinates);
    m_pixels[static_cast<size_t>(y) * m_width + x] = index;
    FreeBitmap();
}

uint8_t* TGIFSubImage::ScanLine(int y)
{
    if (Empty())
        RaiseGIFError(GIFMessage::ImageEmpty);
    if (y < 0 || y >= m_height)
        RaiseGIFError(GIFMessage::InvalidPixelCoordinates);
    return m_pixels.data() + static_cast<size_t>(y) * m_width;
}

int TGIFSubImage::RequiredVersion() const
{
    return (m_colorMap.Sorted() || m_extensions.Count() > 0) ? 2 : 1;
}

void TGIFSubImage::Assign(const TGIFSubImage& source)
{
    if (&source == this)
        return;
    Clear();
    m_left = source.m_left;
    m_top = source.m_top;
    m_width = source.m_width;
    m_height = source.m_height;
    m_flags = source.m_flags;
    m_pixels = source.m_pixels;
    m_colorMap.Assign(source.m_colorMap);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    const_cast<TGIFExtensionList&>(source.m_extensions).SaveToStream(buffer);
    buffer.seek(0);
    m_extensions.LoadFromStream(buffer);
    m_transparent = source.m_transparent;
    QMutexLocker lock(&source.m_cacheLock);
    if (!source.m_bitmap.isNull()) {
        QMutexLocker ownLock(&m_cacheLock);
        m_bitmap = source.m_bitmap.copy();
        m_mask = source.m_mask;
        m_needMask = source.m_needMask;
    }
}

void TGIFSubImage::LoadFromStream(QIODevice& stream)
{
    LoadFromStream(stream, m_image ? m_image->PixelCount() : 0);
}

void TGIFSubImage::LoadFromStream(QIODevice& stream, int64_t pixelsHeld)
{
    Clear();
    m_extensions.LoadFromStream(stream);
    const int next = gifio::ReadByte(stream);
    if (next < 0)
        return;
    gifio::SeekBy(stream, -1);
    if (next == ';' || next == 0)
        return;  // extensions without image data

    uint8_t descriptor[10];
    ReadExact(stream, descriptor, 10);
    m_left = gifio::GetWord(descriptor + 1);
    m_top = gifio::GetWord(descriptor + 3);
    m_width = gifio::GetWord(descriptor + 5);
    m_height = gifio::GetWord(descriptor + 7);
    m_flags = descriptor[9];
    if ((m_width == 0 || m_height == 0) && m_image) {
        m_width = static_cast<uint16_t>(m_image->Width());
        m_height = static_cast<uint16_t>(m_image->Height());
        ReportWarning(GIFMessage::ExceedsScreen);
    }
    if (m_flags & 0x80)
        m_colorMap.LoadFromStream(stream, 2 << (m_flags & 7));

    // A few bytes of a hostile file can claim gigapixels: refuse before
    // allocating anything.
    const int64_t pixels = int64_t(m_width) * m_height;
    if (pixelsHeld + pixels > GIFPixelLimit())
        RaiseGIFError(GIFMessage::InvalidDimensions);
    const uint8_t fill = (m_transparent && m_graphicControl) ? uint8_t(m_graphicControl->TransparentColorIndex()) : 0;
    m_pixels.assign(static_cast<size_t>(pixels), fill);
    TLZWDecoder::Decode(stream, m_pixels.data(), m_width, m_height, Interlaced(),
                        [this](GIFMessage message) { ReportWarning(message); });
    FreeBitmap();
}

void TGIFSubImage::SaveToStream(QIODevice& stream)
{
    m_extensions.SaveToStream(stream);
    if (Empty())
        return;
    if (m_colorMap.Count() > 0)
        m_flags = static_cast<uint8_t>(0x80 | (m_colorMap.Sorted() ? 0x20 : 0) | ((m_colorMap.IndexBits() - 1) & 7));
    else
        m_flags &= 0x58;
    uint8_t descriptor[10];
    descriptor[0] = ',';
    gifio::PutWord(descriptor + 1, m_left);
    gifio::PutWord(descriptor + 3, m_top);
    gifio::PutWord(descriptor + 5, m_width);
    gifio::PutWord(descriptor + 7, m_height);
    descriptor[9] = m_flags;
    gifio::WriteBytes(stream, descriptor, 10);
    m_colorMap.SaveToStream(stream);

    int bits;
    int colorCount;
    if (m_colorMap.Count() > 0) {
        bits = m_colorMap.IndexBits();
        colorCount = m_colorMap.Count();
    } else {
        bits = m_image ? m_image->BitsPerPixel() : 8;
        colorCount = 1 << bits;
    }
    const int encoderKind = m_image ? m_image->Settings().EncoderKind : 0;
    MakeGIFEncoder(encoderKind)->EncodePixels(stream, bits, colorCount, m_pixels.data(), Interlaced(), m_height,
                                              m_width);
}

// ---- the frame list

void TGIFImageList::ReportWarning(GIFMessage message)
{
    if (m_image)
        m_image->ReportWarning(nullptr, message);
}

void TGIFImageList::LoadFromStream(QIODevice& stream)
{
    auto skipZeros = [&stream] {
        int b;
        do
            b = gifio::ReadByte(stream);
        while (b == 0);
        return b;
    };
    const qint64 size = stream.size();
    int64_t pixelsHeld = m_image ? m_image->PixelCount() : 0;
    for (int b = skipZeros(); b != ';'; b = skipZeros()) {
        if (b < 0) {
            // A file cut short ends the frames here; what was read stays.
            ReportWarning(GIFMessage::PrematureEnd);
            return;
        }
        if (b != '!' && b != ',') {
            ReportWarning(GIFMessage::UnknownBlockType);
            gifio::SeekBy(stream, -2);
            return;
        }
        gifio::SeekBy(stream, -1);
        auto frame = std::make_unique<TGIFSubImage>(m_image);
        frame->LoadFromStream(stream, pixelsHeld);
        pixelsHeld += int64_t(frame->Width()) * frame->Height();
        Add(std::move(frame));
        if (m_image && size > 0)
            m_image->ReportProgress(TProgressStage::Running, static_cast<int>(stream.pos() * 100 / size), "Loading...");
    }
    gifio::SeekBy(stream, -1);
}

}  // namespace morvel::gifcodec
