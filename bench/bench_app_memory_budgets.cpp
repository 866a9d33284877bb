// Peak memory of the viewer on inputs that once took gigabytes: a huge
// encrypted text opened for the text pane, a picture of one very long row
// zoomed to fit with a filter, a page of many big pictures and an RTF of very
// many paragraphs. Each runs in a child process of its own,
// whose peak resident size the kernel reports when it ends ("peak_MB").

#include "app/core/viewing_core.h"
#include "app/window/text_pane.h"
#include "htmlview/widget/page_viewer.h"
#include "components/widgets/encoding/plain_text_load.h"
#include "crypto/managers.h"
#include "imaging/graphic_errors.h"
#include "imaging/resample.h"
#include "bench_application.h"
#include "child_peak.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

namespace fs = std::filesystem;

constexpr const char* kPassword = "secret";

using morvel::bench::PeakMegabytes;
using morvel::bench::ReportPeak;

// An encrypted text of Megabytes, made once in the temporary folder.
struct THugeText {
    fs::path folder = fs::temp_directory_path() / ("morvel-bench-text-" + std::to_string(::getpid()));
    std::string coded = (folder / "huge.cxt").string();
    explicit THugeText(int megabytes)
    {
        fs::create_directories(folder);
        const std::string plain = (folder / "huge.txt").string();
        {
            std::ofstream out(plain, std::ios::binary);
            std::string line;
            for (int i = 0; line.size() < (1 << 20); ++i)
                line += "line " + std::to_string(i) + " of a very long letter\n";
            for (int i = 0; i < megabytes; ++i)
                out << line;
        }
        morvel::THashManager hashes;
        morvel::TCipherManager ciphers;
        ciphers.SetMode(morvel::cmCTS);
        ciphers.SetHashManager(&hashes);
        ciphers.InitKey(kPassword);
        ciphers.EncodeFileTo(plain, coded);
        fs::remove(plain);
    }
    ~THugeText()
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

void OpenHugeEncryptedText(benchmark::State& state)
{
    static THugeText text(static_cast<int>(state.range(0)));
    double peak = 0;
    for (auto _ : state) {
        peak = PeakMegabytes([] {
            morvel::bench::EnsureApplication();
            morvel::TViewingCore core;
            core.Session().SetPassword(kPassword);
            const std::optional<morvel::TOpenedFile> opened = core.Open(text.coded);
            if (!opened)
                throw std::runtime_error("not opened");
            // What the text pane makes of it.
            benchmark::DoNotOptimize(morvel::DecodePlainText(opened->bytes.view()).size());
        });
    }
    ReportPeak(state, peak);
}
BENCHMARK(OpenHugeEncryptedText)->Arg(512)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Zoomed to fit a window 1,000 pixels wide with Lanczos3: refused before the
// weights are made, where they once took gigabytes.
void ZoomOneLongRow(benchmark::State& state)
{
    double peak = 0;
    for (auto _ : state) {
        peak = PeakMegabytes([] {
            QImage source(30'000'000, 1, QImage::Format_RGB32);
            source.fill(Qt::gray);
            QImage zoomed(1000, 1, QImage::Format_RGB32);
            const auto lanczos =
                std::find_if(morvel::ResamplingFilterTable.begin(), morvel::ResamplingFilterTable.end(),
                             [](const auto& row) { return row.kernel == morvel::Lanczos3Kernel; });
            try {
                morvel::ResampleBitmap(source, zoomed, lanczos->kernel, lanczos->support);
            } catch (const morvel::EGraphicError&) {}
        });
    }
    ReportPeak(state, peak);
}
BENCHMARK(ZoomOneLongRow)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A BMP of Width x Height pixels in a few bytes: run-length coded, its
// bitmap ended at once.
std::string runLengthBmp(int width, int height)
{
    std::string bytes;
    const auto put = [&bytes](uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    const uint32_t dataStart = 14 + 40 + 2 * 4;
    bytes += "BM";
    put(dataStart + 2, 4); // file size
    put(0, 4);
    put(dataStart, 4);
    put(40, 4); // the information header
    put(static_cast<uint32_t>(width), 4);
    put(static_cast<uint32_t>(height), 4);
    put(1, 2);
    put(8, 2);
    put(1, 4); // run-length coded, 8 bits
    put(2, 4); // data size
    put(2835, 4);
    put(2835, 4);
    put(2, 4); // colours used
    put(0, 4);
    put(0x00000000, 4);
    put(0x00FFFFFF, 4);
    bytes += std::string("\x00\x01", 2); // the end of the bitmap
    return bytes;
}

// A page of fifty run-length BMPs of 5000 x 5000 pixels, shown by the page
// viewer as the program shows a page.
void ShowPageOfManyPictures(benchmark::State& state)
{
    double peak = 0;
    for (auto _ : state) {
        peak = PeakMegabytes([] {
            morvel::bench::EnsureApplication();
            QTemporaryDir folder;
            std::ofstream(folder.filePath("big.bmp").toStdString(), std::ios::binary) << runLengthBmp(5000, 5000);
            std::string page;
            for (int i = 0; i < 50; ++i) {
                const std::string name = "big" + std::to_string(i) + ".bmp";
                fs::copy_file(folder.filePath("big.bmp").toStdString(),
                              folder.filePath(QString::fromStdString(name)).toStdString());
                page += "<img src=" + name + ">";
            }
            const std::string pageName = folder.filePath("page.htm").toStdString();
            std::ofstream(pageName) << page;
            morvel::htmlview::TPageViewer viewer;
            viewer.resize(800, 600);
            viewer.OpenHtmlFile(pageName);
            viewer.grab();
        });
    }
    ReportPeak(state, peak);
}
BENCHMARK(ShowPageOfManyPictures)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// An RTF of many paragraphs, loaded into the text pane: the most it shows
// (999,999 ends make the limit's 1,000,000 paragraphs), and two million,
// which it refuses.
void LoadRtfOfManyParagraphs(benchmark::State& state)
{
    const int paragraphs = static_cast<int>(state.range(0));
    double peak = 0;
    for (auto _ : state) {
        peak = PeakMegabytes([paragraphs] {
            morvel::bench::EnsureApplication();
            std::string rtf = "{\\rtf1\\ansi ";
            for (int i = 0; i < paragraphs; ++i)
                rtf += "\\par ";
            rtf += "}";
            morvel::TTextPane pane;
            morvel::LoadTextPane(pane, rtf, "many.rtf");
        });
    }
    ReportPeak(state, peak);
}
BENCHMARK(LoadRtfOfManyParagraphs)
    ->Arg(200000)
    ->Arg(999999)
    ->Arg(2000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
