// Parsing and laying out a page of about 1 MB: the long GIF89a document of
// the test data, repeated, with a table and a list after each copy. Reports
// milliseconds per page.
#include "htmlview/layout/document.h"
#include "htmlview/parse/html_parser.h"
#include "htmlview/widget/qt_text_host.h"
#include "bench_application.h"

#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <string>

using namespace morvel::htmlview;

namespace {

// This is the target size. Whole copies are appended until the page reaches 1 << 20 = 1,048,576
// bytes, so the page ends up somewhat larger.
constexpr size_t PageSize = 1 << 20;

// Pictures are asked for and never had, so no file is read.
class TNoImagesHost : public TQtTextHost, public TViewerEvents {
public:
    // The host serves as its own event sink.
    TViewerEvents& Events() override { return *this; }
    // Only image requests are reported as handled; every other event reads as unhandled.
    bool Handles(TViewerEvent event) const override { return event == veImageRequest; }
};

using morvel::bench::EnsureApplication;

const std::string& MegabytePage()
{
    // The page is built once and shared by both benchmarks, so reading the file and assembling the
    // page stay outside the timing.
    static const std::string page = [] {
        // The path is found relative to this source file's folder, not the working directory.
        QFile file(QFileInfo(QStringLiteral(__FILE__)).absolutePath() +
                   QStringLiteral("/../tests/testdata/html/gifstandard/GIF89a.html"));
        std::string source = file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
        std::string extra = "<table border=1 cellpadding=2>";
        for (int row = 0; row < 20; ++row) {
            extra += "<tr>";
            for (int col = 0; col < 5; ++col)
                extra += "<td>cell " + std::to_string(row) + "," + std::to_string(col) + " <b>bold</b></td>";
        }
        extra += "</table><ol>";
        for (int item = 0; item < 30; ++item)
            extra += "<li>item <a href=\"#x" + std::to_string(item) + "\">link</a> &amp; text";
        extra += "</ol>";
        // Without the test file, the page is built from a short fallback paragraph instead, still
        // followed by the table and the list.
        if (source.empty())
            source = "<p>The test page is missing: <b>bold</b> <i>italic</i> text.";
        std::string result;
        while (result.size() < PageSize)
            result += source + extra;
        return result;
    }();
    return page;
}

void BM_ParseAndLayOutOneMegabyte(benchmark::State& state)
{
    EnsureApplication();
    const std::string& page = MegabytePage();
    TNoImagesHost host;
    TPageParser parser;
    for (auto _ : state) {
        // The document and anchor list are fresh each iteration, so every pass parses into an
        // empty document; the parser itself is reused.
        TSectionList document(host);
        TAnchorList anchors;
        TStringSource source(page);
        parser.ParseHtml(document, anchors, source, nullptr);
        int maxWidth = 0;
        benchmark::DoNotOptimize(document.LayOut(800, maxWidth));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.size()));
}
BENCHMARK(BM_ParseAndLayOutOneMegabyte)->Unit(benchmark::kMillisecond);

void BM_ParseOnlyOneMegabyte(benchmark::State& state)
{
    EnsureApplication();
    const std::string& page = MegabytePage();
    TNoImagesHost host;
    TPageParser parser;
    for (auto _ : state) {
        TSectionList document(host);
        TAnchorList anchors;
        TStringSource source(page);
        parser.ParseHtml(document, anchors, source, nullptr);
        // This is the same pass without LayOut, so the gap between the two benchmarks is the
        // layout cost.
        benchmark::DoNotOptimize(document.Count());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.size()));
}
BENCHMARK(BM_ParseOnlyOneMegabyte)->Unit(benchmark::kMillisecond);

} // namespace
