#include "imaging/gif/gif_header.h"

#include "imaging/gif/gif_io.h"
#include "imaging/gif/gif_picture.h"

#include <cstring>

namespace morvel::gifcodec {

namespace {

bool IsGIFSignature(const char* bytes)
{
    return QByteArray(bytes, 3).toUpper() == "GIF";
}

}  // namespace

TGIFHeader::TGIFHeader(TGIFPicture* image) : TGIFItem(image), m_colorMap(this) {}

void TGIFHeader::Clear()
{
    m_width = 0;
    m_height = 0;
    m_background = 0;
    m_aspect = 0;
    m_colorMap.Clear();
    Prepare();
}

void TGIFHeader::Prepare()
{
    int flags = 0;
    const int globalBits = m_colorMap.IndexBits();
    if (m_colorMap.Count() > 0)
        flags |= 0x80;
    if (m_colorMap.Sorted())
        flags |= 0x08;
    const int resolution = m_image ? m_image->ColorResolution() : globalBits - 1;
    flags |= (resolution * 16) & 0x70;
    if (m_colorMap.Count() > 0)
        flags |= (globalBits - 1) & 7;
    else
        flags |= ((m_image ? m_image->BitsPerPixel() : 0) - 1) & 7;
    m_flags = static_cast<uint8_t>(flags);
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
    ReadExact(stream, descriptor, 7);
    m_width = gifio::GetWord(descriptor);
    m_height = gifio::GetWord(descriptor + 2);
    m_flags = descriptor[4];
    m_background = descriptor[5];
    m_aspect = descriptor[6];
    if (m_flags & 0x80)
        m_colorMap.LoadFromStream(stream, 2 << (m_flags & 7));
    else
        m_colorMap.LoadFromStream(stream, 0);
}

void TGIFHeader::SaveToStream(QIODevice& stream)
{
    Prepare();
    gifio::WriteBytes(stream, m_version >= 2 ? "GIF89a" : "GIF87a", 6);
    uint8_t descriptor[7];
    gifio::PutWord(descriptor, m_width);
    gifio::PutWord(descriptor + 2, m_height);
    descriptor[4] = m_flags;
    descriptor[5] = m_background;
    descriptor[6] = m_aspect;
    gifio::WriteBytes(stream, descriptor, 7);
    if (m_flags & 0x80)
        m_colorMap.SaveToStream(stream);
}

void TGIFTrailer::SaveToStream(QIODevice& stream)
{
    gifio::WriteByte(stream, ';');
}

void TGIFTrailer::LoadFromStream(QIODevice& stream)
{
    const int b = gifio::ReadByte(stream);
    if (b >= 0 && b != ';')
        ReportWarning(GIFMessage::InvalidTrailer);
}

}  // namespace morvel::gifcodec
