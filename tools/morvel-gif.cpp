// morvel-gif: the GIF codec from the command line.
//   morvel-gif info FILE
//   morvel-gif frames FILE PREFIX
//   morvel-gif encode IN.ppm OUT.gif

#include "crypto/ascii_case.h"
#include "imaging/gif/gif_picture.h"

#include <QFile>
#include <QImage>
#include <QSaveFile>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

using namespace morvel::gifcodec;

namespace {

void LoadPicture(TGIFPicture& picture, const char* fileName)
{
    picture.OnGIFWarning = [](TGIFItem*, int, const QString& message) {
        std::fprintf(stderr, "warning: %s\n", message.toLocal8Bit().constData());
    };
    picture.LoadFromFile(QString::fromLocal8Bit(fileName));
}

// Walks the frames in order, and each frame's extensions, and returns the loop count of the first
// looping application extension found; -1 means no frame carries one.
int LoopCount(TGIFPicture& picture)
{
    for (const auto& frame : picture.Images())
        for (const auto& extension : frame->Extensions())
            if (auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(extension.get()))
                return loop->Loops();
    return -1;
}

int Info(const char* fileName)
{
    TGIFPicture picture;
    LoadPicture(picture, fileName);
    // The first output line holds width, height, global color count and loop count, with -1 when
    // no loop extension exists.
    std::printf("%d %d %d %d\n", picture.Width(), picture.Height(), picture.GlobalColorMap().Count(),
                LoopCount(picture));
    for (const auto& frame : picture.Images()) {
        const TGIFGraphicControlExtension* gce = frame->GraphicControlExtension();
        // A frame without a graphic control extension is reported with delay 0, disposal 0 and
        // transparent index -1.
        const int delay = gce ? gce->Delay() : 0;
        const int disposal = gce ? gce->Disposal() : 0;
        const int transparent = (gce && gce->Transparent()) ? gce->TransparentColorIndex() : -1;
        // Each frame gets one line, in file order: left, top, width, height, delay, disposal,
        // transparent index, and interlaced as 0 or 1.
        std::printf("%d %d %d %d %d %d %d %d\n", frame->Left(), frame->Top(), frame->Width(), frame->Height(), delay,
                    disposal, transparent, frame->Interlaced() ? 1 : 0);
    }
    return 0;
}

void WritePPM(const QString& fileName, int width, int height, const QByteArray& rgb)
{
    // QSaveFile writes to a temporary file and replaces fileName only on commit, so a failed write
    // leaves no partial PPM under the final name.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("Cannot create " + fileName.toStdString());
    file.write(QByteArray("P6\n") + QByteArray::number(width) + ' ' + QByteArray::number(height) + "\n255\n");
    file.write(rgb);
    if (!file.commit())
        throw std::runtime_error("Cannot write " + fileName.toStdString());
}

int Frames(const char* fileName, const char* prefix)
{
    TGIFPicture picture;
    LoadPicture(picture, fileName);
    int n = 0;
    for (const auto& frame : picture.Images()) {
        // The frame's own color map is used when it has entries, otherwise the picture's global
        // map.
        const TGIFColorMap& map =
            frame->ColorMap().Count() > 0 ? static_cast<TGIFColorMap&>(frame->ColorMap()) : picture.GlobalColorMap();
        // An empty frame becomes a 0x0 PPM holding only a header, and the pixel loop below runs
        // zero times.
        const int width = frame->Empty() ? 0 : frame->Width();
        const int height = frame->Empty() ? 0 : frame->Height();
        QByteArray rgb(qsizetype(width) * height * 3, '\0');
        for (qsizetype i = 0; i < qsizetype(width) * height; ++i) {
            const int index = frame->Data()[i];
            // Indices past the end of the chosen map leave that pixel at the zero bytes the buffer
            // was filled with, so it comes out black.
            if (index < map.Count()) {
                const QRgb color = map.Entry(index);
                rgb[i * 3] = char(qRed(color));
                rgb[i * 3 + 1] = char(qGreen(color));
                rgb[i * 3 + 2] = char(qBlue(color));
            }
        }
        // Files are named PREFIX-0.ppm, PREFIX-1.ppm and so on in frame order; n is incremented
        // only after its value is used.
        WritePPM(QString::fromLocal8Bit(prefix) + '-' + QString::number(n++) + ".ppm", width, height, rgb);
    }
    return 0;
}

QImage ReadPPM(const char* fileName)
{
    QFile file(QString::fromLocal8Bit(fileName));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(std::string("Cannot open ") + fileName);
    const QByteArray data = file.readAll();
    qsizetype pos = 0;
    // Returns the next whitespace-separated field, skipping '#' comments up to the end of their
    // line; at end of data it returns an empty array, so the toInt after it fails and the header
    // check throws.
    auto token = [&]() {
        for (;;) {
            while (pos < data.size() && morvel::IsAsciiSpace(data[pos]))
                ++pos;
            if (pos < data.size() && data[pos] == '#') {
                while (pos < data.size() && data[pos] != '\n')
                    ++pos;
                continue;
            }
            break;
        }
        const qsizetype start = pos;
        while (pos < data.size() && !morvel::IsAsciiSpace(data[pos]))
            ++pos;
        return data.mid(start, pos - start);
    };
    bool okWidth = false, okHeight = false, okMax = false;
    if (token() != "P6")
        throw std::runtime_error(std::string(fileName) + " is not a binary PPM (P6)");
    const int width = token().toInt(&okWidth);
    const int height = token().toInt(&okHeight);
    const int maxval = token().toInt(&okMax);
    if (!okWidth || !okHeight || !okMax || width <= 0 || height <= 0 || width > 65535 || height > 65535)
        throw std::runtime_error(std::string(fileName) + ": invalid PPM header");
    if (maxval != 255)
        throw std::runtime_error(std::string(fileName) + ": only PPM with maxval 255 is supported");
    // For "P6\n3 2\n255\n" the maxval token ends at offset 10, so pixels start at offset 11 and
    // must supply 3*2*3 = 18 bytes; stepping exactly one byte matters because pixel bytes may look
    // like whitespace.
    ++pos; // the single whitespace after maxval
    const qsizetype bytes = qsizetype(width) * height * 3;
    if (data.size() - pos < bytes)
        throw std::runtime_error(std::string(fileName) + ": PPM pixel data is short");
    QImage image(width, height, QImage::Format_RGB888);
    // Rows are copied one by one because QImage scan lines may be padded past width*3 bytes, while
    // PPM rows are packed.
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), data.constData() + pos + qsizetype(y) * width * 3, size_t(width) * 3);
    return image;
}

int Encode(const char* input, const char* output)
{
    TGIFPicture picture;
    picture.AssignImage(ReadPPM(input));
    picture.SaveToFile(QString::fromLocal8Bit(output));
    return 0;
}

int Usage()
{
    std::fprintf(stderr, "usage: morvel-gif info FILE\n"
                         "       morvel-gif frames FILE PREFIX\n"
                         "       morvel-gif encode IN.ppm OUT.gif\n");
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        // Each command needs its exact argument count, and anything else prints usage and exits 1;
        // any std::exception a command throws is reported with the tool's name and also exits 1.
        const std::string command = argc > 1 ? argv[1] : "";
        if (command == "info" && argc == 3)
            return Info(argv[2]);
        if (command == "frames" && argc == 4)
            return Frames(argv[2], argv[3]);
        if (command == "encode" && argc == 4)
            return Encode(argv[2], argv[3]);
        return Usage();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "morvel-gif: %s\n", error.what());
        return 1;
    }
}
