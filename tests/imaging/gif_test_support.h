#pragma once
// Helpers of the GIF tests: code streams built by hand, pictures in memory.

#include "imaging/gif/gif_picture.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace morvel::gifcodec::test {

// Packs codes least significant bit first, each at its own width.
class CodePacker {
public:
    void Put(int code, int width)
    {
        bits_ |= static_cast<uint64_t>(code) << count_;
        count_ += width;
        while (count_ >= 8) {
            bytes_.push_back(static_cast<char>(bits_ & 0xFF));
            bits_ >>= 8;
            count_ -= 8;
        }
    }
    // The image data: minimum code size, sub-blocks of blockSize, terminator.
    QByteArray ImageData(int minCodeSize, int blockSize = 255, bool terminate = true)
    {
        QByteArray bytes = bytes_;
        if (count_ > 0)
            bytes.push_back(static_cast<char>(bits_ & 0xFF));
        QByteArray out;
        out.push_back(static_cast<char>(minCodeSize));
        for (qsizetype pos = 0; pos < bytes.size(); pos += blockSize) {
            const qsizetype n = std::min<qsizetype>(blockSize, bytes.size() - pos);
            out.push_back(static_cast<char>(n));
            out.append(bytes.mid(pos, n));
        }
        if (terminate)
            out.push_back('\0');
        return out;
    }

private:
    QByteArray bytes_;
    uint64_t bits_ = 0;
    int count_ = 0;
};

// Reads the codes of image data back, widening as a decoder's table grows.
std::vector<int> UnpackCodes(const QByteArray& imageData);

// Decodes image data into width x height indices (filled with fill first).
std::vector<uint8_t> Decode(const QByteArray& imageData, int width, int height, bool interlaced = false,
                            QStringList* warnings = nullptr, uint8_t fill = 0);

// Encodes indices with the LZW (kind 0) or run-length (kind 1) encoder.
QByteArray Encode(const std::vector<uint8_t>& pixels, int width, int height, int bits, int encoderKind = 0,
                  bool interlaced = false);

// A picture loaded from bytes, its warnings collected.
struct Loaded {
    std::unique_ptr<TGIFPicture> picture;
    QStringList warnings;
    std::string error; // empty when loading succeeded
};
Loaded LoadBytes(const QByteArray& bytes);
QByteArray SaveBytes(TGIFPicture& picture);
QByteArray ReadFileBytes(const QString& fileName);
QString SharedGif(const char* name);

} // namespace morvel::gifcodec::test
