// morvel-resample IN.ppm OUT.ppm WIDTH HEIGHT FILTER_ROW
// Resizes a binary PPM (P6, maxval 255) with a row of the image pane's filter
// table, exactly as the pane does, and writes a binary PPM.

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QSaveFile>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "crypto/ascii_case.h"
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
        while (pos_ < data_.size() && morvel::IsAsciiDigit(data_[pos_])) {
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
        if (pos_ >= data_.size() || !morvel::IsAsciiSpace(data_[pos_]))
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
            } else if (morvel::IsAsciiSpace(data_[pos_])) {
                ++pos_;
            } else {
                break;
            }
        }
    }
    const QByteArray& data_;
    qsizetype pos_ = 0;
};

// Where a read picture's bytes live: the file's mapping, or the bytes read
// into memory when the file cannot be mapped (a pipe). The picture refers to
// them without a copy and frees them with itself.
struct PpmBytes {
    QFile file;
    QByteArray read;
};

void FreePpmBytes(void* bytes)
{
    delete static_cast<PpmBytes*>(bytes);
}

// The resize treats blue, green and red alike, byte for byte, so the file's
// red, green, blue bytes are resized as they stand under the 24-bit format's
// name, and the result is written back as it stands: no pass swaps the
// channels and no copy of the file is made.
QImage ReadPpm(const QString& name)
{
    auto bytes = std::make_unique<PpmBytes>();
    bytes->file.setFileName(name);
    if (!bytes->file.open(QIODevice::ReadOnly))
        Fail("cannot open " + name.toStdString() + ": " + bytes->file.errorString().toStdString());
    const qint64 size = bytes->file.size();
    const uchar* mapped = size > 0 ? bytes->file.map(0, size) : nullptr;
    if (!mapped)
        bytes->read = bytes->file.readAll();
    const QByteArray data =
        mapped ? QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), qsizetype(size)) : bytes->read;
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
    const uchar* pixels = reinterpret_cast<const uchar*>(data.constData()) + start;
    QImage image(pixels, width, height, qsizetype(width) * 3, QImage::Format_BGR888, FreePpmBytes, bytes.get());
    if (image.isNull())
        Fail("picture too large");
    bytes.release(); // the picture frees it
    return image;
}

void WritePpm(const QString& name, const QImage& picture)
{
    QSaveFile file(name); // written under a temporary name, renamed when complete
    if (!file.open(QIODevice::WriteOnly))
        Fail("cannot create " + name.toStdString() + ": " + file.errorString().toStdString());
    const QByteArray header =
        "P6\n" + QByteArray::number(picture.width()) + " " + QByteArray::number(picture.height()) + "\n255\n";
    bool ok = file.write(header) == header.size();
    const qint64 rowBytes = qint64(picture.width()) * 3;
    if (picture.bytesPerLine() == rowBytes) {
        ok = ok && file.write(reinterpret_cast<const char*>(picture.constBits()), rowBytes * picture.height()) ==
                       rowBytes * picture.height();
    } else {
        for (int y = 0; ok && y < picture.height(); ++y)
            ok = file.write(reinterpret_cast<const char*>(picture.constScanLine(y)), rowBytes) == rowBytes;
    }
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
        // Every row of the table writes every pixel of the target.
        const morvel::ResamplingFilter& filter = morvel::ResamplingFilterTable[size_t(row)];
        morvel::ResampleBitmap(source, target, filter.kernel, filter.support);
        WritePpm(QString::fromLocal8Bit(argv[2]), target);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "morvel-resample: %s\n", e.what());
        return 1;
    }
    return 0;
}
