// Decoding of the test GIFs by the HTML viewer's own decoder (parse, LZW and
// strip composition), in decoded pixels per second.
#include "htmlview/viewer_gif.h"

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
