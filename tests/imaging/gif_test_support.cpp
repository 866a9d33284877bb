/*
 * Wraps the GIF codec for tests. Raw image data goes through the LZW decoder or an encoder via
 * in-memory buffers, and whole files are loaded into, or saved from, a picture object. UnpackCodes
 * reads a code stream on its own, without the decoder, following the same code-width growth, so
 * tests can see exactly what an encoder emitted. LoadBytes turns warnings and exceptions into
 * fields of its result instead of letting them escape.
 */
#include "gif_test_support.h"

#include "imaging/gif/gif_encoder.h"
#include "imaging/gif/lzw_decoder.h"

#include <QFile>
#include <stdexcept>

namespace morvel::gifcodec::test {

std::vector<int> UnpackCodes(const QByteArray& imageData)
{
    // The first byte is the minimum code size. The sub-blocks after it are joined into one run of
    // bytes, stopping at the zero-length terminator.
    const int minCodeSize = static_cast<uint8_t>(imageData[0]);
    QByteArray bytes;
    for (qsizetype pos = 1; pos < imageData.size();) {
        const int n = static_cast<uint8_t>(imageData[pos++]);
        if (n == 0)
            break;
        bytes.append(imageData.mid(pos, n));
        pos += n;
    }
    // The clear code is 2^minCodeSize and the end code the one after it, so the first free table
    // slot is clear + 2. For example, minCodeSize 2 gives clear 4, end 5, first free 6, and codes
    // 3 bits wide.
    const int clear = 1 << minCodeSize;
    int width = minCodeSize + 1;
    int nextFree = clear + 2;
    bool first = true;
    std::vector<int> codes;
    uint64_t bits = 0;
    int count = 0;
    qsizetype pos = 0;
    for (;;) {
        while (count < width && pos < bytes.size()) {
            bits |= static_cast<uint64_t>(static_cast<uint8_t>(bytes[pos++])) << count;
            count += 8;
        }
        // A partial code at the end, or data that ends without an end code, closes the list.
        if (count < width)
            break;
        const int code = static_cast<int>(bits & ((1u << width) - 1));
        bits >>= width;
        count -= width;
        codes.push_back(code);
        if (code == clear + 1)
            break;
        if (code == clear) {
            width = minCodeSize + 1;
            nextFree = clear + 2;
            first = true;
            continue;
        }
        // The first code after a clear adds no table entry; each later code adds one. The width
        // grows when the next free slot reaches 2^width, so at width 3 nextFree turning 8 moves to
        // width 4. Growth stops at 12 bits, and the table at 4096.
        if (!first && nextFree < 4096 && ++nextFree >= (1 << width) && width < 12)
            ++width;
        first = false;
    }
    return codes;
}

std::vector<uint8_t> Decode(const QByteArray& imageData, int width, int height, bool interlaced, QStringList* warnings,
                            uint8_t fill)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height, fill);
    // QBuffer needs a non-const byte array, so the data is read from a copy.
    QByteArray copy = imageData;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    // Each decoder message is appended as text to warnings, but only when a list was given.
    TLZWDecoder::Decode(buffer, pixels.data(), width, height, interlaced, [warnings](GIFMessage message) {
        if (warnings)
            warnings->append(QString::fromLatin1(GIFMessageText(message)));
    });
    return pixels;
}

QByteArray Encode(const std::vector<uint8_t>& pixels, int width, int height, int bits, int encoderKind, bool interlaced)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    MakeGIFEncoder(encoderKind)->EncodePixels(buffer, bits, 1 << bits, pixels.data(), interlaced, height, width);
    return buffer.data();
}

Loaded LoadBytes(const QByteArray& bytes)
{
    Loaded result;
    result.picture = std::make_unique<TGIFPicture>();
    // The handler holds result by reference. It is cleared once loading ends, before result is
    // returned, so the picture never keeps a reference to the local.
    result.picture->OnGIFWarning = [&result](TGIFItem*, int, const QString& message) {
        result.warnings.append(message);
    };
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    try {
        result.picture->LoadFromStream(buffer);
    } catch (const std::exception& error) {
        // A failed load keeps the partly loaded picture and records the message, so error is
        // non-empty only on failure.
        result.error = error.what();
    }
    result.picture->OnGIFWarning = nullptr;
    return result;
}

QByteArray SaveBytes(TGIFPicture& picture)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    picture.SaveToStream(buffer);
    return buffer.data();
}

QByteArray ReadFileBytes(const QString& fileName)
{
    QFile file(fileName);
    // Throws rather than returning empty bytes, so a missing data file fails the test visibly.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot open " + fileName.toStdString());
    return file.readAll();
}

QString SharedGif(const char* name)
{
    // The shared test data folder comes from a macro fixed when the tests are built.
    return QStringLiteral(MORVEL_SHARED_TESTDATA "/gif/") + QString::fromLatin1(name);
}

} // namespace morvel::gifcodec::test
