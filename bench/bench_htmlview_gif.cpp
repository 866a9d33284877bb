// Decoding of the test GIFs by the HTML viewer's own decoder (parse, LZW and
// strip composition), in decoded pixels per second.
#include "htmlview/images/viewer_gif.h"
#include "many_frames_gif.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>

using namespace morvel::htmlview;

namespace {

void DecodeGif(benchmark::State& state, const QByteArray& bytes)
{
    int64_t pixels = 0;
    for (auto _ : state) {
        bool single = false;
        auto gif = LoadGIFStream(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), single);
        if (!gif) {
            state.SkipWithError("decoding failed");
            return;
        }
        pixels += int64_t(gif->Width()) * gif->Height() * gif->NumFrames();
        benchmark::DoNotOptimize(gif.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
    state.counters["Mpx/s"] = benchmark::Counter(double(pixels) / 1e6, benchmark::Counter::kIsRate);
}

// A file of state.range(0) one-pixel frames; two sizes show how the time
// grows with the frame count.
void BM_DecodeManyFrames(benchmark::State& state)
{
    const std::vector<uint8_t> file = morvel::bench::ManyFramesGif(int(state.range(0)));
    for (auto _ : state) {
        bool single = false;
        auto gif = LoadGIFStream(file.data(), file.size(), single);
        if (!gif) {
            state.SkipWithError("decoding failed");
            return;
        }
        benchmark::DoNotOptimize(gif->NumFrames());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DecodeManyFrames)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The test pictures, found from this source file (or MORVEL_TESTDATA).
QString GifFolder()
{
    const QByteArray overridden = qgetenv("MORVEL_TESTDATA");
    if (!overridden.isEmpty())
        return QString::fromLocal8Bit(overridden) + QStringLiteral("/gif");
    return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../tests/testdata/gif");
}

const bool Registered = [] {
    const QDir dir(GifFolder());
    for (const QString& name : dir.entryList({QStringLiteral("*.gif")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        benchmark::RegisterBenchmark(("ViewerGifDecode/" + name.toStdString()).c_str(), DecodeGif, file.readAll());
    }
    return true;
}();

} // namespace
