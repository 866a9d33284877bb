#include "app/text_pane.h"

#include <gtest/gtest.h>

using namespace morvel;

namespace {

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

} // namespace

TEST(TextPane, ClearDoubleSpacingKeepsHalfOfEachRun)
{
    for (const SpacingCase& c : kCases) {
        SCOPED_TRACE(c.why);
        TTextPane pane;
        pane.Lines().LoadFromStream(c.before, false);
        ClearDoubleSpacing(pane);
        EXPECT_EQ(pane.Lines().Text().toStdString(), c.after);
    }
}

// A text no longer shown leaves nothing behind: neither in the pane nor in
// its undo history.
TEST(TextPane, ClearTextPaneDropsTheTextAndItsUndoHistory)
{
    TTextPane pane;
    LoadTextPane(pane, "secret words\nmore of them\n", "a.txt");
    pane.setReadOnly(false);
    pane.textCursor().insertText("typed"); // a step the history would keep
    ASSERT_TRUE(pane.document()->isUndoAvailable());
    ClearTextPane(pane);
    EXPECT_TRUE(pane.toPlainText().isEmpty());
    EXPECT_FALSE(pane.document()->isUndoAvailable());
    EXPECT_FALSE(pane.document()->isRedoAvailable());
}
