// The rich-edit control's formats, limits, protection, streams and events.
#include "components/widgets/rich_edit/rich_edit.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include "scratch_folder.h"

#include <QPrinter>
#include <gtest/gtest.h>

#include <fstream>

#include <memory>
#include <string>
#include <vector>

namespace morvel {
namespace {

// Reads the format of the character at index: a cursor's charFormat is that of the character
// before its position, so position index + 1 gives character index. Any weight from bold upward
// counts as bold.
bool boldAt(const TMvxRichEdit& edit, int index)
{
    QTextCursor cursor(edit.document());
    cursor.setPosition(index + 1);
    return cursor.charFormat().fontWeight() >= QFont::Bold;
}

// Sets the start first and then the length, so the length is measured from the new start; a length
// of 0 leaves only a caret at start.
void select(TMvxRichEdit& edit, int start, int length)
{
    edit.SetSelStart(start);
    edit.SetSelLength(length);
}

// Sends a single key press straight to the edit, with no release, and it is handled before the
// call returns. The text is the character the key types and stays empty for keys such as Delete.
void press(TMvxRichEdit& edit, int key, const QString& text = {})
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&edit, &event);
}

// One row of the formatting table. In bold, 'X' marks a character expected to be bold and '.' one
// expected not to be.
struct StyleCase {
    // Streamed with a failing check so the message names the row.
    const char* why;
    TMvTextAttributes::TTarget target;
    int selStart, selLength;
    std::string bold; // per character of "hello world"
};

// Each row starts from a fresh "hello world", selects, sets bold through the chosen attribute
// object, and reads back every character. With the caret at 8, inside "world" (6 to 10), the word
// target bolds all of "world". With "he" selected, the word target bolds only "he".
TEST(RichEditAttributes, EachTargetFormatsItsOwnText)
{
    const StyleCase cases[] = {
        {"the selection only", TMvTextAttributes::TTarget::Selection, 2, 3, "..XXX......"},
        {"the word at the caret", TMvTextAttributes::TTarget::Word, 8, 0, "......XXXXX"},
        {"a selection wins over the word", TMvTextAttributes::TTarget::Word, 0, 2, "XX........."},
    };
    for (const StyleCase& c : cases) {
        TMvxRichEdit edit;
        edit.Lines().LoadFromStream("hello world", false);
        select(edit, c.selStart, c.selLength);
        // The Word rows go through WordAttributes and every other row through SelAttributes.
        TMvTextAttributes& attributes =
            c.target == TMvTextAttributes::TTarget::Word ? edit.WordAttributes() : edit.SelAttributes();
        attributes.SetStyle(fsBold);
        std::string bold;
        // 11 is the length of "hello world", one mark per character.
        for (int i = 0; i < 11; ++i)
            bold += boldAt(edit, i) ? 'X' : '.';
        EXPECT_EQ(bold, c.bold) << c.why;
        // The attribute object must also report the bold it just set.
        EXPECT_EQ(attributes.Style() & fsBold, fsBold) << c.why;
    }
}

TEST(RichEditAttributes, DefaultsReachTheDocumentAndTheWordCopiesTheSelection)
{
    TMvxRichEdit edit;
    edit.Lines().LoadFromStream("alpha beta", false);
    // A default size must reach the document's default font.
    edit.DefAttributes().SetSize(20);
    EXPECT_EQ(edit.document()->defaultFont().pointSize(), 20);
    // A default colour is expected in the widget palette's text role.
    edit.DefAttributes().SetColor(QColor(Qt::red));
    EXPECT_EQ(edit.palette().color(QPalette::Text), QColor(Qt::red));
    // An invalid QColor must give back the application palette's text colour for this widget.
    edit.DefAttributes().SetColor(QColor());
    EXPECT_EQ(edit.palette().color(QPalette::Text), QApplication::palette(&edit).color(QPalette::Text));

    select(edit, 0, 5);
    edit.SelAttributes().SetStyle(fsItalic | fsUnderline);
    edit.SelAttributes().SetColor(QColor(0, 0, 255));
    select(edit, 7, 0);
    // The caret at 7 lies in the unformatted "beta", so assigning the word attributes to
    // themselves must leave a style of 0.
    edit.WordAttributes().Assign(edit.WordAttributes()); // itself: no change
    EXPECT_EQ(edit.WordAttributes().Style(), 0u);
    // Copy the format of "alpha" onto "beta".
    TMvxRichEdit source;
    // A second edit supplies the source format, so the copy crosses from one control to another.
    source.Lines().LoadFromStream("x", false);
    select(source, 0, 1);
    source.SelAttributes().SetStyle(fsItalic | fsUnderline);
    source.SelAttributes().SetColor(QColor(0, 0, 255));
    // Assign must carry both the style and the colour onto the word at the caret.
    edit.WordAttributes().Assign(source.SelAttributes());
    EXPECT_EQ(edit.WordAttributes().Style(), unsigned(fsItalic | fsUnderline));
    EXPECT_EQ(edit.WordAttributes().Color(), QColor(0, 0, 255));
    QFont font;
    // AssignTo must write the style into a QFont: italic and underline on, bold off.
    edit.WordAttributes().AssignTo(font);
    EXPECT_TRUE(font.italic() && font.underline() && !font.bold());
}

// Forty copies of "word " make 200 characters, which must wrap in a 200-pixel-wide edit.
TEST(RichEditAttributes, IndentsPlaceTheFirstAndTheFollowingLines)
{
    TMvxRichEdit edit;
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "word ";
    edit.Lines().LoadFromStream(text, false);
    edit.resize(200, 300);
    // The edit is shown so the layout gets a real width to wrap against.
    edit.show();
    edit.Paragraph().SetFirstIndent(20);
    edit.Paragraph().SetLeftIndent(15);
    edit.Paragraph().SetRightIndent(5);
    const QTextBlock block = edit.document()->firstBlock();
    // Asking for the bounding rectangle makes the layout lay the block out, so lineCount and
    // lineAt below hold real lines.
    edit.document()->documentLayout()->blockBoundingRect(block);
    ASSERT_GT(block.layout()->lineCount(), 1);
    const double margin = block.layout()->lineAt(1).x() - block.layout()->lineAt(0).x();
    EXPECT_EQ(margin, 15);
    EXPECT_EQ(edit.Paragraph().FirstIndent(), 20);
    EXPECT_EQ(edit.Paragraph().LeftIndent(), 15);
    // 35 is the first indent 20 plus the left indent 15, the position of the following lines.
    EXPECT_EQ(block.blockFormat().leftMargin(), 35);

    // Bullets need an indent of at least 10; off they take it away.
    edit.Paragraph().SetLeftIndent(0);
    // Turning bullets on must create a text list and raise the left indent from 0 to 10.
    edit.Paragraph().SetNumbering(TNumberingStyle::nsBullet);
    EXPECT_NE(edit.document()->firstBlock().textList(), nullptr);
    EXPECT_EQ(edit.Paragraph().LeftIndent(), 10);
    // Turning numbering off must drop the list and bring the indent back to 0.
    edit.Paragraph().SetNumbering(TNumberingStyle::nsNone);
    EXPECT_EQ(edit.document()->firstBlock().textList(), nullptr);
    EXPECT_EQ(edit.Paragraph().LeftIndent(), 0);

    // Setting tab index 2 must make three tabs, the third at 72 in the block format's tab
    // positions.
    edit.Paragraph().SetTab(2, 72);
    EXPECT_EQ(edit.Paragraph().TabCount(), 3);
    EXPECT_EQ(edit.document()->firstBlock().blockFormat().tabPositions()[2].position, 72);
    edit.Paragraph().SetAlignment(TAlignment::taCenter);
    EXPECT_TRUE(edit.document()->firstBlock().blockFormat().alignment() & Qt::AlignHCenter);
}

// One key press at a caret inside or around the protected "cd" of "abcdef".
struct ProtectCase {
    const char* why;
    int handler; // 0 none, 1 refuses, 2 allows
    // Caret position before the key press; the selection is collapsed there.
    int caret;
    int key;
    const char* typed;
    // The whole text expected after the press.
    const char* expected;
};

// Typing at 3 or deleting at 2 touches "cd" (2 to 3) and is refused unless a handler allows it.
// Typing at 1 or at 4, just after "d", changes unprotected text and is never asked about.
TEST(RichEditProtection, ProtectedTextChangesOnlyWhenTheHandlerAllows)
{
    // "abcdef" with "cd" protected.
    const ProtectCase cases[] = {
        {"no handler: typing inside is refused", 0, 3, Qt::Key_X, "x", "abcdef"},
        {"no handler: deleting a protected character is refused", 0, 2, Qt::Key_Delete, "", "abcdef"},
        {"a refusing handler", 1, 3, Qt::Key_X, "x", "abcdef"},
        {"an allowing handler", 2, 3, Qt::Key_X, "x", "abcxdef"},
        {"outside the protected text", 0, 1, Qt::Key_X, "x", "axbcdef"},
        {"at the edge of the protected text", 0, 4, Qt::Key_X, "x", "abcdxef"},
    };
    for (const ProtectCase& c : cases) {
        TMvxRichEdit edit;
        edit.Lines().LoadFromStream("abcdef", false);
        // Makes the edit writable, so any refusal here comes from protection alone.
        edit.setReadOnly(false);
        select(edit, 2, 2);
        // Protection is set through the selection's attributes, so it covers exactly "cd".
        edit.SelAttributes().SetProtected(true);
        int asked = 0;
        if (c.handler)
            edit.OnProtectChange = [&](TMvxRichEdit*, int, int, bool& allow) {
                ++asked;
                allow = c.handler == 2;
            };
        // Collapses the selection before the press; otherwise the typed character would replace
        // "cd".
        select(edit, c.caret, 0);
        press(edit, c.key, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit.toPlainText(), QString::fromLatin1(c.expected)) << c.why;
        // A handler must be asked exactly once for an edit that touches protected text.
        EXPECT_EQ(asked, c.handler ? 1 : 0) << c.why;
    }
}

// When both handlers are set, only the extended one is called, and it is told what kind of input
// caused the change. A typed character gives pmChar; Delete at 2 and Backspace at 4, each removing
// a protected character, give pmKeyDown.
TEST(RichEditProtection, TheExtendedHandlerTellsWhatWouldChangeAndComesFirst)
{
    struct Case {
        const char* why;
        int caret;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* typed;
        TProtectMessage message;
    };
    // "abcdef" with "cd" protected.
    const Case cases[] = {
        {"a typed character", 3, Qt::Key_X, Qt::NoModifier, "x", TProtectMessage::pmChar},
        {"Delete", 2, Qt::Key_Delete, Qt::NoModifier, "", TProtectMessage::pmKeyDown},
        {"Backspace", 4, Qt::Key_Backspace, Qt::NoModifier, "", TProtectMessage::pmKeyDown},
    };
    for (const Case& c : cases) {
        TMvxRichEdit edit;
        edit.Lines().LoadFromStream("abcdef", false);
        edit.setReadOnly(false);
        select(edit, 2, 2);
        edit.SelAttributes().SetProtected(true);
        int plainAsked = 0;
        std::vector<TProtectMessage> messages;
        // Counts calls to the plain handler, which must stay at 0 while the extended one is set.
        edit.OnProtectChange = [&](TMvxRichEdit*, int, int, bool&) { ++plainAsked; };
        edit.OnProtectChangeEx = [&](TMvxRichEdit*, TProtectMessage message, int, int, bool& allow) {
            messages.push_back(message);
            allow = true;
        };
        select(edit, c.caret, 0);
        QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, QString::fromLatin1(c.typed));
        QApplication::sendEvent(&edit, &event);
        EXPECT_EQ(messages, std::vector<TProtectMessage>{c.message}) << c.why;
        EXPECT_EQ(plainAsked, 0) << c.why;
        // The extended handler allowed the change, so the text must differ from the original.
        EXPECT_NE(edit.toPlainText(), QStringLiteral("abcdef")) << "allowed: " << c.why;
    }
}

// Lowering the limit to 15 keeps the 13 characters already there. Inserting "XYZ" at 0 then fits
// only "XY", which brings the text to 15.
TEST(RichEditLimits, MaxLengthCutsWhatComesIn)
{
    TMvxRichEdit edit;
    edit.Lines().LoadFromStream("0123456789abc", false);
    edit.SetMaxLength(15);
    EXPECT_EQ(edit.toPlainText(), "0123456789abc"); // the text there stays
    edit.setReadOnly(false);
    select(edit, 0, 0);
    edit.insertPlainText(QStringLiteral("XYZ"));
    EXPECT_EQ(edit.toPlainText(), "XY0123456789abc");
    // The existing comment gives what a limit of 0 stands for; at that limit one more character
    // fits, making 16.
    edit.SetMaxLength(0); // 16,777,215
    edit.insertPlainText(QStringLiteral("Q"));
    EXPECT_EQ(edit.toPlainText().size(), 16);
}

// With a limit of 0, undo leaves "typed" in place; with 100 it removes it and the text becomes
// empty.
TEST(RichEditLimits, UndoLimitZeroSwitchesUndoOff)
{
    for (const int limit : {0, 100}) {
        TMvxRichEdit edit;
        edit.setReadOnly(false);
        edit.SetUndoLimit(limit);
        edit.insertPlainText(QStringLiteral("typed"));
        edit.undo();
        EXPECT_EQ(edit.toPlainText().isEmpty(), limit > 0) << limit;
    }
}

// One load: the format, the plain-text mode flag, the sm mode bits, the raw bytes, and the plain
// text expected afterwards.
struct StreamCase {
    const char* why;
    TRichStreamFormat format;
    bool plainText;
    unsigned mode;
    std::string bytes;
    QString expected;
};

// Every row loads into "old" with "l" (1, length 1) selected. The smSelection rows therefore
// replace only that "l" and keep "o" and "d" around the new text.
TEST(RichEditStreams, FormatAndModeDecideHowBytesLoad)
{
    const std::string rtf = "{\\rtf1\\ansi {\\b Bold} text\\par}";
    // "hi" as two UTF-16 little-endian units. The length constructor keeps the zero bytes, which a
    // C string would stop at.
    const std::string utf16("h\0i\0", 4);
    const StreamCase cases[] = {
        {"default reads rich text", TRichStreamFormat::sfDefault, false, 0, rtf, "Bold text"},
        {"default in plain mode shows the markup", TRichStreamFormat::sfDefault, true, 0, rtf,
         QString::fromStdString(rtf)},
        {"plain text shows the markup", TRichStreamFormat::sfPlainText, false, 0, rtf, QString::fromStdString(rtf)},
        {"rich text that is not RTF reads as plain", TRichStreamFormat::sfRichText, false, 0, "just text", "just text"},
        {"Unicode plain text", TRichStreamFormat::sfPlainText, false, smUnicode, utf16, "hi"},
        {"into the selection", TRichStreamFormat::sfPlainText, false, smSelection, "NEW", "oNEWd"},
        {"rich text into the selection", TRichStreamFormat::sfRichText, false, smSelection, rtf, "oBold text\nd"},
    };
    for (const StreamCase& c : cases) {
        TMvxRichEdit edit;
        edit.Lines().LoadFromStream("old", false);
        select(edit, 1, 1);
        edit.SetPlainText(c.plainText);
        edit.SetStreamFormat(c.format);
        edit.SetStreamMode(c.mode);
        // Called without the second argument, so the edit's own format and mode decide how the
        // bytes are read.
        edit.Lines().LoadFromStream(c.bytes);
        // Trimming drops the line break that \par leaves at the end, as the in-selection RTF row
        // shows with its "\n".
        EXPECT_EQ(edit.toPlainText().trimmed(), c.expected) << c.why;
    }
}

// In plain format, lines are saved with CRLF, including after the last line. Selecting 2 for 4
// covers "f", "é", the line break and "l", and the single break character is written as two bytes,
// "\r\n".
TEST(RichEditStreams, SavingWritesTheTextOrTheSelection)
{
    TMvxRichEdit edit;
    edit.SetStreamFormat(TRichStreamFormat::sfPlainText);
    edit.Lines().LoadFromStream("caf\xE9\nline", false);
    EXPECT_EQ(edit.Lines().SaveToStream(), "caf\xE9\r\nline\r\n");
    select(edit, 2, 4);
    edit.SetStreamMode(smSelection);
    EXPECT_EQ(edit.Lines().SaveToStream(), "f\xE9\r\nl");
    edit.SetStreamMode(smSelection | smUnicode);
    // In Unicode mode each of the five selected characters becomes two little-endian bytes, 10 in
    // all.
    EXPECT_EQ(edit.Lines().SaveToStream(), std::string("f\0\xE9\0\r\0\n\0l\0", 10));
}

// Plain-text mode must strip formats already in the document, formats in RTF loaded later, and
// formats on pasted HTML, while keeping the text itself.
TEST(RichEditModes, PlainTextDropsFormats)
{
    TMvxRichEdit edit;
    edit.Lines().LoadFromStream("{\\rtf1\\ansi {\\b Bold} text\\par}", true);
    ASSERT_TRUE(boldAt(edit, 0));
    edit.SetPlainText(true);
    EXPECT_FALSE(boldAt(edit, 0));
    EXPECT_EQ(edit.toPlainText().trimmed(), "Bold text");
    edit.Lines().LoadFromStream("{\\rtf1\\ansi {\\b Bold}\\par}", true);
    EXPECT_FALSE(boldAt(edit, 0));
    // Pasted formats go too.
    edit.setReadOnly(false);
    edit.clear();
    // The clipboard takes ownership of the QMimeData, so it is not deleted here.
    auto* data = new QMimeData;
    data->setHtml(QStringLiteral("<b>pasted</b>"));
    data->setText(QStringLiteral("pasted"));
    QApplication::clipboard()->setMimeData(data);
    edit.paste();
    EXPECT_EQ(edit.toPlainText(), "pasted");
    EXPECT_FALSE(boldAt(edit, 0));
}

// The press at 2 lies inside "alpha" and the drag ends at 8 inside "beta". Word selection widens
// this to whole words, "alpha beta" (0 to 10); without it the selection is exactly "pha be" (2 to
// 8).
TEST(RichEditModes, WordSelectionExtendsADragByWords)
{
    for (const bool on : {true, false}) {
        TMvxRichEdit edit;
        edit.Lines().LoadFromStream("alpha beta gamma", false);
        edit.resize(400, 100);
        edit.show();
        edit.SetWordSelection(on);
        // Centre of the caret rectangle at a position, in the viewport's coordinates, where the
        // mouse events are delivered.
        const auto at = [&](int position) {
            QTextCursor cursor(edit.document());
            cursor.setPosition(position);
            return QPointF(edit.cursorRect(cursor).center());
        };
        QWidget* viewport = edit.viewport();
        QMouseEvent down(QEvent::MouseButtonPress, at(2), viewport->mapToGlobal(at(2)), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &down);
        // A move carries no button of its own, but the held left button keeps it a drag.
        QMouseEvent move(QEvent::MouseMove, at(8), viewport->mapToGlobal(at(8)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        EXPECT_EQ(edit.textCursor().selectedText(), on ? "alpha beta" : "pha be") << on;
    }
}

// A short text shows no vertical bar until SetHideScrollBars(false) forces the bar to show.
TEST(RichEditModes, ScrollBarsAndTheSelectionBar)
{
    TMvxRichEdit edit;
    edit.Lines().LoadFromStream("one\ntwo\nthree", false);
    edit.resize(300, 200);
    edit.show();
    QApplication::processEvents();
    EXPECT_FALSE(edit.verticalScrollBar()->isVisible()); // a short text needs none
    edit.SetHideScrollBars(false);
    QApplication::processEvents();
    EXPECT_TRUE(edit.verticalScrollBar()->isVisible());

    // A click in the strip left of the text selects the line there.
    const QTextBlock second = edit.document()->findBlockByNumber(1);
    // cursorRect is in viewport coordinates; adding the viewport's y gives the edit's own
    // coordinates, the frame the click below uses.
    const int y = edit.viewport()->y() + edit.cursorRect(QTextCursor(second)).center().y();
    // An x of 2 lies left of the viewport, in the selection bar, so this event goes to the edit
    // and not to the viewport.
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(2, y), edit.mapToGlobal(QPointF(2, y)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&edit, &click);
    EXPECT_EQ(edit.SelText(), "two");
    const int withBar = edit.viewport()->x();
    edit.SetSelectionBar(false);
    // Switching the bar off must move the viewport left by exactly the bar's width.
    EXPECT_EQ(edit.viewport()->x(), withBar - TMvxRichEdit::kSelectionBarWidth);
}

// With bars forced visible, each style shows only its own bars. Word wrap never needs a horizontal
// bar, so the bar stays off even for ssHorizontal and ssBoth.
TEST(RichEditModes, ScrollBarsFollowTheStyleAndWordWrap)
{
    using Edit = TMvxRichEdit;
    struct Case {
        Edit::TScrollStyle style;
        bool wordWrap;
        bool vertical, horizontal;
    };
    const Case cases[] = {
        {Edit::ssNone, false, false, false},      {Edit::ssNone, true, false, false},
        {Edit::ssHorizontal, false, false, true}, {Edit::ssHorizontal, true, false, false}, // wrapped: no need
        {Edit::ssVertical, false, true, false},   {Edit::ssVertical, true, true, false},
        {Edit::ssBoth, false, true, true},        {Edit::ssBoth, true, true, false},
    };
    for (const Case& c : cases) {
        TMvxRichEdit edit;
        edit.SetHideScrollBars(false); // the bars it has show even for a short text
        edit.SetScrollBars(c.style);
        edit.SetWordWrap(c.wordWrap);
        edit.resize(300, 200);
        edit.show();
        QApplication::processEvents();
        EXPECT_EQ(edit.verticalScrollBar()->isVisible(), c.vertical) << c.style << ' ' << c.wordWrap;
        EXPECT_EQ(edit.horizontalScrollBar()->isVisible(), c.horizontal) << c.style << ' ' << c.wordWrap;
    }
}

// By default the edit has both bars and wraps words. One 400-character unwrapped line plus 60 line
// breaks overflow 300 by 200 in both directions.
TEST(RichEditModes, HiddenScrollBarsShowWhenTheTextNeedsThem)
{
    TMvxRichEdit edit;
    EXPECT_EQ(edit.ScrollBars(), TMvxRichEdit::ssBoth);
    EXPECT_TRUE(edit.WordWrap());
    edit.SetWordWrap(false);
    edit.Lines().LoadFromStream(std::string(400, 'x') + std::string(60, '\n'), false);
    edit.resize(300, 200);
    edit.show();
    QApplication::processEvents();
    EXPECT_TRUE(edit.verticalScrollBar()->isVisible());
    EXPECT_TRUE(edit.horizontalScrollBar()->isVisible());
    edit.SetScrollBars(TMvxRichEdit::ssVertical);
    QApplication::processEvents();
    EXPECT_FALSE(edit.horizontalScrollBar()->isVisible())
        << "a style without the bar keeps it off however long the line";
}

TEST(RichEditEvents, ResizeRequestFollowsTheTextHeight)
{
    TMvxRichEdit edit;
    edit.resize(300, 100);
    edit.show();
    std::vector<int> heights;
    // Records the height of every requested rectangle. The checks read it only after pending
    // events are processed.
    edit.OnResizeRequest = [&](TMvxRichEdit*, const QRect& rect) { heights.push_back(rect.height()); };
    edit.Lines().AddStrings({QStringLiteral("1")});
    QApplication::processEvents();
    ASSERT_FALSE(heights.empty());
    const int oneLine = heights.back();
    edit.Lines().AddStrings({QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    QApplication::processEvents();
    // Four lines must request more height than one.
    EXPECT_GT(heights.back(), oneLine);
}

// Each FindText call searches on from the previous match. "needle hay " is 11 characters, so the
// second needle is found at 11. The third call finds nothing, returns -1, and reports the missing
// text once.
TEST(RichEditEvents, FindingAndTheFindDialog)
{
    TMvxRichEdit edit;
    edit.Lines().LoadFromStream("needle hay needle", false);
    QStringList missed;
    edit.OnTextNotFound = [&](TMvxRichEdit*, const QString& text) { missed << text; };
    EXPECT_EQ(edit.FindText(QStringLiteral("needle")), 0);
    EXPECT_EQ(edit.FindText(QStringLiteral("needle")), 11); // on from the match
    EXPECT_EQ(edit.FindText(QStringLiteral("needle")), -1);
    EXPECT_EQ(missed, QStringList{QStringLiteral("needle")});
    QDialog* closed = nullptr;
    edit.OnCloseFindDialog = [&](TMvxRichEdit*, QDialog* dialog) { closed = dialog; };
    QDialog dialog;
    // Closing must hand the same dialog to OnCloseFindDialog.
    edit.CloseFindDialog(&dialog);
    EXPECT_EQ(closed, &dialog);
}

// The edit lives on the heap so that reset destroys it within the test. Destruction must ask
// OnSaveClipboard, passing the 6 characters of "copied". When the handler declines to keep them,
// the clipboard must end up empty.
TEST(RichEditEvents, TheClipboardIsKeptOnlyWhenTheHandlerSaysSo)
{
    for (const bool save : {true, false}) {
        auto edit = std::make_unique<TMvxRichEdit>();
        edit->Lines().LoadFromStream("copied text", false);
        select(*edit, 0, 6);
        edit->copy();
        ASSERT_EQ(QApplication::clipboard()->text(), "copied");
        int characters = -1;
        // The handler is set after the copy, so only destruction can call it.
        edit->OnSaveClipboard = [&](TMvxRichEdit*, int, int count, bool& keep) {
            characters = count;
            keep = save;
        };
        edit.reset();
        EXPECT_EQ(characters, 6);
        EXPECT_EQ(QApplication::clipboard()->text(), save ? "copied" : "") << save;
    }
}

// Update blocks nest, and repainting stays off until the outermost EndUpdate. Inside the block,
// AddStrings emits no SelectionChange, and the whole block costs one textChanged, which comes at
// the final EndUpdate.
TEST(RichEditLines, AddStringsIsSilentAndUpdatesRepaintOnce)
{
    TMvxRichEdit edit;
    edit.show();
    edit.Lines().LoadFromStream("first", false);
    // The caret is moved before the counters are connected, so this move is not counted.
    edit.moveCursor(QTextCursor::End);
    int selectionChanges = 0;
    int textChanges = 0;
    QObject::connect(&edit, &TMvxRichEdit::SelectionChange, [&] { ++selectionChanges; });
    QObject::connect(&edit, &QTextEdit::textChanged, [&] { ++textChanges; });
    edit.Lines().BeginUpdate();
    edit.Lines().BeginUpdate();
    edit.Lines().AddStrings({QStringLiteral("second"), QStringLiteral("third")});
    EXPECT_FALSE(edit.updatesEnabled());
    edit.Lines().EndUpdate();
    EXPECT_FALSE(edit.updatesEnabled()); // nested
    const int during = textChanges;
    edit.Lines().EndUpdate();
    EXPECT_TRUE(edit.updatesEnabled());
    EXPECT_EQ(textChanges, during + 1);
    EXPECT_EQ(selectionChanges, 0);
    EXPECT_EQ(edit.Lines().Count(), 3);
    EXPECT_EQ(edit.Lines()[2], "third");
    // The event is back afterwards.
    edit.SetSelStart(0);
    EXPECT_GT(selectionChanges, 0);
}

} // namespace
} // namespace morvel

namespace morvel {
namespace {

// The caret rectangle is a thin line at the position; 2 pixels to the right puts the point over
// the character that starts there.
QPointF centreOf(TMvxRichEdit& edit, int position)
{
    QTextCursor cursor(edit.document());
    cursor.setPosition(position);
    return QPointF(edit.cursorRect(cursor).center()) + QPointF(2, 0);
}

// A press holds its button in the button state; a release holds none.
void click(TMvxRichEdit& edit, QEvent::Type type, int position, Qt::MouseButton button)
{
    const QPointF at = centreOf(edit, position);
    QMouseEvent event(type, at, edit.viewport()->mapToGlobal(at), button,
                      type == QEvent::MouseButtonPress ? button : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(edit.viewport(), &event);
}

// Automatic detection must make both addresses anchors, end the first before its trailing comma,
// and report clicks that press and release on the same link with either button. A press on one
// link that ends on the other reports nothing, and once detection is off, new text gets no links.
TEST(RichEditLinks, AddressesBecomeLinksThatReportClicks)
{
    TMvxRichEdit edit;
    edit.resize(600, 200);
    edit.show();
    // The first address takes 4 to 24, the second starts at 36.
    edit.Lines().LoadFromStream("see https://example.org/a, and mail mailto:me@example.org.", false);
    // Uses index + 1 for the same reason as boldAt: the format read is that of the character
    // before the position.
    const auto isLink = [&](int index) {
        QTextCursor cursor(edit.document());
        cursor.setPosition(index + 1);
        return cursor.charFormat().isAnchor();
    };
    EXPECT_FALSE(isLink(2));
    EXPECT_TRUE(isLink(4));
    EXPECT_TRUE(isLink(24));
    EXPECT_FALSE(isLink(25)); // the comma ends the sentence
    EXPECT_TRUE(isLink(40));

    std::vector<std::pair<QString, Qt::MouseButton>> clicks;
    edit.OnURLClick = [&](TMvxRichEdit*, const QString& url, Qt::MouseButton button) {
        clicks.emplace_back(url, button);
    };
    const struct {
        const char* why;
        int press, release;
        Qt::MouseButton button;
        size_t reported;
    } cases[] = {
        {"a left click on a link", 8, 10, Qt::LeftButton, 1},
        {"a right click", 8, 8, Qt::RightButton, 1},
        {"pressed on one link, released on another", 8, 40, Qt::LeftButton, 0},
        {"outside every link", 1, 1, Qt::LeftButton, 0},
    };
    for (const auto& c : cases) {
        clicks.clear();
        click(edit, QEvent::MouseButtonPress, c.press, c.button);
        click(edit, QEvent::MouseButtonRelease, c.release, c.button);
        // ASSERT stops the row here, so clicks[0] below is read only when a click was expected.
        ASSERT_EQ(clicks.size(), c.reported) << c.why;
        if (c.reported) {
            EXPECT_EQ(clicks[0].first, "https://example.org/a") << c.why;
            EXPECT_EQ(clicks[0].second, c.button) << c.why;
        }
    }
    edit.SetAutoURLDetect(false);
    edit.Lines().LoadFromStream("www.example.org", false);
    EXPECT_FALSE(isLink(2));
}

// The same 120 lines must need more pages when printed into a small area than onto the whole page.
TEST(RichEditPrinting, ThePrintAreaDecidesHowManyPagesThereAre)
{
    test::ScratchFolder dir;
    TMvxRichEdit edit;
    std::string text;
    for (int i = 0; i < 120; ++i)
        text += "line " + std::to_string(i) + "\n";
    edit.Lines().LoadFromStream(text, false);
    const auto pages = [&](const QRect& area) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(QPageSize::A4));
        const std::string file = dir / "out.pdf";
        printer.setOutputFileName(QString::fromStdString(file));
        edit.PrintArea = area;
        edit.PrintText(QStringLiteral("caption"), &printer);
        // PrintText must name the printed document after its caption.
        EXPECT_EQ(printer.docName(), "caption");
        std::ifstream in(file, std::ios::binary);
        const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        int count = 0;
        // Counts page objects by their "/Type /Page" entries, skipping "/Type /Pages", the page
        // tree, which shares the first 11 bytes.
        for (size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
            if (pdf.compare(at, 12, "/Type /Pages") != 0)
                ++count;
        return count;
    };
    // An empty rectangle prints onto the whole page.
    const int wholePage = pages(QRect());
    // The area is given in the printer's own units.
    const int smallArea = pages(QRect(600, 600, 3000, 1200));
    EXPECT_GE(wholePage, 1);
    EXPECT_GT(smallArea, wholePage);
}

} // namespace
} // namespace morvel
