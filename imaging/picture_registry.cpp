#include "imaging/picture_registry.h"

#include "imaging/graphic_errors.h"
#include "imaging/gif/gif_picture.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeData>
#include <QPainter>

namespace morvel {

namespace {

std::unique_ptr<TGraphic> CreateGIF()
{
    return std::make_unique<gifcodec::TGIFPicture>();
}

std::unique_ptr<TGraphic> CreateJPEG()
{
    return std::make_unique<TBitmapGraphic>("jpeg");
}

std::unique_ptr<TGraphic> CreateBMP()
{
    return std::make_unique<TBitmapGraphic>("bmp");
}

// clang-format off
constexpr TPictureFormat kFormats[] = {
    {"GIF",  "GIF Image",       CreateGIF},
    {"JPG",  "JPEG Image File", CreateJPEG},
    {"JPEG", "JPEG Image File", CreateJPEG},
    {"BMP",  "Bitmaps",         CreateBMP},
};
// clang-format on

}  // namespace

std::span<const TPictureFormat> PictureFormats()
{
    return kFormats;
}

const TPictureFormat* FindPictureFormat(const QString& extension)
{
    QString key = extension.toUpper();
    if (key.startsWith('.'))
        key.remove(0, 1);
    for (const TPictureFormat& format : kFormats)
        if (key == QLatin1String(format.extension))
            return &format;
    return nullptr;
}

std::unique_ptr<TGraphic> LoadPictureFromStream(QIODevice& stream, const QString& extension)
{
    const TPictureFormat* format = FindPictureFormat(extension);
    if (!format)
        throw EInvalidGraphic("Unknown picture file extension (." + extension.toLower().toStdString() + ")");
    std::unique_ptr<TGraphic> picture = format->create();
    picture->LoadFromStream(stream);
    return picture;
}

std::unique_ptr<TGraphic> LoadPictureFromFile(const QString& fileName)
{
    const QString extension = QFileInfo(fileName).suffix();
    if (!FindPictureFormat(extension))
        throw EInvalidGraphic("Unknown picture file extension (." + extension.toLower().toStdString() + ")");
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EInvalidGraphic("Cannot open " + fileName.toStdString() + ": " + file.errorString().toStdString());
    return LoadPictureFromStream(file, extension);
}

std::unique_ptr<TGraphic> LoadPictureFromClipboard(const QMimeData& data)
{
    if (data.hasFormat(QString::fromLatin1(gifcodec::kGIFMimeType))) {
        auto picture = std::make_unique<gifcodec::TGIFPicture>();
        picture->LoadFromClipboardFormat(data);
        return picture;
    }
    if (data.hasImage()) {
        auto picture = std::make_unique<TBitmapGraphic>("bmp");
        picture->LoadFromClipboardFormat(data);
        return picture;
    }
    return nullptr;
}

// ---- bitmap pictures

void TBitmapGraphic::LoadFromStream(QIODevice& stream)
{
    QImageReader reader(&stream, m_format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    QImage image = reader.read();
    if (image.isNull())
        throw EInvalidGraphic("Bitmap image is not valid: " + reader.errorString().toStdString());
    m_image = image;
    Changed();
}

void TBitmapGraphic::SaveToStream(QIODevice& stream)
{
    QImageWriter writer(&stream, m_format);
    if (!writer.write(m_image))
        throw EInvalidGraphic("Cannot write picture: " + writer.errorString().toStdString());
}

void TBitmapGraphic::Draw(QPainter& canvas, const QRect& rect)
{
    if (!m_image.isNull())
        canvas.drawImage(rect, m_image);
}

void TBitmapGraphic::AssignImage(const QImage& image)
{
    m_image = image;
    Changed();
}

void TBitmapGraphic::SetWidth(int width)
{
    if (width == m_image.width())
        return;
    m_image = m_image.copy(0, 0, width, m_image.height());
    Changed();
}

void TBitmapGraphic::SetHeight(int height)
{
    if (height == m_image.height())
        return;
    m_image = m_image.copy(0, 0, m_image.width(), height);
    Changed();
}

}  // namespace morvel
