// The exact bytes of written frames and files. The digests were taken from
// the straightforward encoder and colour mapping; any faster path must write
// the very same files, since other readers and earlier output depend on it.

#include "gif_test_support.h"

#include <QCryptographicHash>
#include <QImage>
#include <gtest/gtest.h>

namespace morvel::gifcodec::test {
namespace {

// The digest is returned as hex text, so a mismatch prints both digests readably in the failure
// message.
std::string Sha256(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

// A smooth ramp with some noise on top, as photographs give: long strings
// where the ramp is flat, short ones where the noise wins.
uint8_t PhotoLike(int x, int y, int colors, uint32_t& state)
{
    // This is a 32-bit linear congruential step. Unsigned wrap-around keeps it well defined and
    // identical on every platform, which the fixed digests rely on.
    state = state * 1664525u + 1013904223u;
    // The top 3 bits give 0 to 7, so the noise runs from -3 to +4.
    const int noise = int(state >> 29) - 3;
    // The ramp steps every 7 columns and every 5 rows and wraps at the table size, which gives
    // flat stretches.
    const int ramp = (x / 7 + y / 5) % colors;
    // Clamping keeps the value a valid index. With 2 colours, a ramp of 1 and noise of +4 give 5,
    // which is written as 1.
    return static_cast<uint8_t>(std::clamp(ramp + noise, 0, colors - 1));
}

std::vector<uint8_t> Indices(int width, int height, int bits, bool noisy)
{
    const int colors = 1 << bits;
    // The seed depends on the bit depth, so equal sizes at different depths still get different
    // pixels. At 8 bits the seed is 63353.
    uint32_t state = uint32_t(bits) * 7919u + 1u;
    std::vector<uint8_t> pixels(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (noisy) {
                state = state * 1664525u + 1013904223u;
                // Taking the top byte modulo a power of two keeps its low bits, which spreads the
                // pixels evenly over the table.
                pixels[size_t(y) * width + x] = static_cast<uint8_t>((state >> 24) % colors);
            } else {
                // PhotoLike advances the same state by reference, so its noise continues from
                // pixel to pixel and across rows.
                pixels[size_t(y) * width + x] = PhotoLike(x, y, colors, state);
            }
        }
    return pixels;
}

// Each case fixes the picture size, its depth, the noise and the encoding. encoderKind 1 is the
// run-length path, and sha256 is the digest of the coded frame.
struct FrameCase {
    const char* why;
    int width;
    int height;
    int bits;
    bool noisy;
    int encoderKind;
    bool interlaced;
    const char* sha256;
};

// clang-format off
const FrameCase kFrames[] = {
    {"2 colours, longest strings",        517, 300, 1, false, 0, false, "08c18b206144a7a3f9db2fa63cdddd4823d2785b1476089502ca7d722f9e9df6"},
    {"4 colours, many clears",            700, 400, 2, true,  0, false, "af303ec93809f8e51cac311b3a93ca5a947b01492aa9af00ac18866f632a9bba"},
    {"16 colours, photo-like",            640, 480, 4, false, 0, false, "8e156fc6bbb3d2590def91a5e4b02a344ef402701909d8c7c6da6df4b57fdf5a"},
    {"64 colours, many clears",           800, 600, 6, true,  0, false, "1fc1f47b0e97d5e457c9318b82ad11a78b3ac73c729d290ff209f9571b3b4dc7"},
    {"128 colours, photo-like",           640, 480, 7, false, 0, false, "17a1fd4e2784c00fc221f8e5fc268e7f2245999275fd8852751cad149a2dad60"},
    {"256 colours, photo-like",          1001, 733, 8, false, 0, false, "4629c6fdee6a7e7e5e5939b9b4bfccf533ceb5ed4f3b9beb1cba84fc1c0975a7"},
    {"256 colours, noise",                900, 700, 8, true,  0, false, "c282cf78722bf27101914dbd8c419f7b01111f48ad45448d8ff21e7b40bc445d"},
    {"256 colours, interlaced",           333, 257, 8, false, 0, true,  "b7e7de51ff3dce888478519e394e64e51e5c9afa14d1768a3141c0c85c9ea21e"},
    {"256 colours, run-length",           640, 480, 8, false, 1, false, "f1e2add014cdc23a1a11e4326ccb118f4e08fe9e43afee82f87d6ea26136fbbe"},
    {"8 colours, run-length, interlaced", 211, 123, 3, true,  1, true,  "65e5887fab7e8d10b12c91cf0a265be9ab6561df349829bf02b128984407d23c"},
};
// clang-format on

TEST(GifWrittenBytes, FramesAreByteExact)
{
    for (const FrameCase& c : kFrames) {
        SCOPED_TRACE(c.why);
        const std::vector<uint8_t> pixels = Indices(c.width, c.height, c.bits, c.noisy);
        // Encode gives the coded pixel data that follows an image descriptor, as in
        // FrameFlagsAreRebuilt. The digest therefore covers the code stream only, not a file
        // header or a table.
        EXPECT_EQ(Sha256(Encode(pixels, c.width, c.height, c.bits, c.encoderKind, c.interlaced)), c.sha256);
    }
}

// A true-colour picture: ramps in red and green, noise in blue.
QImage TrueColourPicture(int width, int height)
{
    // At 613 pixels a row is 1839 bytes, which Qt pads to a 4-byte boundary. That is why each row
    // is filled through its own scanLine pointer.
    QImage image(width, height, QImage::Format_RGB888);
    uint32_t state = 12345;
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            // Red runs from 0 at x = 0 to 612 × 255 / 613 = 254 in the last column. Green does the
            // same down the rows.
            row[3 * x] = static_cast<uchar>(x * 255 / width);
            row[3 * x + 1] = static_cast<uchar>(y * 255 / height);
            // state >> 27 is 0 to 31, so blue stays between 112 and 143.
            row[3 * x + 2] = static_cast<uchar>(128 + int(state >> 27) - 16);
        }
    }
    return image;
}

// The two method numbers are passed to the picture's settings as they stand; why names the
// combination they select.
struct FileCase {
    const char* why;
    int reductionMethod;
    int ditherMethod;
    const char* sha256;
};

// clang-format off
const FileCase kFiles[] = {
    {"default settings: cube, nearest colour", 6, 0, "426769f3b07c5031f836a1a097e663c618219790d136b9979cee043d731fabf0"},
    {"cube, Floyd-Steinberg",                   6, 1, "c747ea7254a9bc0fe02739678648dbdac13dd8246d030d52cf0d81e93fdd0b41"},
    {"256 greys",                               5, 0, "ed572b3d78e9fe116a7616a1bee97c332d811e1fa6cc42850b156c29dc0ddea1"},
    {"black and white",                         4, 0, "d4d7d8376c62cd6732a8f032775380029527ecefe6b069c18fb280b7c553e032"},
    {"octree, nearest colour",                  7, 0, "a7771a71d49d257c91e39a455099691892a3767e56f5597b592f478a736a8f0a"},
    {"halftone, nearest colour",                2, 0, "2c211149fe97652aee9cb22d88d4d12a4668a84e8b26c0d19551f4a23cd02e34"},
    {"four greys, Burkes",                      3, 6, "fed34688dd8a09f6dc3c4bb59737a4c6d4349e90dce394cb8378ecc087014d37"},
};
// clang-format on

TEST(GifWrittenBytes, TrueColourPicturesAreByteExact)
{
    // One source serves every case, so only the settings differ between the digests.
    const QImage source = TrueColourPicture(613, 411);
    for (const FileCase& c : kFiles) {
        SCOPED_TRACE(c.why);
        // A fresh picture is made per case, so nothing from an earlier case carries over.
        TGIFPicture picture;
        picture.Settings().ReductionMethod = c.reductionMethod;
        picture.Settings().DitherMethod = c.ditherMethod;
        picture.AssignImage(source);
        EXPECT_EQ(Sha256(SaveBytes(picture)), c.sha256);
    }
}

TEST(GifWrittenBytes, EveryTrueColourFormatWritesTheSameFile)
{
    // This test expects the same kFiles digests, so the written file must not depend on the byte
    // layout of the source.
    const QImage source = TrueColourPicture(613, 411);
    // Formats that hold the very same colours, the last read through a copy
    // (a picture with an alpha channel would also get a mask).
    for (QImage::Format format : {QImage::Format_BGR888, QImage::Format_RGB32, QImage::Format_RGBX8888})
        for (const FileCase& c : kFiles) {
            SCOPED_TRACE(testing::Message() << c.why << ", format " << int(format));
            TGIFPicture picture;
            picture.Settings().ReductionMethod = c.reductionMethod;
            picture.Settings().DitherMethod = c.ditherMethod;
            // Converting keeps every colour. BGR888 swaps the byte order, while RGB32 and RGBX8888
            // add a fourth byte that carries no transparency.
            picture.AssignImage(source.convertToFormat(format));
            EXPECT_EQ(Sha256(SaveBytes(picture)), c.sha256);
        }
}

} // namespace
} // namespace morvel::gifcodec::test
