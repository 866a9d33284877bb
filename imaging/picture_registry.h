#pragma once
// The picture container's registry of picture classes by file extension:
// GIF through our own codec, JPEG, BMP and PNG through Qt's image reader.

#include "imaging/graphic.h"

#include <QString>
#include <memory>
#include <span>

class QMimeData;

namespace morvel {

struct TPictureFormat {
    const char* extension; // upper case, without the dot
    const char* description;
    std::unique_ptr<TGraphic> (*create)();
};

// In registration order.
std::span<const TPictureFormat> PictureFormats();
// By extension, with or without the dot, in any case; nullptr when unknown.
const TPictureFormat* FindPictureFormat(const QString& extension);

// A new picture of the class registered for the file's extension, loaded
// from it. Unknown extensions and unreadable files raise EInvalidGraphic.
std::unique_ptr<TGraphic> LoadPictureFromFile(const QString& fileName);
std::unique_ptr<TGraphic> LoadPictureFromStream(QIODevice& stream, const QString& extension);

// Clipboard: GIF data (image/gif) loads as a GIF picture, other image data
// as a bitmap; nullptr when the data holds no picture.
std::unique_ptr<TGraphic> LoadPictureFromClipboard(const QMimeData& data);

// A bitmap picture read and written by Qt's image reader in one fixed
// format, never by guessing from the content, turned upright as its
// orientation tag says and within the shared pixel limit.
class TBitmapGraphic : public TGraphic {
public:
    explicit TBitmapGraphic(const char* format) : format_(format) {}

    bool Empty() const override { return image_.isNull(); }
    int Width() const override { return image_.width(); }
    int Height() const override { return image_.height(); }
    void SetWidth(int width) override;
    void SetHeight(int height) override;
    void LoadFromStream(QIODevice& stream) override;
    void SaveToStream(QIODevice& stream) override;
    void Draw(QPainter& canvas, const QRect& rect) override;
    QImage ToImage() override { return image_; }
    void AssignImage(const QImage& image) override;
    QList<QRgb> Palette() override { return image_.colorTable(); }

private:
    const char* format_;
    QImage image_;
};

} // namespace morvel
