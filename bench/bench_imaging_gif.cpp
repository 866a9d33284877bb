// GIF codec throughput: decoding the shared test files, encoding a
// one-megapixel picture with each encoder, and writing a photograph as our
// picture class does by default (216-colour cube, nearest colour, LZW) at two
// sizes, its LZW part side by side with giflib's when giflib is at hand.

#include "imaging/color_reduction.h"
#include "imaging/gif/gif_encoder.h"
#include "imaging/gif/gif_picture.h"
#include "many_frames_gif.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>

#include <random>

#ifdef MORVEL_BENCH_GIFLIB
#include <gif_lib.h>
#endif

using namespace morvel::gifcodec;

namespace {

// The shared test pictures, found from this source file (or MORVEL_TESTDATA).
QString TestdataFolder()
{
    // A non-empty MORVEL_TESTDATA takes precedence, and its gif subfolder is used.
    const QByteArray overridden = qgetenv("MORVEL_TESTDATA");
    if (!overridden.isEmpty())
        return QString::fromLocal8Bit(overridden) + QStringLiteral("/gif");
    return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../tests/testdata/gif");
}

QByteArray ReadShared(const char* name)
{
    QFile file(TestdataFolder() + '/' + QString::fromLatin1(name));
    // An unreadable file gives an empty array, which BM_Decode treats as missing.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void BM_Decode(benchmark::State& state, const char* name)
{
    QByteArray bytes = ReadShared(name);
    // A file that exists but is empty is also skipped as missing.
    if (bytes.isEmpty()) {
        state.SkipWithError("test file missing");
        return;
    }
    int64_t pixels = 0;
    for (auto _ : state) {
        // QBuffer needs a non-const array, hence the local copy. A fresh buffer and picture in
        // each iteration make every pass a full decode from the start.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        TGIFPicture picture;
        picture.LoadFromStream(buffer);
        // The count is kept from the last iteration; the byte total assumes each pass decodes the
        // same number of pixels.
        pixels = picture.PixelCount();
        benchmark::DoNotOptimize(picture.Images().Count());
    }
    // Bytes of decoded indices (one a pixel).
    state.SetBytesProcessed(state.iterations() * pixels);
}

// A picture of drawing-like runs over 256 colours.
std::vector<uint8_t> Picture(int width, int height)
{
    // The seed is fixed at 1, so every run encodes the same picture.
    std::mt19937 random(1);
    std::vector<uint8_t> pixels(size_t(width) * height);
    for (size_t i = 0; i < pixels.size();) {
        // Runs are 1 to 24 equal pixels long. The inner loop stops at the end of the picture, so
        // the last run may be cut short.
        const size_t run = 1 + random() % 24;
        const auto color = static_cast<uint8_t>(random());
        for (size_t k = 0; k < run && i < pixels.size(); ++k)
            pixels[i++] = color;
    }
    return pixels;
}

void BM_Encode(benchmark::State& state)
{
    const int width = 1000, height = 1000;
    const std::vector<uint8_t> pixels = Picture(width, height);
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        // range(0) picks the encoder, and the label below calls 1 run-length and anything else
        // LZW. The encoder is made inside the loop, so its construction is timed too.
        MakeGIFEncoder(int(state.range(0)))->EncodePixels(buffer, 8, 256, pixels.data(), false, height, width);
        benchmark::DoNotOptimize(buffer.data().size());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(pixels.size()));
    state.SetLabel(state.range(0) == 1 ? "run-length" : "lzw");
}

// Loading a file of state.range(0) one-pixel frames; two sizes show how the
// time grows with the frame count.
void BM_DecodeManyFrames(benchmark::State& state)
{
    // The file is generated once before timing and copied into a QByteArray for QBuffer.
    const std::vector<uint8_t> file = morvel::bench::ManyFramesGif(int(state.range(0)));
    QByteArray bytes(reinterpret_cast<const char*>(file.data()), qsizetype(file.size()));
    for (auto _ : state) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        TGIFPicture picture;
        picture.LoadFromStream(buffer);
        benchmark::DoNotOptimize(picture.Images().Count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A smooth picture with some noise, as photographs are, in 24 bits.
QImage Photo(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    // A linear congruential step runs per pixel, and its top four bits give noise n from 0 to 15.
    uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int n = int(noise >> 28);
            // Each channel is a gradient plus n, wrapped by & 0xFF: red follows x, green follows
            // y, and blue follows the diagonal. For example, at x = width/2, red is about 127 + n.
            line[3 * x] = uchar((x * 255 / width + n) & 0xFF);
            line[3 * x + 1] = uchar((y * 255 / height + n) & 0xFF);
            line[3 * x + 2] = uchar(((x + y) / 7 + n) & 0xFF);
        }
    }
    return image;
}

// The whole default write of a true-colour picture: colour mapping and LZW.
void BM_WritePhoto(benchmark::State& state)
{
    const QImage photo = Photo(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        TGIFPicture picture;
        // Both AssignImage and SaveToStream are inside the loop, so colour mapping and encoding
        // are timed together.
        picture.AssignImage(photo);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        picture.SaveToStream(buffer);
        benchmark::DoNotOptimize(buffer.data().size());
    }
    // Items are pixels: 1000×750 gives 750,000 per iteration and 4000×3000 gives 12,000,000.
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}

// The photograph's indices through the 216-colour cube.
std::vector<uint8_t> PhotoIndices(int width, int height)
{
    QImage photo = Photo(width, height);
    const QImage indexed = ConvertToPaletteBitmap(photo, ReductionMethod::ColorCube, DitherMethod::Nearest);
    std::vector<uint8_t> pixels(size_t(width) * height);
    // Rows are copied one by one because QImage scan lines may be padded past width bytes.
    for (int y = 0; y < height; ++y)
        std::copy_n(indexed.constScanLine(y), width, pixels.data() + size_t(y) * width);
    return pixels;
}

void BM_LzwPhoto(benchmark::State& state)
{
    const int width = int(state.range(0)), height = int(state.range(1));
    // Colour mapping happens once here, so only encoder 0's LZW work is timed, for comparison with
    // BM_WritePhoto and the giflib run.
    const std::vector<uint8_t> pixels = PhotoIndices(width, height);
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        MakeGIFEncoder(0)->EncodePixels(buffer, 8, 256, pixels.data(), false, height, width);
        benchmark::DoNotOptimize(buffer.data().size());
    }
    state.SetItemsProcessed(state.iterations() * width * height);
}

#ifdef MORVEL_BENCH_GIFLIB
int AppendToBuffer(GifFileType* file, const GifByteType* bytes, int count)
{
    // UserData is the QByteArray given to EGifOpen, and returning count reports every byte as
    // written.
    static_cast<QByteArray*>(file->UserData)->append(reinterpret_cast<const char*>(bytes), count);
    return count;
}

// The same indices as a whole file through giflib (its writer is LZW only).
void BM_LzwPhotoGiflib(benchmark::State& state)
{
    const int width = int(state.range(0)), height = int(state.range(1));
    std::vector<uint8_t> pixels = PhotoIndices(width, height);
    // The 256 entries match the 8-bit colour resolution passed to the screen descriptor.
    std::vector<GifColorType> colors(256);
    for (auto _ : state) {
        QByteArray bytes;
        int error = 0;
        GifFileType* file = EGifOpen(&bytes, AppendToBuffer, &error);
        ColorMapObject* map = GifMakeMapObject(256, colors.data());
        // Each step runs only if the previous ones succeeded, and the line loop below stops at the
        // first failure.
        bool ok = file && map && EGifPutScreenDesc(file, width, height, 8, 0, map) == GIF_OK &&
                  EGifPutImageDesc(file, 0, 0, width, height, false, nullptr) == GIF_OK;
        for (int y = 0; ok && y < height; ++y)
            ok = EGifPutLine(file, pixels.data() + size_t(y) * width, width) == GIF_OK;
        // The map is freed and the file closed even after a failure, and only then is the run
        // skipped.
        GifFreeMapObject(map);
        if (!file || EGifCloseFile(file, &error) != GIF_OK || !ok) {
            state.SkipWithError("giflib failed");
            return;
        }
        benchmark::DoNotOptimize(bytes.size());
    }
    state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(BM_LzwPhotoGiflib)->Args({1000, 750})->Args({4000, 3000})->Unit(benchmark::kMillisecond);
#endif

} // namespace

// These are registered after the anonymous namespace closes. Both sizes match the giflib benchmark
// so the results line up.
BENCHMARK(BM_WritePhoto)->Args({1000, 750})->Args({4000, 3000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzwPhoto)->Args({1000, 750})->Args({4000, 3000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeManyFrames)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);
// Each capture names one shared test file, and a missing file skips only its own benchmark.
BENCHMARK_CAPTURE(BM_Decode, fire, "fire.gif");
BENCHMARK_CAPTURE(BM_Decode, porsche, "porsche.gif");
BENCHMARK_CAPTURE(BM_Decode, solid2, "solid2.gif");
BENCHMARK_CAPTURE(BM_Decode, wedge, "wedge.gif");
BENCHMARK_CAPTURE(BM_Decode, welcome2, "welcome2.gif");
BENCHMARK_CAPTURE(BM_Decode, x_trans, "x-trans.gif");
// Arg 0 runs the LZW encoder and Arg 1 the run-length one.
BENCHMARK(BM_Encode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
