/*
 * Tests TMvxRichEdit with its Lines() string list, and the DecodePlainText decoder it uses for
 * plain files. Text comes either from fixture files under MORVEL_TEST_DATA/rtf or from
 * LoadFromStream, whose flag chooses rich or plain. Results are read back through Lines(), the
 * QTextDocument, the selection calls and the vertical scroll bar. The helpers copy the lines out,
 * look for bold fragments, and repeat the text pane's loop for removing double spacing. The scroll
 * tests show and size the widget so that a layout and a scroll range exist.
 */
#include "components/widgets/encoding/plain_text_load.h"
#include "components/widgets/rich_edit/rich_edit.h"
#include "components/base/util_errors.h"

#include "scratch_folder.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace morvel {
namespace {

std::string fixture(const std::string& name)
{
    return std::string(MORVEL_TEST_DATA) + "/rtf/" + name;
}

// Reads lines through operator[] up to Count, which leaves out an empty last line.
std::vector<QString> lines(const TMvxRichEdit& edit)
{
    std::vector<QString> result;
    for (int i = 0; i < edit.Lines().Count(); ++i)
        result.push_back(edit.Lines()[i]);
    return result;
}

// Returns true at the first fragment whose weight is Bold or heavier; an empty document gives
// false.
bool anyBold(const QTextDocument& document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().fontWeight() >= QFont::Bold)
                return true;
    return false;
}

// The text pane's own way of dropping double spacing: an empty line is
// deleted and the walk goes on with the next index in either case.
void clearDoubleSpacing(TMvxRichEdit& edit)
{
    // After a delete the next line moves into index i, but i still advances, so it is skipped. In
    // a run of three empty lines, the first is deleted, the second is skipped, and the third is
    // deleted, which keeps one.
    for (int i = 0; i < edit.Lines().Count(); ++i)
        if (edit.Lines()[i].isEmpty())
            edit.Lines().Delete(i);
    // Puts the caret back at the start; the run-halving test sets it elsewhere beforehand to check
    // this.
    edit.SetSelStart(0);
}

TEST(PlainTextLoad, Decoding)
{
    struct Case {
        const char* why;
        std::string bytes;
        QString expected;
    };
    // One byte short of a whole piece.
    const std::string head(kPlainTextPiece - 1, 'a');
    // head is all ASCII, so the expected text has one 'a' for each byte, and the next byte falls
    // on the last place of the first piece.
    const QString headText(head.size(), 'a');
    const Case cases[] = {
        {"CR LF, lone CR and lone LF each end a line", "a\r\nb\rc\nd", "a\nb\nc\nd"},
        {"two CRs are two line ends", "a\r\r\nb", "a\n\nb"},
        {"bytes are Windows-1252", "\x80\xe9\x9f\xff", QString::fromUtf8("€éŸÿ")},
        {"valid UTF-8 is UTF-8", "\xc3\xa4\xc3\xb6\xc3\xbc \xe2\x82\xac \xf0\x9f\x98\x80",
         QString::fromUtf8("äöü € 😀")},
        {"a byte-order mark is dropped",
         "\xef\xbb\xbf"
         "caf\xc3\xa9",
         QString::fromUtf8("café")},
        {"a byte-order mark alone is no text", "\xef\xbb\xbf", ""},
        {"pure ASCII", "plain\r\ntext", "plain\ntext"},
        {"one invalid byte makes the whole file Windows-1252", "\xc3\xa4 caf\xe9", QString::fromUtf8("Ã¤ café")},
        {"a lone continuation byte is no UTF-8", "a\x80", QString::fromUtf8("a€")},
        {"an overlong slash is no UTF-8", "\xc0\xaf", QString::fromUtf8("À¯")},
        {"an overlong three-byte form is no UTF-8", "\xe0\x80\xaf", QString::fromUtf8("à€¯")},
        {"a surrogate is no UTF-8", "\xed\xa0\x80", QString::fromUtf8("í\u00a0€")},
        {"beyond U+10FFFF is no UTF-8", "\xf4\x90\x80\x80", QString::fromUtf8("ô\u0090€€")},
        {"a sequence cut off at the end is no UTF-8", "ab\xc3", QString::fromUtf8("abÃ")},
        {"a UTF-8 character split by a piece's NUL is cut", head + "\xc3" + std::string(1, '\0'),
         headText + QString::fromUtf8("Ã")},
        {"a piece's text ends at its first NUL", std::string("ab\0cd", 5), "ab"},
        {"the next piece goes on after a NUL", head + std::string(1, '\0') + "zz", headText + "zz"},
        {"a CR LF split between pieces is one line end", head + "\r\nb", headText + "\nb"},
        {"a lone CR at the end of a piece still ends a line", head + "\rb", headText + "\nb"},
        {"nothing", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodePlainText(c.bytes), c.expected) << c.why;
}

// Read-only, yet text can still be selected from the keyboard, and a new control has no lines.
TEST(RichEdit, ReadOnlyByDefault)
{
    TMvxRichEdit edit;
    EXPECT_TRUE(edit.isReadOnly());
    EXPECT_TRUE(edit.textInteractionFlags() & Qt::TextSelectableByKeyboard);
    EXPECT_EQ(edit.Lines().Count(), 0);
}

// The extension decides first: .txt is always plain, even with RTF inside. A .rtf file whose
// content is not RTF is loaded again as text. An unknown extension such as .log follows the
// content. Every load leaves the selection at the start.
TEST(RichEdit, LoadFromFileByExtension)
{
    struct Case {
        const char* file;
        bool rich;
        std::vector<QString> lines;
    };
    const Case cases[] = {
        {"plain.txt", false, {"one", "two", "three", "four"}},
        {"markup.TXT", false, {"{\\rtf1 {\\b bold}}"}}, // the extension wins over the content, in any case
        {"notes.log", true, {"bold text"}},             // another extension holding RTF reads as RTF
        {"other.log", false, {"plain {not rtf}"}},
        {"broken.rtf", false, {"This is not RTF", "second line"}}, // not RTF after all: loaded again as text
        {"cp1252.txt", false, {QString::fromUtf8("€ café")}},
        {"styled.rtf", true, {"Title", QString::fromUtf8("Café bold italic under"), QString::fromUtf8("red mono €")}},
    };
    for (const Case& c : cases) {
        TMvxRichEdit edit;
        edit.Lines().LoadFromFile(fixture(c.file));
        EXPECT_EQ(lines(edit), c.lines) << c.file;
        EXPECT_EQ(anyBold(*edit.document()), c.rich) << c.file;
        EXPECT_EQ(edit.SelStart(), 0) << c.file;
    }
}

// A second load replaces the whole document, so no bold from the first file remains.
TEST(RichEdit, LoadReplacesTheText)
{
    TMvxRichEdit edit;
    edit.Lines().LoadFromFile(fixture("styled.rtf"));
    edit.Lines().LoadFromFile(fixture("plain.txt"));
    EXPECT_EQ(edit.Lines().Count(), 4);
    EXPECT_FALSE(anyBold(*edit.document()));
    EXPECT_TRUE(edit.document()->toPlainText().startsWith("one"));
}

// The failed load throws EFOpenError before touching the document, so the earlier text stays.
TEST(RichEdit, MissingFileRaisesAndKeepsTheText)
{
    test::ScratchFolder folder;
    TMvxRichEdit edit;
    edit.Lines().LoadFromStream("kept", false);
    EXPECT_THROW(edit.Lines().LoadFromFile(folder / "missing.txt"), EFOpenError);
    EXPECT_EQ(lines(edit), std::vector<QString>{"kept"});
}

// A final line end does not add an empty line. "\r\n" is one empty line, and "a\r\n\r\n" is "a"
// plus one empty line.
TEST(RichEdit, CountLeavesOutAnEmptyLastLine)
{
    struct Case {
        std::string text;
        int count;
    };
    const Case cases[] = {
        {"a\r\nb\r\n", 2}, {"a\r\nb", 2}, {"", 0}, {"\r\n", 1}, {"a\r\n\r\n", 2},
    };
    for (const Case& c : cases) {
        TMvxRichEdit edit;
        edit.Lines().LoadFromStream(c.text, false);
        EXPECT_EQ(edit.Lines().Count(), c.count) << c.text;
    }
}

// A line longer than kMaxLineLength reads back cut to that length. An index below zero or past the
// end gives an empty string instead of throwing.
TEST(RichEdit, LongLinesReadBackCut)
{
    TMvxRichEdit edit;
    edit.Lines().LoadFromStream(std::string(5000, 'x') + "\r\nshort", false);
    EXPECT_EQ(edit.Lines()[0], QString(TMvRichEditStrings::kMaxLineLength, 'x'));
    EXPECT_EQ(edit.Lines().Strings(1), "short");
    EXPECT_EQ(edit.Lines()[2], ""); // no such line
    EXPECT_EQ(edit.Lines()[-1], "");
}

TEST(RichEdit, LineOperations)
{
    struct Case {
        const char* why;
        std::string text;
        void (*operation)(TMvRichEditStrings&);
        QString expected; // the pane's text, paragraphs joined by '\n'
    };
    // Delete on the last line removes its text but not the line end before it. Delete and Put on a
    // missing line do nothing. Insert at Count appends only after a last line with text, and CR LF
    // in inserted text makes separate paragraphs.
    const Case cases[] = {
        {"delete a middle line with its line end", "a\nb\nc", [](TMvRichEditStrings& l) { l.Delete(1); }, "a\nc"},
        {"delete the last line leaves its line end", "a\nb", [](TMvRichEditStrings& l) { l.Delete(1); }, "a\n"},
        {"delete an empty line", "a\n\nb", [](TMvRichEditStrings& l) { l.Delete(1); }, "a\nb"},
        {"delete a line that is not there", "a\nb", [](TMvRichEditStrings& l) { l.Delete(5); }, "a\nb"},
        {"put replaces a line's text", "a\nb\nc", [](TMvRichEditStrings& l) { l.Put(1, "B"); }, "a\nB\nc"},
        {"put on a line that is not there", "a", [](TMvRichEditStrings& l) { l.Put(3, "x"); }, "a"},
        {"insert before a line", "a\nb", [](TMvRichEditStrings& l) { l.Insert(1, "x"); }, "a\nx\nb"},
        {"insert after a last line with text", "a\nb", [](TMvRichEditStrings& l) { l.Insert(2, "x"); }, "a\nb\nx"},
        {"insert past an empty last line does nothing", "a\n", [](TMvRichEditStrings& l) { l.Insert(2, "x"); }, "a\n"},
        {"insert with line ends makes lines", "a", [](TMvRichEditStrings& l) { l.Insert(0, "x\r\ny"); }, "x\ny\na"},
        {"clear", "a\nb", [](TMvRichEditStrings& l) { l.Clear(); }, ""},
    };
    for (const Case& c : cases) {
        TMvxRichEdit edit;
        edit.Lines().LoadFromStream(c.text, false);
        c.operation(edit.Lines());
        EXPECT_EQ(edit.document()->toPlainText(), c.expected) << c.why;
    }
}

// Text puts CR LF after every line, the last one included, even though the loaded text used LF.
TEST(RichEdit, TextEndsEveryLine)
{
    TMvxRichEdit edit;
    edit.Lines().LoadFromStream("a\nb\n", false);
    EXPECT_EQ(edit.Lines().Text(), "a\r\nb\r\n");
}

TEST(RichEdit, DeletingEmptyLinesKeepsHalfOfEachRun)
{
    // Runs of 1, 2, 3 and 4 empty lines keep 0, 1, 1 and 2.
    TMvxRichEdit edit;
    edit.Lines().LoadFromStream("a\r\n\r\nb\r\n\r\n\r\nc\r\n\r\n\r\n\r\nd\r\n\r\n\r\n\r\n\r\ne", false);
    // The caret is placed away from the start so the reset by clearDoubleSpacing can be seen.
    edit.SetSelStart(7);
    clearDoubleSpacing(edit);
    EXPECT_EQ(lines(edit), (std::vector<QString>{"a", "b", "", "c", "", "d", "", "", "e"}));
    EXPECT_EQ(edit.SelStart(), 0);
}

TEST(RichEdit, DeletingEmptyLinesOfRichText)
{
    TMvxRichEdit edit;
    // The three \par make "a", two empty lines, then "b"; the loop deletes one of the empty lines
    // and keeps the other.
    edit.Lines().LoadFromStream(R"({\rtf1 {\b a}\par\par\par b\par})", true);
    clearDoubleSpacing(edit);
    EXPECT_EQ(lines(edit), (std::vector<QString>{"a", "", "b"}));
    // Deleting lines leaves the remaining text's bold formatting in place.
    EXPECT_TRUE(anyBold(*edit.document()));
}

TEST(RichEdit, CaretRowAndColumn)
{
    TMvxRichEdit edit;
    edit.Lines().LoadFromStream("ab\r\ncde\r\nf", false);
    int changes = 0;
    QObject::connect(&edit, &TMvxRichEdit::SelectionChange, [&changes] { ++changes; });

    struct Case {
        int selStart;
        int selLength;
        QPoint caret; // x the column, y the line
    };
    const Case cases[] = {
        {0, 0, {0, 0}},  {2, 0, {2, 0}}, {3, 0, {0, 1}},
        {5, 0, {2, 1}},  {7, 0, {0, 2}}, {1, 4, {2, 1}}, // the caret is the end of the selection
        {99, 0, {1, 2}},                                 // past the end: the end
    };
    for (const Case& c : cases) {
        edit.SetSelStart(c.selStart);
        edit.SetSelLength(c.selLength);
        EXPECT_EQ(edit.CaretPos(), c.caret) << c.selStart << "+" << c.selLength;
    }
    EXPECT_GT(changes, 0);
    edit.SetSelStart(1);
    edit.SetSelLength(4);
    // In the selected text a line end appears as a single '\r'.
    EXPECT_EQ(edit.SelText(), "b\rcd");
    EXPECT_EQ(edit.SelLength(), 4);

    changes = 0;
    edit.Lines().LoadFromStream("x", false);
    EXPECT_GT(changes, 0); // a load puts the caret at the start, and says so
    EXPECT_EQ(edit.CaretPos(), QPoint(0, 0));
}

TEST(RichEdit, ScrollLineDownMovesOneLine)
{
    TMvxRichEdit edit;
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "line " + std::to_string(i) + "\n";
    edit.Lines().LoadFromStream(text, false);
    // The widget needs a size and must be shown for a layout to exist and for the scroll bar to
    // get a range.
    edit.resize(300, 200);
    edit.show();

    QScrollBar* bar = edit.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    QAbstractTextDocumentLayout* layout = edit.document()->documentLayout();
    // Gives block n's top in the document rounded up, which is the value one scroll step is
    // expected to land on.
    const auto lineTop = [&](int n) {
        return static_cast<int>(std::ceil(layout->blockBoundingRect(edit.document()->findBlockByNumber(n)).top()));
    };
    EXPECT_EQ(bar->value(), 0);
    edit.ScrollLineDown();
    EXPECT_EQ(bar->value(), lineTop(1));
    edit.ScrollLineDown();
    edit.ScrollLineDown();
    EXPECT_EQ(bar->value(), lineTop(3));

    // At the end it stays at the end.
    for (int i = 0; i < 200; ++i)
        edit.ScrollLineDown();
    // Extra steps clamp at the scroll bar's maximum instead of going past it.
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST(RichEdit, ScrollLineDownFollowsWrappedLines)
{
    TMvxRichEdit edit;
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "word" + std::to_string(i) + " ";
    edit.Lines().LoadFromStream(text + "\n" + text + "\n" + text, false);
    edit.resize(150, 100);
    edit.show();

    const QTextBlock first = edit.document()->firstBlock();
    // The first paragraph wraps into more than two visual lines at this width, so one step must
    // stop inside it.
    ASSERT_GT(first.layout()->lineCount(), 2);
    const double top = edit.document()->documentLayout()->blockBoundingRect(first).top();
    edit.ScrollLineDown();
    // One step moves to the second visual line of the first block, not to the next block, rounded
    // up like the unwrapped case.
    EXPECT_EQ(edit.verticalScrollBar()->value(), static_cast<int>(std::ceil(top + first.layout()->lineAt(1).y())));
}

} // namespace
} // namespace morvel
