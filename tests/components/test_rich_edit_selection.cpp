// The rich-edit control's selection: painted or hidden without the focus,
// and copied out as bytes.
#include "components/widgets/rich_edit/rich_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTextCursor>
#include <QImage>
#include <QPalette>
#include <gtest/gtest.h>

#include <string>

namespace morvel {
namespace {

// Set below as the highlight of both the Active and the Inactive colour group, so a grabbed pixel
// of exactly this value is taken as selection paint.
constexpr QRgb kMarker = 0xffff0000; // the highlight, in every colour group

// Grabs the viewport and counts exact matches with kMarker; converting to RGB32 first puts every
// pixel in the same form as the constant, whatever format the grab came in. Callers compare the
// count with a threshold rather than with zero.
int markerPixels(TMvxRichEdit& edit)
{
    const QImage image = edit.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == kMarker;
    return count;
}

TEST(RichEditSelection, HideSelectionDecidesWhetherAnUnfocusedSelectionShows)
{
    struct Case {
        const char* why;
        bool hide;
        bool painted;
    };
    const Case cases[] = {
        {"hidden by default without the focus", true, false},
        {"kept in the inactive colours", false, true},
    };
    // Each case builds a fresh control, so one case's HideSelection setting cannot carry over into
    // the next.
    for (const Case& c : cases) {
        TMvxRichEdit edit;
        edit.resize(300, 120);
        QPalette palette = edit.palette();
        palette.setColor(QPalette::Inactive, QPalette::Highlight, QColor(kMarker));
        palette.setColor(QPalette::Active, QPalette::Highlight, QColor(kMarker));
        edit.setPalette(palette);
        // "some selected text" is 18 characters long, so the selection from 0 with length 18
        // covers exactly the first line.
        edit.Lines().LoadFromStream("some selected text\r\nand more", false);
        edit.SetSelStart(0);
        edit.SetSelLength(18);
        edit.SetHideSelection(c.hide);
        // The control is never shown, so it cannot hold the focus; this pins the measurement to
        // the unfocused painting.
        ASSERT_FALSE(edit.hasFocus());
        EXPECT_EQ(markerPixels(edit) > 100, c.painted) << c.why;
        EXPECT_EQ(edit.SelLength(), 18) << "hiding keeps the selection: " << c.why;
    }
}

TEST(RichEditSelection, HiddenSelectionShowsAgainWithTheFocus)
{
    TMvxRichEdit edit;
    edit.resize(300, 120);
    QPalette palette = edit.palette();
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor(kMarker));
    palette.setColor(QPalette::Inactive, QPalette::Highlight, QColor(kMarker));
    edit.setPalette(palette);
    edit.Lines().LoadFromStream("some selected text", false);
    edit.SetSelStart(0);
    edit.SetSelLength(4);
    edit.show();
    edit.activateWindow();
    edit.setFocus();
    // Showing, activating and focusing only queue events; processing them lets the focus arrive
    // before hasFocus is read. A platform that never grants it skips the test instead of failing
    // it.
    QApplication::processEvents();
    if (!edit.hasFocus())
        GTEST_SKIP() << "the platform gives no focus";
    // Only four characters are selected here, so the threshold is lower than the 100 used for the
    // unfocused case.
    EXPECT_GT(markerPixels(edit), 20);
}

TEST(RichEditSelection, GetSelTextBufCutsAndCounts)
{
    struct Case {
        const char* why;
        int size;
        int count;
        std::string copied;
    };
    // The selection is "café\rab": a paragraph end is one character.
    const Case cases[] = {
        {"room for all and the terminator", 32, 7, "caf\xe9\rab"},
        {"exactly enough room", 8, 7, "caf\xe9\rab"},
        {"one short: the last character goes", 7, 6, "caf\xe9\ra"},
        {"room for the terminator only", 1, 0, ""},
    };
    TMvxRichEdit edit;
    // Positions run x 0, space 1, c 2; the seven characters from 2 are c, a, f, é, the paragraph
    // end made from CR LF, a and b.
    edit.Lines().LoadFromStream("x caf\xe9\r\nab y", false);
    edit.SetSelStart(2);
    edit.SetSelLength(7);
    for (const Case& c : cases) {
        char buffer[40];
        // The '#' filling shows every byte the call leaves alone; the buffer of 40 is larger than
        // any case's size, so buffer[c.size] stays inside it.
        std::fill(std::begin(buffer), std::end(buffer), '#');
        // The returned count leaves out the NUL written after the copy: size 8 holds seven
        // characters and the NUL, size 7 drops the b, and size 1 holds the NUL alone.
        EXPECT_EQ(edit.GetSelTextBuf(buffer, c.size), c.count) << c.why;
        // std::string stops at the first NUL, so this also checks that the copy is terminated.
        EXPECT_EQ(std::string(buffer), c.copied) << c.why;
        EXPECT_EQ(buffer[c.size], '#') << "nothing written past size: " << c.why;
    }
    char untouched = '#';
    EXPECT_EQ(edit.GetSelTextBuf(&untouched, 0), 0);
    EXPECT_EQ(untouched, '#') << "a size of 0 writes nothing";
}

} // namespace
} // namespace morvel

namespace morvel {
namespace {

TEST(RichEditSelection, RichTextGoesThroughTheClipboardAsRtf)
{
    TMvxRichEdit source;
    source.Lines().LoadFromStream("{\\rtf1\\ansi {\\b Bold} plain}", true);
    source.selectAll();
    source.copy();
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    ASSERT_TRUE(copied->hasFormat("text/rtf")) << copied->formats().join(",").toStdString();

    // Only the RTF, as another program may offer it.
    auto* rtfOnly = new QMimeData;
    rtfOnly->setData("text/rtf", copied->data("text/rtf"));
    // With no plain-text or HTML format on offer, the paste can only succeed by reading the RTF.
    QApplication::clipboard()->setMimeData(rtfOnly);
    TMvxRichEdit target;
    target.setReadOnly(false);
    target.paste();
    EXPECT_EQ(target.toPlainText(), "Bold plain");
    QTextCursor cursor(target.document());
    // In "Bold plain" the format at a position is that of the character before it: position 1
    // follows the B, position 7 follows the l of plain.
    cursor.setPosition(1);
    EXPECT_GE(cursor.charFormat().fontWeight(), QFont::Bold);
    cursor.setPosition(7);
    EXPECT_LT(cursor.charFormat().fontWeight(), QFont::Bold);

    TMvxRichEdit plain;
    plain.SetPlainText(true);
    plain.setReadOnly(false);
    plain.paste();
    // The clipboard still offers nothing but RTF, so the control set to plain text inserts
    // nothing.
    EXPECT_EQ(plain.toPlainText(), "") << "plain text takes no RTF";
}

} // namespace
} // namespace morvel
