/*
 * Checks the text pane's helpers on a pane without a window: removing double spacing in plain and
 * rich text, clearing text together with its undo history, refusing an RTF of too many paragraphs,
 * and loading a big text in parts. LoadTextPane puts the start of a text in at once, and the rest
 * follows as the event loop turns until TextPaneLoaded reports it whole. A second load or
 * ClearTextPane stops the part still to come.
 */
#include "app/window/text_pane.h"
#include "components/widgets/rtf/rtf_reader.h"

#include <QCoreApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace morvel;

namespace {

// One case of the spacing table: before is the text loaded, and after is the expected counted
// lines, each ending in CR LF.
struct SpacingCase {
    const char* why;
    const char* before;
    const char* after;
};

// clang-format off
const SpacingCase kCases[] = {
    {"one empty line goes",                   "a\n\nb",         "a\r\nb\r\n"},
    {"of two empty lines one stays",          "a\n\n\nb",       "a\r\n\r\nb\r\n"},
    {"of three one stays",                    "a\n\n\n\nb",     "a\r\n\r\nb\r\n"},
    {"of four two stay",                      "a\n\n\n\n\nb",   "a\r\n\r\n\r\nb\r\n"},
    {"of five two stay",                      "a\n\n\n\n\n\nb", "a\r\n\r\n\r\nb\r\n"},
    {"an empty first line goes",              "\na",             "a\r\n"},
    {"the final line break is no line",       "a\nb\n",          "a\r\nb\r\n"},
    {"an empty line before the final break",  "a\n\n",           "a\r\n"},
    {"text without empty lines is unchanged", "a\nb\nc",         "a\r\nb\r\nc\r\n"},
    {"an empty text stays empty",             "",                 ""},
};
// clang-format on

// The counted lines, each followed by CR LF: an empty last line (after the
// last line break) is no line.
std::string countedLines(const TTextPane& pane)
{
    // Splitting "a\nb\n" gives "a", "b" and an empty last piece, which is dropped; an empty text
    // gives one empty piece and so yields "".
    QStringList lines = pane.toPlainText().split(u'\n');
    if (lines.back().isEmpty())
        lines.pop_back();
    std::string text;
    for (const QString& line : lines)
        text += line.toStdString() + "\r\n";
    return text;
}

} // namespace

// The table shows a run of n empty lines keeping n / 2, rounded down: 1 gives 0, 2 and 3 give 1, 4
// and 5 give 2. An empty first line always goes.
TEST(TextPane, ClearDoubleSpacingKeepsHalfOfEachRun)
{
    // Each case runs once through the plain editor and once through the rich one, and the pane
    // must keep the kind it was loaded as.
    for (const bool plain : {true, false})
        for (const SpacingCase& c : kCases) {
            SCOPED_TRACE(std::string(c.why) + (plain ? " (plain)" : " (rich)"));
            TTextPane pane;
            if (plain) {
                LoadTextPane(pane, c.before, "a.txt");
            } else {
                // The rich path loads the text straight into the rich editor's lines, past
                // LoadTextPane, after switching the pane to rich.
                pane.ShowPlain(false);
                pane.Rich().Lines().LoadFromStream(c.before, false);
            }
            ClearDoubleSpacing(pane);
            EXPECT_EQ(pane.ShowsPlain(), plain);
            EXPECT_EQ(countedLines(pane), c.after);
            // Starting at -1 makes a TextPaneCaret that sets nothing fail the checks against 0.
            int row = -1;
            int column = -1;
            // After clearing, the caret is back at the first row and column.
            TextPaneCaret(pane, row, column);
            EXPECT_EQ(row, 0);
            EXPECT_EQ(column, 0);
        }
}

// A text no longer shown leaves nothing behind: neither in the pane nor in
// its undo history.
TEST(TextPane, ClearTextPaneDropsTheTextAndItsUndoHistory)
{
    TTextPane pane;
    LoadTextPane(pane, "secret words\nmore of them\n", "a.txt");
    ASSERT_FALSE(pane.toPlainText().isEmpty());
    ClearTextPane(pane);
    EXPECT_TRUE(pane.toPlainText().isEmpty());
    EXPECT_TRUE(pane.Plain().Text().isEmpty());

    LoadTextPane(pane, "{\\rtf1 secret words\\par}", "a.rtf");
    ASSERT_FALSE(pane.ShowsPlain());
    // Typing into the rich editor gives its document an undo step, which ClearTextPane must then
    // remove together with any redo.
    pane.Rich().setReadOnly(false);
    pane.Rich().textCursor().insertText("typed"); // a step the history would keep
    ASSERT_TRUE(pane.Rich().document()->isUndoAvailable());
    ClearTextPane(pane);
    EXPECT_TRUE(pane.toPlainText().isEmpty());
    EXPECT_TRUE(pane.Rich().toPlainText().isEmpty());
    EXPECT_FALSE(pane.Rich().document()->isUndoAvailable());
    EXPECT_FALSE(pane.Rich().document()->isRedoAvailable());
}

// The toolkit takes seconds for each million paragraphs: past the limit an
// RTF is refused, at once, with a message, and the pane stays empty.
TEST(TextPane, RefusesAnRtfOfTooManyParagraphs)
{
    TTextPane pane;
    std::string rtf = "{\\rtf1\\ansi ";
    for (std::int64_t i = 0; i < RtfLimits{}.maxParagraphs; ++i) // one more paragraph than the ends
        rtf += "\\par ";
    rtf += "}";
    const QString refusal = LoadTextPane(pane, rtf, "many.rtf");
    // The refusal is returned as the message text, and the pane stays rich and empty.
    EXPECT_EQ(refusal, QStringLiteral("This RTF document has more than 1,000,000 paragraphs: too many to show."));
    EXPECT_FALSE(pane.ShowsPlain());
    EXPECT_TRUE(pane.toPlainText().isEmpty());

    // An empty returned string means the RTF was accepted, so a small RTF still loads after a
    // refusal.
    EXPECT_TRUE(LoadTextPane(pane, "{\\rtf1 a\\par b}", "few.rtf").isEmpty());
    EXPECT_EQ(pane.Rich().toPlainText(), QStringLiteral("a\nb"));
}

namespace {

// Lines "1" to "count", each padded to about Width characters.
std::string numberedLines(int count, int width)
{
    std::string text;
    for (int line = 1; line <= count; ++line) {
        std::string one = std::to_string(line);
        one.resize(static_cast<std::size_t>(width), '.');
        text += one + "\n";
    }
    return text;
}

void loadAll(TTextPane& pane)
{
    // At most 100000 turns of the event loop, so a load that never ends fails the assertion that
    // follows instead of hanging the test.
    for (int turn = 0; turn < 100000 && !TextPaneLoaded(pane); ++turn)
        QCoreApplication::processEvents();
}

} // namespace

TEST(TextPane, ABigTextShowsItsStartAtOnceAndTheRestFollowsWhole)
{
    struct Case {
        const char* why;
        std::string text;
    };
    // A single line of 3 MiB with no break at all.
    const std::string longLine(3 * 1024 * 1024, 'x');
    const Case cases[] = {
        {"many ordinary lines", numberedLines(40000, 60)},
        {"one line without a break", longLine},
        {"a long line between short ones", "first\n" + longLine + "\nlast\n"},
        {"empty lines", std::string(300000, '\n')},
        {"a text past the load at once, just", std::string(64 * 1024, 'y') + "\nz\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TTextPane pane;
        LoadTextPane(pane, c.text, "big.txt");
        // The start is there before the event loop turns.
        EXPECT_EQ(pane.Line(0).left(5), QString::fromStdString(c.text.substr(0, c.text.find('\n'))).left(5));
        int row = -1;
        int column = -1;
        TextPaneCaret(pane, row, column);
        EXPECT_EQ(row, 0);
        EXPECT_EQ(column, 0);
        loadAll(pane);
        ASSERT_TRUE(TextPaneLoaded(pane));
        // After the load finishes, the pane holds the text byte for byte, long lines and empty
        // lines included.
        EXPECT_EQ(pane.toPlainText().toStdString(), c.text);
    }
}

TEST(TextPane, AnotherTextOrAClearedPaneStopsTheRestComing)
{
    const std::string big = numberedLines(40000, 60);
    TTextPane pane;
    LoadTextPane(pane, big, "big.txt");
    // Right after loading, a text this big is still only partly in the pane.
    EXPECT_FALSE(TextPaneLoaded(pane));
    LoadTextPane(pane, "small\n", "small.txt");
    // The small text is whole at once, and the rest of the big one never arrives, as the later
    // comparison after loadAll shows.
    EXPECT_TRUE(TextPaneLoaded(pane));
    loadAll(pane);
    EXPECT_EQ(pane.toPlainText(), "small\n");

    LoadTextPane(pane, big, "big.txt");
    ClearTextPane(pane);
    loadAll(pane);
    EXPECT_TRUE(TextPaneLoaded(pane));
    EXPECT_TRUE(pane.toPlainText().isEmpty());
}
