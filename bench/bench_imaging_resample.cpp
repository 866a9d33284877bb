// Resampling speed per filter row (source megapixels per second) for the
// image pane's typical zooms, and colour reduction of a one-megapixel photo.
// Run under `taskset -c 0` for the figure of one core. Enlarging with
// "Lanczos3" runs at two sizes, beside libvips' resize with its Lanczos
// kernel when libvips is at hand.

#include <benchmark/benchmark.h>

#include <QImage>
#include <cstdint>

#include "imaging/color_reduction.h"
#include "imaging/resample.h"

#ifdef MORVEL_BENCH_VIPS
#include <vips/vips.h>
#endif

namespace {

// A smooth picture with some detail, 32-bit like a screen bitmap.
QImage Photo(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // A fixed seed and a fixed step give the same pixels on every run, so figures from
            // different runs compare; n, the top four bits, is 0..15.
            noise = noise * 1664525u + 1013904223u;
            const int n = int(noise >> 28);
            // Each channel is a gradient plus the noise, kept to a byte by the mask; near the
            // right edge 254 + n wraps to a low value, which adds detail.
            line[x] = qRgb((x * 255 / width + n) & 0xFF, (y * 255 / height + n) & 0xFF, ((x + y) / 7 + n) & 0xFF);
        }
    }
    return image;
}

void Resample(benchmark::State& state, int fromWidth, int fromHeight, int toWidth, int toHeight)
{
    // The DenseRange argument picks table row 0..10, and the label puts that row's name beside its
    // figures.
    const morvel::ResamplingFilter& filter = morvel::ResamplingFilterTable[size_t(state.range(0))];
    state.SetLabel(filter.name);
    const QImage photo = Photo(fromWidth, fromHeight);
    for (auto _ : state) {
        // Each pass gets its own source and a new destination, so the time includes allocating the
        // destination.
        QImage src = photo;
        QImage dst(toWidth, toHeight, QImage::Format_RGB32);
        morvel::ResampleBitmap(src, dst, filter.kernel, filter.support);
        // Keeps the result live so the compiler cannot drop the resample.
        benchmark::DoNotOptimize(dst.constBits());
    }
    // kIsRate divides by elapsed time: 4000 × 3000 is 12 Mpx, so 50 passes in one second report
    // 600 src_Mpx/s.
    state.counters["src_Mpx/s"] = benchmark::Counter(double(fromWidth) * fromHeight * double(state.iterations()) / 1e6,
                                                     benchmark::Counter::kIsRate);
}

void BM_Downscale4000x3000To1000x750(benchmark::State& state)
{
    Resample(state, 4000, 3000, 1000, 750);
}
void BM_Upscale800x600To1920x1440(benchmark::State& state)
{
    Resample(state, 800, 600, 1920, 1440);
}
BENCHMARK(BM_Downscale4000x3000To1000x750)->DenseRange(0, 10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Upscale800x600To1920x1440)->DenseRange(0, 10)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 24-bit photograph enlarged by 7/6 with "Lanczos3", as the resize
// driver does it.
void BM_EnlargeLanczos(benchmark::State& state)
{
    const int width = int(state.range(0)), height = int(state.range(1));
    // Width rounds down and height up: 600 × 400 becomes 700 × 467, and 6000 × 4000 becomes 7000 ×
    // 4667.
    const int toWidth = width * 7 / 6, toHeight = (height * 7 + 5) / 6;
    const QImage photo = Photo(width, height).convertToFormat(QImage::Format_BGR888);
    for (auto _ : state) {
        QImage src = photo;
        QImage dst(toWidth, toHeight, QImage::Format_BGR888);
        morvel::ResampleBitmap(src, dst, morvel::Lanczos3Kernel, 3.0f);
        benchmark::DoNotOptimize(dst.constBits());
    }
    state.counters["src_Mpx/s"] =
        benchmark::Counter(double(width) * height * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EnlargeLanczos)->Args({600, 400})->Args({6000, 4000})->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef MORVEL_BENCH_VIPS
// The same enlargement by libvips from memory to memory.
void BM_EnlargeLanczosVips(benchmark::State& state)
{
    // The static runs VIPS_INIT once per process; if it failed, every later run of this benchmark
    // skips.
    static const bool started = VIPS_INIT("bench_imaging_resample") == 0;
    if (!started) {
        state.SkipWithError("libvips did not start");
        return;
    }
    const int width = int(state.range(0)), height = int(state.range(1));
    const int toWidth = width * 7 / 6, toHeight = (height * 7 + 5) / 6;
    // Rows of 1800 and 18000 bytes are multiples of four, so the image has no scanline padding and
    // holds the packed width × height × 3 bytes that libvips is told of.
    const QImage photo = Photo(width, height).convertToFormat(QImage::Format_RGB888);
    for (auto _ : state) {
        VipsImage* in = vips_image_new_from_memory(photo.constBits(), size_t(photo.sizeInBytes()), width, height, 3,
                                                   VIPS_FORMAT_UCHAR);
        VipsImage* out = nullptr;
        size_t size = 0;
        void* pixels = nullptr;
        // Separate horizontal and vertical scales give exactly the output size of the morvel run.
        if (in && vips_resize(in, &out, double(toWidth) / width, "vscale", double(toHeight) / height, "kernel",
                              VIPS_KERNEL_LANCZOS3, nullptr) == 0)
            pixels = vips_image_write_to_memory(out, &size);
        if (out)
            g_object_unref(out);
        if (in)
            g_object_unref(in);
        // A failure ends the benchmark, so no time is reported for work that did not happen.
        if (!pixels) {
            state.SkipWithError("libvips failed");
            return;
        }
        benchmark::DoNotOptimize(pixels);
        g_free(pixels);
    }
    state.counters["src_Mpx/s"] =
        benchmark::Counter(double(width) * height * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EnlargeLanczosVips)->Args({600, 400})->Args({6000, 4000})->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

void BM_ColorReduction1MP(benchmark::State& state)
{
    using namespace morvel::gifcodec;
    // ArgsProduct runs every pairing: three methods × four dither kinds, twelve runs.
    const auto method = ReductionMethod(state.range(0));
    const auto dither = DitherMethod(state.range(1));
    // 1280 × 800 is 1,024,000 pixels, the one megapixel of the counter.
    const QImage photo = Photo(1280, 800);
    for (auto _ : state) {
        QImage src = photo;
        const QImage result = ConvertToPaletteBitmap(src, method, dither);
        benchmark::DoNotOptimize(result.constBits());
    }
    state.counters["Mpx/s"] =
        benchmark::Counter(1280.0 * 800 * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ColorReduction1MP)->ArgsProduct({{6, 7, 8}, {0, 1, 2, 5}})->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
