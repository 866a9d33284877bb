// Opening a page of about 1 MB of words: as one paragraph and as 4,000
// paragraphs, each at half and full size so that the growth with the
// paragraph's length shows in one run. The engine benchmarks parse and lay
// out the document; the viewer one opens the file and paints the first screen.
#include "htmlview/layout/document.h"
#include "htmlview/parse/html_parser.h"
#include "htmlview/widget/page_viewer.h"
#include "htmlview/widget/qt_text_host.h"
#include "bench_application.h"

#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fstream>
#include <string>

using namespace morvel::htmlview;
using morvel::bench::EnsureApplication;

namespace {

constexpr int PageWidth = 800;
// Words of about five bytes: 200,000 of them make a 1 MB page.
constexpr const char* Words[] = {"alpha", "be", "gamma", "delta", "ep", "zeta", "eta", "theta", "iota", "kappa"};

// words words in paragraphs of wordsPerParagraph each.
std::string Page(int words, int wordsPerParagraph)
{
    std::string page = "<html><body>";
    page.reserve(size_t(words) * 6 + 100);
    for (int i = 0; i < words; ++i) {
        if (i % wordsPerParagraph == 0)
            page += "<p>";
        else
            page += ' ';
        page += Words[(i * 7 + i / 3) % std::size(Words)];
    }
    page += "</body></html>";
    return page;
}

void LayOutPage(benchmark::State& state, const std::string& page)
{
    EnsureApplication();
    TQtTextHost host;
    TPageParser parser;
    for (auto _ : state) {
        TSectionList document(host);
        TAnchorList anchors;
        TStringSource source(page);
        parser.ParseHtml(document, anchors, source, nullptr);
        int maxWidth = 0;
        benchmark::DoNotOptimize(document.LayOut(PageWidth, maxWidth));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.size()));
}

// One paragraph of state.range(0) words.
void BM_LayOutOneParagraph(benchmark::State& state)
{
    const int words = int(state.range(0));
    LayOutPage(state, Page(words, words));
}
BENCHMARK(BM_LayOutOneParagraph)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

// The same words in state.range(0) paragraphs of 50 words.
void BM_LayOutParagraphs(benchmark::State& state)
{
    const int paragraphs = int(state.range(0));
    LayOutPage(state, Page(paragraphs * 50, 50));
}
BENCHMARK(BM_LayOutParagraphs)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

// The viewer opening one paragraph of state.range(0) words from a file and
// painting its first screen.
void BM_ViewerOpenOneParagraph(benchmark::State& state)
{
    EnsureApplication();
    const int words = int(state.range(0));
    QTemporaryDir folder;
    const std::string fileName = folder.filePath(QStringLiteral("page.html")).toStdString();
    std::ofstream(fileName, std::ios::binary) << Page(words, words);
    TPageViewer viewer;
    viewer.resize(PageWidth, 600);
    viewer.show();
    QImage screen(PageWidth, 600, QImage::Format_RGB32);
    for (auto _ : state) {
        viewer.OpenHtmlFile(fileName);
        viewer.PaintPanel()->render(&screen);
        benchmark::DoNotOptimize(viewer.DocumentHeight());
    }
}
BENCHMARK(BM_ViewerOpenOneParagraph)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

} // namespace
