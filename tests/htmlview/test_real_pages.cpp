// Real manuals that nobody here wrote: every page of a Debian package of
// HTML manuals (Texinfo output, HTML 4) is shown by the viewer as a user
// sees it, scrolled from top to bottom, and must have the words that a text
// browser shows, in the same order. build.sh installs the package and the
// browser; without them the check says so and is skipped.
#include "components/base/utf8.h"
#include "htmlview/base/html_entities.h"
#include "viewer_fixture.h"
#include "word_similarity.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <utility>

namespace morvel::htmlview::testing {
namespace {

const char* const ManualFolder = "/usr/share/doc/flex-doc/html";
const char* const TextBrowser = "/usr/bin/w3m";
constexpr int PageWidth = 800;
constexpr int PageHeight = 600;
// Each page has its words in order at least this closely. The two differ
// by design only in what is no running text: a text browser writes the
// numbers of ordered items (a short page with a numbered list comes to
// 0.99) and the ALT text of pictures, where the viewer draws them. A word
// lost, doubled, merged with its neighbour or out of its place costs
// 1 / (words of both), so on a short page two such faults fail it.
constexpr double PageFloor = 0.97;
// Over all pages, words weighted alike: a fault that recurs on long pages
// (one word in two hundred) fails here.
constexpr double ManualFloor = 0.995;
// Only a hang fails: a browser that answers nothing in a minute.
constexpr int BrowserWaitMs = 60000;

std::string TextBrowserDump(const QString& page)
{
    QProcess browser;
    browser.start(TextBrowser, {"-dump", "-cols", "200", "-O", "UTF-8", "-T", "text/html", page});
    if (!browser.waitForFinished(BrowserWaitMs)) {
        browser.kill();
        browser.waitForFinished();
        ADD_FAILURE() << "the text browser did not finish " << page.toStdString();
        return std::string();
    }
    // The browser writes where a page's META refresh leads; that is its
    // own note, not text of the page.
    std::string text;
    for (const QByteArray& line : browser.readAllStandardOutput().split('\n'))
        if (!line.startsWith("Refresh ("))
            text += line.toStdString() + "\n";
    return text;
}

// The document's text as UTF-8, selected whole as a user would copy it.
std::string ShownText(TPageViewer& viewer)
{
    viewer.Document().SelB = 0;
    viewer.Document().SelE = INT_MAX;
    const std::string text = viewer.SelText();
    viewer.Document().SelE = 0;
    if (viewer.Document().Charset == UTF8_CHARSET)
        return text;
    std::string utf8;
    for (const char c : text)
        AppendUtf8(utf8, UnicodeOfAnsi(static_cast<unsigned char>(c)));
    return utf8;
}

struct TPageResult {
    std::string Name;
    double Similarity = 0;
    size_t Words = 0;
    qint64 Milliseconds = 0;
};

TEST(RealPages, EveryPageOfAManualShowsTheWordsOfATextBrowserInOrder)
{
    const QDir folder(ManualFolder);
    const QStringList pages = folder.entryList({"*.html"}, QDir::Files, QDir::Name);
    if (pages.isEmpty() || !QFileInfo(TextBrowser).isExecutable())
        GTEST_SKIP() << "the real-page check needs Debian's flex-doc (" << ManualFolder << ") and w3m (" << TextBrowser
                     << "); build.sh installs both";

    TViewerFixture f(PageWidth, PageHeight);
    f.Viewer->SetScrollBars(ssNone);
    QImage screen(PageWidth, PageHeight, QImage::Format_RGB32);
    std::vector<TPageResult> results;
    double weighted = 0;
    size_t allWords = 0;
    for (const QString& name : pages) {
        const QString path = folder.filePath(name);
        TPageResult result{name.toStdString()};
        QElapsedTimer clock;
        clock.start();
        f.Viewer->OpenHtmlFile(path.toStdString());
        f.Viewer->PaintPanel()->render(&screen);
        result.Milliseconds = clock.elapsed();
        // The rest of the page, a screen at a time.
        for (int top = PageHeight; top < f.Viewer->DocumentHeight(); top += PageHeight) {
            f.Viewer->SetPosition(top);
            f.Viewer->PaintPanel()->render(&screen);
        }

        const auto shown = WordsOf(ShownText(*f.Viewer));
        const auto expected = WordsOf(TextBrowserDump(path));
        ASSERT_FALSE(expected.empty()) << name.toStdString();
        result.Similarity = WordSimilarity(shown, expected, PageFloor);
        result.Words = expected.size();
        EXPECT_GE(result.Similarity, PageFloor)
            << result.Name << ": " << shown.size() << " words shown, " << expected.size() << " in the text browser";
        weighted += result.Similarity * double(result.Words);
        allWords += result.Words;
        results.push_back(std::move(result));
    }
    EXPECT_GE(weighted / double(allWords), ManualFloor);

    // Speed is the benchmarks' business; the slowest pages are shown here
    // so that a slow one is seen.
    const auto lowest = std::min_element(results.begin(), results.end(),
                                         [](const auto& a, const auto& b) { return a.Similarity < b.Similarity; });
    std::printf("%d pages, %zu words, words in order %.4f (lowest %.4f, %s); slowest to show:\n", int(results.size()),
                allWords, weighted / double(allWords), lowest->Similarity, lowest->Name.c_str());
    std::sort(results.begin(), results.end(),
              [](const TPageResult& a, const TPageResult& b) { return a.Milliseconds > b.Milliseconds; });
    for (size_t i = 0; i < std::min<size_t>(5, results.size()); ++i)
        std::printf("  %5lld ms  %s (%.4f)\n", static_cast<long long>(results[i].Milliseconds), results[i].Name.c_str(),
                    results[i].Similarity);
}

TEST(RealPages, WordSimilarityCountsWordsInOrder)
{
    struct Case {
        const char* Why;
        const char* A;
        const char* B;
        double Similarity;
    };
    const Case cases[] = {
        {"the same words", "a b c d", "a b c d", 1.0},
        {"punctuation and quotes do not count", "\xE2\x80\x98zap me\xE2\x80\x99 -- x", "'zap me' x", 1.0},
        {"one word missing of 4 + 3", "a b c d", "a b d", 1 - 1.0 / 7},
        {"two words swapped cost two", "a b c d", "a c b d", 1 - 2.0 / 8},
        {"merged words are another word", "ab c", "a b c", 1 - 3.0 / 5},
        {"nothing in common", "a b", "c d", 0.0},
        {"letters past ASCII belong to words", "caf\xC3\xA9 na\xC3\xAFve", "caf\xC3\xA9 na\xC3\xAFve", 1.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(WordSimilarity(WordsOf(c.A), WordsOf(c.B), 0.0), c.Similarity, 1e-9) << c.Why;
    EXPECT_LT(WordSimilarity(WordsOf("a b c d"), WordsOf("d c b a"), 0.9), 0.9) << "below the floor";
}

} // namespace
} // namespace morvel::htmlview::testing
