/*
 * Maps file extensions to picture factories through the kFormats table and loads pictures from
 * files, streams or clipboard data, plus the QImage-backed bitmap picture that most formats use. A
 * file load checks the extension, opens the file and hands the stream to LoadPictureFromStream,
 * which builds the registered picture and lets it read itself. Clipboard data is tried as GIF
 * first, then as any image Qt can offer. TBitmapGraphic holds a QImage and the name of the one
 * format it reads and writes. Every method that alters the image calls Changed() afterwards.
 */
#include "imaging/picture_registry.h"

#include "imaging/graphic_errors.h"
#include "imaging/gif/gif_picture.h"
#include "imaging/limited_image_reader.h"

#include <QFile>
#include <QFileInfo>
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

std::unique_ptr<TGraphic> CreatePNG()
{
    return std::make_unique<TBitmapGraphic>("png");
}

// clang-format off
constexpr TPictureFormat kFormats[] = {
    {"GIF",  "GIF Image",       CreateGIF},
    {"JPG",  "JPEG Image File", CreateJPEG},
    {"JPEG", "JPEG Image File", CreateJPEG},
    {"BMP",  "Bitmaps",         CreateBMP},
    {"PNG",  "PNG Image",       CreatePNG},
};
// clang-format on

} // namespace

std::span<const TPictureFormat> PictureFormats()
{
    return kFormats;
}

const TPictureFormat* FindPictureFormat(const QString& extension)
{
    // Normalises the key so that ".jpg", "jpg" and "JPG" all become "JPG", the form the table
    // stores.
    QString key = extension.toUpper();
    if (key.startsWith('.'))
        key.remove(0, 1);
    // Linear search that returns the first matching row; "JPG" and "JPEG" are separate rows with
    // the same factory, so both give a JPEG bitmap.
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
    // The extension is checked before the file is opened, so an unknown extension raises its own
    // error and the file is never touched.
    if (!FindPictureFormat(extension))
        throw EInvalidGraphic("Unknown picture file extension (." + extension.toLower().toStdString() + ")");
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EInvalidGraphic("Cannot open " + fileName.toStdString() + ": " + file.errorString().toStdString());
    // The stream call looks the extension up again to pick the factory; the file stays open until
    // the picture has read it.
    return LoadPictureFromStream(file, extension);
}

std::unique_ptr<TGraphic> LoadPictureFromClipboard(const QMimeData& data)
{
    // GIF data is tested first, so clipboard data that offers both image/gif and a generic image
    // loads as a GIF picture.
    if (data.hasFormat(QString::fromLatin1(gifcodec::kGIFMimeType))) {
        auto picture = std::make_unique<gifcodec::TGIFPicture>();
        picture->LoadFromClipboardFormat(data);
        return picture;
    }
    if (data.hasImage()) {
        // A pasted bitmap is given the "bmp" format, so a later SaveToStream writes BMP whatever
        // form the clipboard held.
        auto picture = std::make_unique<TBitmapGraphic>("bmp");
        picture->LoadFromClipboardFormat(data);
        return picture;
    }
    return nullptr;
}

// ---- bitmap pictures

void TBitmapGraphic::LoadFromStream(QIODevice& stream)
{
    QString error;
    // Reads only in format_, never by sniffing the content; the error text filled in here is
    // passed on in the exception.
    QImage image = ReadLimitedImage(stream, format_, &error);
    if (image.isNull())
        throw EInvalidGraphic("Bitmap image is not valid: " + error.toStdString());
    // image_ is replaced only after a successful read, so a failed load leaves the previous
    // picture and raises no Changed().
    image_ = image;
    Changed();
}

void TBitmapGraphic::SaveToStream(QIODevice& stream)
{
    // Writes in the same fixed format the picture was created with.
    QImageWriter writer(&stream, format_);
    if (!writer.write(image_))
        throw EInvalidGraphic("Cannot write picture: " + writer.errorString().toStdString());
}

void TBitmapGraphic::Draw(QPainter& canvas, const QRect& rect)
{
    // An empty picture draws nothing rather than passing a null image to the painter.
    if (!image_.isNull())
        canvas.drawImage(rect, image_);
}

void TBitmapGraphic::AssignImage(const QImage& image)
{
    image_ = image;
    Changed();
}

void TBitmapGraphic::SetWidth(int width)
{
    if (width == image_.width())
        return;
    // Keeps the top-left area: narrowing crops the right edge and widening extends it. Changed()
    // runs only when the width really changes.
    image_ = image_.copy(0, 0, width, image_.height());
    Changed();
}

void TBitmapGraphic::SetHeight(int height)
{
    if (height == image_.height())
        return;
    image_ = image_.copy(0, 0, image_.width(), height);
    Changed();
}

} // namespace morvel
