// The rich-edit control's selection as bytes, and the selection hidden while
// the control has no focus.

#include "components/widgets/encoding/ansi_codepage.h"
#include "components/widgets/rich_edit/rich_edit.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstring>

namespace morvel {

int TMvxRichEdit::GetSelTextBuf(char* buffer, int size) const
{
    if (!buffer || size <= 0)
        return 0;
    const std::string text = ToWindows1252(SelText());
    const int count = std::min(static_cast<int>(text.size()), size - 1);
    std::memcpy(buffer, text.data(), static_cast<std::size_t>(count));
    buffer[count] = '\0';
    return count;
}

void TMvxRichEdit::SetHideSelection(bool hide)
{
    if (hide == hideSelection_)
        return;
    hideSelection_ = hide;
    viewport()->update();
}

void TMvxRichEdit::paintEvent(QPaintEvent* event)
{
    // Qt paints the selection of an unfocused edit too, in the inactive
    // colours; hiding it means drawing the text without it.
    if (!hideSelection_ || hasFocus() || !textCursor().hasSelection()) {
        QTextEdit::paintEvent(event);
        return;
    }
    const QScrollBar* horizontal = horizontalScrollBar();
    const int xOffset = isRightToLeft() ? horizontal->maximum() - horizontal->value() : horizontal->value();
    const QPoint offset(xOffset, verticalScrollBar()->value());
    const QRect clip = event->rect().translated(offset);
    QPainter painter(viewport());
    if (!painter.isActive())
        return; // no buffer to draw into
    painter.translate(-offset);
    painter.setClipRect(clip, Qt::IntersectClip);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.clip = clip;
    for (const ExtraSelection& extra : extraSelections())
        context.selections.append({extra.cursor, extra.format});
    document()->documentLayout()->draw(&painter, context);
}

} // namespace morvel
