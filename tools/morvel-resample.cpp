// morvel-resample IN.ppm OUT.ppm WIDTH HEIGHT FILTER_ROW
// Resizes a binary PPM (P6, maxval 255) with a row of the image pane's filter
// table, exactly as the pane does, and writes a binary PPM.

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QSaveFile>
#include <cctype>
#include <cstring>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "imaging/resample.h"

namespace {

[[noreturn]] void Fail(const std::string& message)
{
    throw std::runtime_error(message);
}

int ParseCount(const char* text, const char* what, int min, int max)
{
    std::size_t used = 0;
    int value = 0;
    try {
        value = std::stoi(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || text[used] != '\0' || value < min || value > max)
        Fail(std::string(what) + " must be a whole number from " + std::to_string(min) + " to " + std::to_string(max) +
             ": " + text);
    return value;
}

// Header fields of a PPM: whitespace and '#' comments between them.
class PpmHeader {
public:
    explicit PpmHeader(const QByteArray& data) : data_(data) {}

    int Number()
    {
        SkipSpace();
        long long value = 0;
        qsizetype digits = 0;
        while (pos_ < data_.size() && std::isdigit(uchar(data_[pos_]))) {
            value = value * 10 + (data_[pos_++] - '0');
            if (value > 1 << 24)
                Fail("picture header number too large");
            ++digits;
        }
        if (digits == 0)
            Fail("not a binary PPM (P6) picture");
        return int(value);
    }
    // The single whitespace byte that ends the header.
    qsizetype PixelsStart()
    {
        if (pos_ >= data_.size() || !std::isspace(uchar(data_[pos_])))
            Fail("not a binary PPM (P6) picture");
        return pos_ + 1;
    }
    void Magic()
    {
        if (!data_.startsWith("P6"))
            Fail("not a binary PPM (P6) picture");
        pos_ = 2;
    }

private:
    void SkipSpace()
    {
        while (pos_ < data_.size()) {
            if (data_[pos_] == '#') {
                while (pos_ < data_.size() && data_[pos_] != '\n')
                    ++pos_;
            } else if (std::isspace(uchar(data_[pos_]))) {
                ++pos_;
            } else {
                break;
            }
        }
    }
    const QByteArray& data_;
    qsizetype pos_ = 0;
};

QImage ReadPpm(const QString& name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        Fail("cannot open " + name.toStdString() + ": " + file.errorString().toStdString());
    const QByteArray data = file.readAll();
    PpmHeader header(data);
    header.Magic();
    const int width = header.Number();
    const int height = header.Number();
    const int maxval = header.Number();
    if (maxval != 255)
        Fail("only PPM pictures with maxval 255 are supported");
    const qsizetype start = header.PixelsStart();
    if (width <= 0 || height <= 0 || (data.size() - start) / 3 / width < height)
        Fail("picture data of " + name.toStdString() + " is incomplete");
    morvel::CheckPictureSize(width, height);
    QImage image(width, height, QImage::Format_RGB888);
    if (image.isNull())
        Fail("picture too large");
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), data.constData() + start + qsizetype(y) * width * 3, size_t(width) * 3);
    return image;
}

void WritePpm(const QString& name, const QImage& picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    QSaveFile file(name); // written under a temporary name, renamed when complete
    if (!file.open(QIODevice::WriteOnly))
        Fail("cannot create " + name.toStdString() + ": " + file.errorString().toStdString());
    const QByteArray header =
        "P6\n" + QByteArray::number(rgb.width()) + " " + QByteArray::number(rgb.height()) + "\n255\n";
    bool ok = file.write(header) == header.size();
    for (int y = 0; ok && y < rgb.height(); ++y)
        ok = file.write(reinterpret_cast<const char*>(rgb.constScanLine(y)), qint64(rgb.width()) * 3) ==
             qint64(rgb.width()) * 3;
    if (!ok || !file.commit())
        Fail("cannot write " + name.toStdString() + ": " + file.errorString().toStdString());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: morvel-resample IN.ppm OUT.ppm WIDTH HEIGHT FILTER_ROW\n");
        return 1;
    }
    try {
        const int width = ParseCount(argv[3], "WIDTH", 1, 1 << 16);
        const int height = ParseCount(argv[4], "HEIGHT", 1, 1 << 16);
        const int row = ParseCount(argv[5], "FILTER_ROW", 0, int(morvel::ResamplingFilterTable.size()) - 1);
        morvel::CheckPictureSize(width, height);
        QImage source = ReadPpm(QString::fromLocal8Bit(argv[1]));
        QImage target(width, height, QImage::Format_BGR888);
        if (target.isNull())
            Fail("picture too large");
        target.fill(Qt::black);
        const morvel::ResamplingFilter& filter = morvel::ResamplingFilterTable[size_t(row)];
        morvel::ResampleBitmap(source, target, filter.kernel, filter.support);
        WritePpm(QString::fromLocal8Bit(argv[2]), target);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "morvel-resample: %s\n", e.what());
        return 1;
    }
    return 0;
}
