// GIF codec throughput: decoding the shared test files, encoding a
// one-megapixel picture with each encoder.

#include "imaging/gif/gif_encoder.h"
#include "imaging/gif/gif_picture.h"
#include "many_frames_gif.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>

#include <random>

using namespace morvel::gifcodec;

namespace {

// The shared test pictures, found from this source file (or MORVEL_TESTDATA).
QString TestdataFolder()
{
    const QByteArray overridden = qgetenv("MORVEL_TESTDATA");
    if (!overridden.isEmpty())
        return QString::fromLocal8Bit(overridden) + QStringLiteral("/gif");
    return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../tests/testdata/gif");
}

QByteArray ReadShared(const char* name)
{
    QFile file(TestdataFolder() + '/' + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void BM_Decode(benchmark::State& state, const char* name)
{
    QByteArray bytes = ReadShared(name);
    if (bytes.isEmpty()) {
        state.SkipWithError("test file missing");
        return;
    }
    int64_t pixels = 0;
    for (auto _ : state) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        TGIFPicture picture;
        picture.LoadFromStream(buffer);
        pixels = picture.PixelCount();
        benchmark::DoNotOptimize(picture.Images().Count());
    }
    // Bytes of decoded indices (one a pixel).
    state.SetBytesProcessed(state.iterations() * pixels);
}

// A picture of drawing-like runs over 256 colours.
std::vector<uint8_t> Picture(int width, int height)
{
    std::mt19937 random(1);
    std::vector<uint8_t> pixels(size_t(width) * height);
    for (size_t i = 0; i < pixels.size();) {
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

} // namespace

BENCHMARK(BM_DecodeManyFrames)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decode, fire, "fire.gif");
BENCHMARK_CAPTURE(BM_Decode, porsche, "porsche.gif");
BENCHMARK_CAPTURE(BM_Decode, solid2, "solid2.gif");
BENCHMARK_CAPTURE(BM_Decode, wedge, "wedge.gif");
BENCHMARK_CAPTURE(BM_Decode, welcome2, "welcome2.gif");
BENCHMARK_CAPTURE(BM_Decode, x_trans, "x-trans.gif");
BENCHMARK(BM_Encode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
