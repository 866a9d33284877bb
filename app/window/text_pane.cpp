#include "app/window/text_pane.h"

#include "app/core/encrypted_names.h"
#include "components/widgets/encoding/plain_text_load.h"
#include "components/widgets/rtf/rtf_reader.h"
#include "components/base/file_utils.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPalette>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace morvel {

TTextPane::TTextPane(QWidget* parent) : QStackedWidget(parent), rich_(new TMvxRichEdit), plain_(new TPlainTextView)
{
    // One frame around whichever control shows.
    setFrameStyle(rich_->frameStyle());
    rich_->setFrameShape(QFrame::NoFrame);
    addWidget(plain_);
    addWidget(rich_);
    ShowPlain(true);
    connect(rich_, &TMvxRichEdit::SelectionChange, this, &TTextPane::SelectionChange);
    connect(plain_, &TPlainTextView::SelectionChange, this, &TTextPane::SelectionChange);
}

void TTextPane::ShowPlain(bool plain)
{
    QWidget* shown = plain ? static_cast<QWidget*>(plain_) : rich_;
    setCurrentWidget(shown);
    setFocusProxy(shown);
}

QString TTextPane::toPlainText() const
{
    return ShowsPlain() ? plain_->Text() : rich_->toPlainText();
}

QString TTextPane::Line(int line) const
{
    return ShowsPlain() ? plain_->Line(line) : rich_->Lines()[line];
}

void TTextPane::ScrollLineDown()
{
    if (ShowsPlain())
        plain_->ScrollLineDown();
    else
        rich_->ScrollLineDown();
}

void TTextPane::keyPressEvent(QKeyEvent* event)
{
    // A key the control leaves comes back here on its way to the window.
    if (forwarding_) {
        event->ignore();
        return;
    }
    forwarding_ = true;
    QCoreApplication::sendEvent(currentWidget(), event);
    forwarding_ = false;
    // Passed on to the window already, if the control left it.
    event->accept();
}

TTextPane* CreateTextPane(QWidget* parent)
{
    // The rich edit is read-only with a caret the keys move; setting it
    // read-only once more would leave only the mouse to select, and the
    // caret (and the row and column it tells) would stand still.
    auto* pane = new TTextPane(parent);
    // The strip left of the text, where a click selects a line, is part of
    // the pane: painted as the text's ground, not the window's black.
    QPalette palette = pane->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Base));
    pane->setPalette(palette);
    pane->setAutoFillBackground(true);
    return pane;
}

namespace {

// Plain text takes the format the caret has; after a rich text that is the
// last font and paragraph style of that document.
void clearWithPlainFormat(TMvxRichEdit& edit)
{
    edit.clear();
    QTextCursor cursor(edit.document());
    cursor.setBlockFormat(QTextBlockFormat());
    cursor.setBlockCharFormat(QTextCharFormat());
    edit.setTextCursor(cursor);
    edit.setCurrentCharFormat(QTextCharFormat());
}

bool isTxtName(const std::string& fileName)
{
    return QString::fromStdString(ExtractFileExt(fileName)).compare(QLatin1String(".txt"), Qt::CaseInsensitive) == 0;
}

} // namespace

QString LoadTextPane(TTextPane& pane, std::string_view bytes, const std::string& fileName)
{
    ClearTextPane(pane);
    if (isTxtName(fileName) || !IsRtf(bytes)) {
        pane.ShowPlain(true);
        pane.Plain().SetText(DecodePlainText(bytes));
        return {};
    }
    pane.ShowPlain(false);
    clearWithPlainFormat(pane.Rich());
    pane.Rich().Lines().LoadFromBytes(bytes, fileName);
    return pane.Rich().LoadRefusal();
}

bool TextPaneLoaded(const TTextPane& pane)
{
    return pane.Plain().Loaded();
}

void ClearTextPane(TTextPane& pane)
{
    pane.Plain().Clear();
    pane.Rich().clear();
    pane.Rich().document()->clearUndoRedoStacks();
}

void TextPaneCaret(const TTextPane& pane, int& row, int& column)
{
    const QPoint caret = pane.ShowsPlain() ? pane.Plain().CaretPos() : pane.Rich().CaretPos();
    row = caret.y();
    column = caret.x();
}

TTextLength TextPaneLength(const TTextPane& pane)
{
    if (pane.ShowsPlain()) {
        const qsizetype offered = pane.Plain().OfferedLength();
        return {std::min(offered, TPlainTextView::kMaxLength), offered};
    }
    const qsizetype shown = pane.Rich().document()->characterCount() - 1;
    return {shown, shown + pane.Rich().CutAway()};
}

void ClearDoubleSpacing(TTextPane& pane)
{
    if (pane.ShowsPlain()) {
        pane.Plain().ClearDoubleSpacing();
        return;
    }
    TMvRichEditStrings& lines = pane.Rich().Lines();
    for (int i = 0; i < lines.Count(); ++i)
        if (lines[i].isEmpty())
            lines.Delete(i);
    pane.Rich().moveCursor(QTextCursor::Start);
}

} // namespace morvel
