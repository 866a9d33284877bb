// Drags over the paint panel, handed to the application's drag events with
// the viewer as sender.
#include "htmlview/widget/page_viewer.h"

#include <QCursor>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>

namespace morvel::htmlview {

void TPaintPanel::dragEnterEvent(QDragEnterEvent* event)
{
    FViewer->PanelDragOver(event, dsDragEnter);
}

void TPaintPanel::dragMoveEvent(QDragMoveEvent* event)
{
    FViewer->PanelDragOver(event, dsDragMove);
}

void TPaintPanel::dragLeaveEvent(QDragLeaveEvent* event)
{
    (void)event;
    FViewer->PanelDragLeave();
}

void TPaintPanel::dropEvent(QDropEvent* event)
{
    FViewer->PanelDrop(event);
}

void TPageViewer::PanelDragOver(QDragMoveEvent* event, TDragState state)
{
    if (!Handles(veDragOver)) {
        event->ignore();
        return;
    }
    const QPoint point = event->position().toPoint();
    bool accept = true;
    FEvents->OnDragOver(this, event->mimeData(), point.x(), point.y(), state, accept);
    if (accept)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TPageViewer::PanelDragLeave()
{
    if (!Handles(veDragOver))
        return;
    const QPoint point = FPanel->mapFromGlobal(QCursor::pos());
    bool accept = true;
    FEvents->OnDragOver(this, nullptr, point.x(), point.y(), dsDragLeave, accept);
}

void TPageViewer::PanelDrop(QDropEvent* event)
{
    if (!Handles(veDragDrop)) {
        event->ignore();
        return;
    }
    const QPoint point = event->position().toPoint();
    FEvents->OnDragDrop(this, event->mimeData(), point.x(), point.y());
    event->acceptProposedAction();
}

} // namespace morvel::htmlview
