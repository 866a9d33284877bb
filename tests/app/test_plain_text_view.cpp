/*
 * Tests TPlainText, which splits a text into pieces at line breaks and cuts lines longer than
 * kPieceChars, indexing a bounded amount per IndexMore call. It also tests TPlainTextView, the
 * widget that shows such a text. The fixture shows a 400 x 300 view, loads text by pumping events
 * until Loaded, and sends key and mouse events straight to the view or its viewport. showsText
 * grabs the viewport and looks for any pixel off the Base colour. Cases cover piece cutting,
 * position lookup, caret keys, scrolling, mouse selection and a paint that has no active painter.
 */
#include "app/window/plain_text_view.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace morvel;

namespace {

QString repeated(const char* piece, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QLatin1String(piece);
    return text;
}

// The pieces of a text, indexed whole.
std::vector<QString> pieces(const QString& text, qsizetype step = TPlainText::kPieceChars * 1000)
{
    TPlainText plain;
    plain.Reset(text);
    while (!plain.IndexMore(step)) {}
    std::vector<QString> found;
    for (int piece = 0; piece < plain.PieceCount(); ++piece)
        found.push_back(plain.Piece(piece).toString());
    return found;
}

} // namespace

TEST(PlainText, LinesArePiecesAndALongLineIsCutNearABlank)
{
    const qsizetype width = TPlainText::kPieceChars;
    const QString x = QString(width, u'x');
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    struct Case {
        const char* why;
        QString text;
        std::vector<QString> pieces;
        int lines;
    };
    // The cases show the rules. A text ending in a break has a final empty piece and line. An
    // empty text is one empty piece and one line. A line of 2 x width + 2 with no blank is cut at
    // exactly width, twice. A surrogate pair that would straddle the width is moved whole into the
    // next piece, leaving width - 1 characters before it.
    const Case cases[] = {
        {"lines", "ab\ncd\n", {"ab", "cd", ""}, 3},
        {"no final break", "ab\n\ncd", {"ab", "", "cd"}, 3},
        {"empty text", "", {""}, 1},
        {"a line of a whole piece", x + "\nz", {x, "z"}, 2},
        {"a line past a piece, no blank", x + x + "yz", {x, x, "yz"}, 1},
        {"a surrogate pair is not cut", x.left(width - 1) + smile + "z", {x.left(width - 1), smile + "z"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(pieces(c.text), c.pieces);
        // A step of 1 shows that indexing a little at a time gives the same pieces as indexing in
        // one go.
        EXPECT_EQ(pieces(c.text, 1), c.pieces) << "indexed a little at a time";
        TPlainText plain;
        plain.Reset(c.text);
        // One call with a step past the text's length finishes the index here.
        plain.IndexMore(c.text.size() + 1);
        EXPECT_EQ(plain.LineCount(), c.lines);
    }

    // The 7500 characters of words are cut once, so with the last line there are three pieces.
    const QString words = repeated("word ", 1500);
    const std::vector<QString> cut = pieces(words + "\nlast");
    ASSERT_EQ(cut.size(), 3u);
    EXPECT_TRUE(cut[0].endsWith(u' ')) << "cut after a blank";
    EXPECT_LE(cut[0].size(), width);
    EXPECT_EQ(cut[0] + cut[1], words);
    EXPECT_EQ(cut[2], "last");
}

TEST(PlainText, PositionsFindTheirPiecesAndLines)
{
    const QString x = QString(TPlainText::kPieceChars, u'x');
    TPlainText plain;
    plain.Reset("first\n" + x + x + "tail\nlast");
    while (!plain.IndexMore(100)) {}
    ASSERT_EQ(plain.PieceCount(), 5);
    EXPECT_EQ(plain.LineCount(), 3);
    EXPECT_EQ(plain.PieceAt(0), 0);
    EXPECT_EQ(plain.PieceAt(6), 1);
    EXPECT_EQ(plain.PieceAt(6 + x.size()), 2) << "a cut belongs to the piece after it";
    EXPECT_EQ(plain.LineOfPiece(3), 1);
    EXPECT_EQ(plain.FirstPieceOfLine(3), 1);
    EXPECT_EQ(plain.LineOfPiece(4), 2);
    EXPECT_EQ(plain.Line(1).toString(), x + x + "tail");
    EXPECT_EQ(plain.Line(2).toString(), "last");
    // A line past the last one gives an empty view rather than failing.
    EXPECT_TRUE(plain.Line(3).isEmpty());
    plain.Wipe();
    EXPECT_TRUE(plain.Text().isEmpty());
    // After Wipe the text is like an empty text: one empty piece.
    EXPECT_EQ(plain.PieceCount(), 1);
}

namespace {

class PlainView : public ::testing::Test {
protected:
    PlainView()
    {
        view.resize(400, 300);
        view.show();
        view.setFocus();
    }

    void load(const QString& text)
    {
        view.SetText(text);
        // SetText loads through the event loop, so events are pumped for up to 100000 turns until
        // the view reports Loaded.
        for (int turn = 0; turn < 100000 && !view.Loaded(); ++turn)
            QCoreApplication::processEvents();
        ASSERT_TRUE(view.Loaded());
    }

    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(&view, &event);
    }

    void click(QPoint at, QEvent::Type type = QEvent::MouseButtonPress, Qt::MouseButtons buttons = Qt::LeftButton)
    {
        // The button is always the left one. The buttons argument lets a MouseMove carry the held
        // left button so it drags a selection.
        QMouseEvent event(type, at, view.viewport()->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &event);
    }

    // True when the rows in sight show something on the ground.
    bool showsText()
    {
        const QImage shot = view.viewport()->grab().toImage();
        const QColor ground = view.palette().color(QPalette::Base);
        // Checks every second row and column, and skips the selection bar at the left so that only
        // the text area counts.
        for (int y = 0; y < shot.height(); y += 2)
            for (int x = TPlainTextView::kSelectionBarWidth; x < shot.width(); x += 2)
                if (shot.pixelColor(x, y) != ground)
                    return true;
        return false;
    }

    TPlainTextView view;
};

QString numbered(int count)
{
    QString text;
    for (int line = 0; line < count; ++line)
        text += QStringLiteral("line %1 of a text\n").arg(line);
    return text + QStringLiteral("the end");
}

} // namespace

TEST_F(PlainView, TheKeysMoveTheCaretAndTheScreenFollows)
{
    load(numbered(1000));
    int changes = 0;
    QObject::connect(&view, &TPlainTextView::SelectionChange, [&changes] { ++changes; });
    press(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(view.CaretPos(), QPoint(7, 1000));
    EXPECT_GT(view.TopPiece(), 900) << "the end is in sight";
    EXPECT_TRUE(showsText());
    EXPECT_EQ(changes, 1);
    press(Qt::Key_Up);
    EXPECT_EQ(view.CaretPos().y(), 999);
    press(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(view.CaretPos(), QPoint(0, 0));
    EXPECT_EQ(view.TopPiece(), 0);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    EXPECT_EQ(view.CaretPos(), QPoint(0, 2));
    press(Qt::Key_End);
    EXPECT_EQ(view.CaretPos(), QPoint(16, 2));
    press(Qt::Key_Left);
    press(Qt::Key_Home);
    EXPECT_EQ(view.CaretPos(), QPoint(0, 2));
    press(Qt::Key_Right, Qt::ControlModifier);
    // Ctrl+Right from column 0 skips "line " to column 5. Ctrl+Shift+Right then selects "2 " up to
    // the next word.
    EXPECT_EQ(view.CaretPos(), QPoint(5, 2)) << "the next word";
    press(Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(view.SelText(), "2 ");
    press(Qt::Key_Left, Qt::ControlModifier);
    press(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(view.CaretPos(), QPoint(0, 2));
    press(Qt::Key_Right);
    EXPECT_EQ(view.CaretPos(), QPoint(1, 2));
    press(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(view.SelText(), "ine 2 of a text\nl");
    press(Qt::Key_PageDown);
    // PageDown without Shift drops the selection.
    EXPECT_EQ(view.SelLength(), 0);
    EXPECT_GT(view.CaretPos().y(), 5);
    EXPECT_GT(view.TopPiece(), 2);
    press(Qt::Key_PageUp);
    EXPECT_EQ(view.CaretPos().y(), 3);
    EXPECT_EQ(view.TopPiece(), 0);

    press(Qt::Key_A, Qt::ControlModifier);
    // Ctrl+A selects the whole text, and Ctrl+C puts all of it on the clipboard.
    EXPECT_EQ(view.SelLength(), view.Text().size());
    press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), view.Text());
}

TEST_F(PlainView, ALongLineShowsFromThePartInSight)
{
    QString line;
    // Builds one line of at least 4 Mi characters from "wN " words, with no break.
    for (int word = 0; line.size() < 4 * 1024 * 1024; ++word)
        line += QStringLiteral("w%1 ").arg(word);
    load(line);
    EXPECT_EQ(view.LineCount(), 1);
    EXPECT_TRUE(showsText());
    press(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(view.CaretPos(), QPoint(static_cast<int>(line.size()), 0));
    EXPECT_TRUE(showsText());
    // A row up is a row of the same line, a screen's width before.
    press(Qt::Key_Up);
    EXPECT_EQ(view.CaretPos().y(), 0);
    // The row above ends fewer than 200 characters before the end of the line.
    EXPECT_GT(view.CaretPos().x(), line.size() - 200);
    EXPECT_LT(view.CaretPos().x(), line.size());
    for (int row = 0; row < 100; ++row)
        view.ScrollLineDown();
    // Scrolling 100 rows down from the end still leaves text in sight.
    EXPECT_TRUE(showsText()) << "it does not scroll past the end";
}

TEST_F(PlainView, TheMouseSetsTheCaretAndSelects)
{
    load(numbered(100));
    const int rowHeight = view.fontMetrics().height();
    click(QPoint(30, 4 + rowHeight * 2 + rowHeight / 2));
    EXPECT_EQ(view.CaretPos().y(), 2);
    const QPoint start = view.CaretPos();
    click(QPoint(30, 4 + rowHeight * 4 + rowHeight / 2), QEvent::MouseMove);
    EXPECT_EQ(view.CaretPos().y(), 4);
    // Dragging to row 4 keeps the column the press set, and the lines between are selected.
    EXPECT_EQ(view.CaretPos().x(), start.x());
    EXPECT_GT(view.SelLength(), 0);
    click(QPoint(2, 4 + rowHeight / 2)); // the selection strip
    // x = 2 is inside the selection bar. A click there selects the whole row without its break.
    EXPECT_EQ(view.SelText(), "line 0 of a text");
    click(QPoint(30, 4 + rowHeight * 3 + rowHeight / 2), QEvent::MouseButtonDblClick);
    // A double click selects the word under it, the "line" of row 3.
    EXPECT_EQ(view.SelText(), "line");

    view.Clear();
    EXPECT_TRUE(view.Text().isEmpty());
    // Clear empties the text and puts the caret back at the start.
    EXPECT_EQ(view.CaretPos(), QPoint(0, 0));
}

// A window too large for the memory left has no buffer to paint into: the
// paint draws nothing rather than through a painter that never started.
TEST_F(PlainView, APaintWithoutABufferDrawsNothing)
{
    load(numbered(100));
    view.SelectAll(); // the selection and the caret are drawn too
    // Static because the handler is a captureless lambda turned into a function pointer, which
    // cannot capture the list.
    static QStringList inactive;
    inactive.clear();
    // Only messages about a painter that is "not active" are collected, and the previous handler
    // is restored right after the event.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            if (text.contains(QStringLiteral("not active")))
                inactive << text;
        });
    // Outside the window system's paint the painter cannot begin, as without a buffer.
    QPaintEvent paint(view.viewport()->rect());
    // Sending the paint event directly keeps it outside the window system's paint, so the view's
    // painter cannot begin.
    QCoreApplication::sendEvent(view.viewport(), &paint);
    qInstallMessageHandler(previous);
    EXPECT_TRUE(inactive.isEmpty()) << inactive.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(showsText()) << "an ordinary paint still draws";
}
