// Opening big texts in the text pane: the time from the bytes to the first
// screen drawn; the time until all of it is in, with the longest the window
// waits for a turn of its event loop meanwhile ("longest_wait_ms"); and the
// time to the end of the text with Ctrl+End once all of it is in, and at
// once after the first screen. Texts of many ordinary lines (2 MB and
// 20 MB), single lines of 1 MB and 4 MB without a break, and 5 million
// empty lines. The peer is the toolkit's own line-based plain text control,
// which takes a text whole: its first screen is its whole text.
#include "app/window/text_pane.h"
#include "bench_application.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

using morvel::TTextPane;
using morvel::bench::EnsureApplication;

namespace {

constexpr int kMegabyte = 1024 * 1024;

// Appends numbered lines until the text reaches the requested size, so the result overshoots by at
// most one line; the extra 100 bytes reserved leave room for that last line. For example, Arg 2
// asks for 2,097,152 bytes.
std::string Lines(int64_t bytes)
{
    std::string text;
    text.reserve(static_cast<std::size_t>(bytes) + 100);
    for (int line = 1; static_cast<int64_t>(text.size()) < bytes; ++line)
        text += "Line " + std::to_string(line) + " of a long text, with some words to fill it out a little.\n";
    return text;
}

// Builds a single line with no line break: each run of seven pieces is six "wo" and one "word ",
// so there is one space every 17 bytes.
std::string OneLine(int64_t bytes)
{
    std::string text;
    text.reserve(static_cast<std::size_t>(bytes));
    for (int64_t i = 0; static_cast<int64_t>(text.size()) < bytes; ++i)
        text += (i % 7 == 6) ? "word " : "wo";
    return text;
}

// The text is count bytes, all newlines, so Arg 5000000 gives 5 MB.
std::string EmptyLines(int64_t count)
{
    return std::string(static_cast<std::size_t>(count), '\n');
}

// Holds one text pane with no parent, shown at 700 x 500 so that each grab draws a real screen.
// The application has to exist before the widget is made, so EnsureApplication runs first. The
// destructor deletes the pane.
struct Pane {
    TTextPane* pane;
    Pane()
    {
        EnsureApplication();
        pane = morvel::CreateTextPane(nullptr);
        pane->resize(700, 500);
        pane->show();
    }
    ~Pane() { delete pane; }
};

// Each timed iteration covers loading the bytes and drawing one screen. Clearing the pane and
// handling its pending events happen with the clock paused, so every iteration starts from an
// empty pane and is not charged for the previous load's leftovers.
void FirstScreen(benchmark::State& state, const std::string& text)
{
    Pane shown;
    for (auto _ : state) {
        morvel::LoadTextPane(*shown.pane, text, "big.txt");
        benchmark::DoNotOptimize(shown.pane->grab());
        state.PauseTiming();
        morvel::ClearTextPane(*shown.pane);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// After the first screen, the event loop is run until the pane reports the whole text loaded, and
// each call to processEvents is timed on its own. The longest single turn across all iterations is
// reported in milliseconds; a turn of 3,500,000 ns counts as 3.5.
void WholeText(benchmark::State& state, const std::string& text)
{
    Pane shown;
    double longestWait = 0;
    for (auto _ : state) {
        morvel::LoadTextPane(*shown.pane, text, "big.txt");
        shown.pane->grab();
        QElapsedTimer turn;
        while (!morvel::TextPaneLoaded(*shown.pane)) {
            // Restarting the timer on every turn measures one turn, not the time since loading
            // began.
            turn.start();
            QCoreApplication::processEvents();
            longestWait = std::max(longestWait, turn.nsecsElapsed() / 1e6);
        }
        state.PauseTiming();
        morvel::ClearTextPane(*shown.pane);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["longest_wait_ms"] = longestWait;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// The text is loaded once, outside the timed loop, and each iteration times only Ctrl+End and the
// redraw. Ctrl+Home runs with the clock paused and moves the cursor back to the start, so every
// timed press crosses the whole text.
void CtrlEnd(benchmark::State& state, const std::string& text)
{
    Pane shown;
    morvel::LoadTextPane(*shown.pane, text, "big.txt");
    // Everything in before the key.
    QElapsedTimer clock;
    clock.start();
    // Waits at most 600,000 ms (ten minutes). If the pane still reports the text unfinished, the
    // key presses go ahead anyway.
    while (!morvel::TextPaneLoaded(*shown.pane) && !clock.hasExpired(600000))
        QCoreApplication::processEvents();
    for (auto _ : state) {
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        // sendEvent delivers the key synchronously, so its handling falls inside the timed span.
        QCoreApplication::sendEvent(shown.pane, &end);
        benchmark::DoNotOptimize(shown.pane->grab());
        state.PauseTiming();
        QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::ControlModifier);
        QCoreApplication::sendEvent(shown.pane, &home);
        shown.pane->grab();
        state.ResumeTiming();
    }
}

// Ctrl+End at once after the first screen, before the rest is in.
void CtrlEndAtOnce(benchmark::State& state, const std::string& text)
{
    Pane shown;
    for (auto _ : state) {
        // Loading and the first screen are paused here, so only the key press and the redraw are
        // timed, while the rest of the text is still arriving.
        state.PauseTiming();
        morvel::LoadTextPane(*shown.pane, text, "big.txt");
        shown.pane->grab();
        state.ResumeTiming();
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::sendEvent(shown.pane, &end);
        benchmark::DoNotOptimize(shown.pane->grab());
        state.PauseTiming();
        morvel::ClearTextPane(*shown.pane);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

// The peer from the same bytes: decoded, set, and its first screen drawn.
void PeerFirstScreen(benchmark::State& state, const std::string& text)
{
    // The timed span includes UTF-8 decoding, setPlainText taking the whole text, and one draw;
    // clearing afterwards is paused, as in FirstScreen.
    EnsureApplication();
    QPlainTextEdit peer;
    peer.setReadOnly(true);
    peer.resize(700, 500);
    peer.show();
    for (auto _ : state) {
        peer.setPlainText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        benchmark::DoNotOptimize(peer.grab());
        state.PauseTiming();
        peer.clear();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_FirstScreenOfLines(benchmark::State& state)
{
    // The argument is in megabytes, so 20 becomes 20,971,520 bytes.
    FirstScreen(state, Lines(state.range(0) * kMegabyte));
}
BENCHMARK(BM_FirstScreenOfLines)->Arg(2)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FirstScreenOfOneLine(benchmark::State& state)
{
    FirstScreen(state, OneLine(state.range(0) * kMegabyte));
}
BENCHMARK(BM_FirstScreenOfOneLine)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FirstScreenOfEmptyLines(benchmark::State& state)
{
    FirstScreen(state, EmptyLines(state.range(0)));
}
BENCHMARK(BM_FirstScreenOfEmptyLines)->Arg(5000000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PeerFirstScreenOfLines(benchmark::State& state)
{
    PeerFirstScreen(state, Lines(state.range(0) * kMegabyte));
}
// The peer runs a single iteration because it takes the whole text on every load.
BENCHMARK(BM_PeerFirstScreenOfLines)->Arg(2)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PeerFirstScreenOfOneLine(benchmark::State& state)
{
    PeerFirstScreen(state, OneLine(state.range(0) * kMegabyte));
}
BENCHMARK(BM_PeerFirstScreenOfOneLine)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WholeTextOfLines(benchmark::State& state)
{
    WholeText(state, Lines(state.range(0) * kMegabyte));
}
BENCHMARK(BM_WholeTextOfLines)->Arg(2)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WholeTextOfOneLine(benchmark::State& state)
{
    WholeText(state, OneLine(state.range(0) * kMegabyte));
}
BENCHMARK(BM_WholeTextOfOneLine)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WholeTextOfEmptyLines(benchmark::State& state)
{
    // Here the argument counts newlines, not megabytes.
    WholeText(state, EmptyLines(state.range(0)));
}
BENCHMARK(BM_WholeTextOfEmptyLines)->Arg(5000000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CtrlEndOfLines(benchmark::State& state)
{
    CtrlEnd(state, Lines(state.range(0) * kMegabyte));
}
BENCHMARK(BM_CtrlEndOfLines)->Arg(2)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CtrlEndOfOneLine(benchmark::State& state)
{
    CtrlEnd(state, OneLine(state.range(0) * kMegabyte));
}
BENCHMARK(BM_CtrlEndOfOneLine)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CtrlEndOfEmptyLines(benchmark::State& state)
{
    CtrlEnd(state, EmptyLines(state.range(0)));
}
BENCHMARK(BM_CtrlEndOfEmptyLines)->Arg(5000000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CtrlEndAtOnceOfLines(benchmark::State& state)
{
    CtrlEndAtOnce(state, Lines(state.range(0) * kMegabyte));
}
BENCHMARK(BM_CtrlEndAtOnceOfLines)->Arg(2)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CtrlEndAtOnceOfOneLine(benchmark::State& state)
{
    CtrlEndAtOnce(state, OneLine(state.range(0) * kMegabyte));
}
BENCHMARK(BM_CtrlEndAtOnceOfOneLine)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CtrlEndAtOnceOfEmptyLines(benchmark::State& state)
{
    CtrlEndAtOnce(state, EmptyLines(state.range(0)));
}
BENCHMARK(BM_CtrlEndAtOnceOfEmptyLines)->Arg(5000000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
