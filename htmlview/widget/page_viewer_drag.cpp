// Drags over the paint panel, handed to the application's drag events with
// the viewer as sender.
#include "htmlview/widget/page_viewer.h"
#include "htmlview/widget/qt_input.h"

#include <QCursor>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>

namespace morvel::htmlview {

void TPaintPanel::dragEnterEvent(QDragEnterEvent* event)
{
    // Entering and moving both go through PanelDragOver, and only the state passed lets the
    // handler tell them apart.
    viewer_->PanelDragOver(event, dsDragEnter);
}

void TPaintPanel::dragMoveEvent(QDragMoveEvent* event)
{
    viewer_->PanelDragOver(event, dsDragMove);
}

void TPaintPanel::dragLeaveEvent(QDragLeaveEvent* event)
{
    (void)event;
    // Qt gives a leave event no position, so PanelDragLeave reads the cursor itself.
    viewer_->PanelDragLeave();
}

void TPaintPanel::dropEvent(QDropEvent* event)
{
    viewer_->PanelDrop(event);
}

void TPageViewer::PanelDragOver(QDragMoveEvent* event, TDragState state)
{
    // With no OnDragOver handler the event is ignored, so Qt offers the drag to the widgets around
    // the panel.
    if (!Handles(veDragOver)) {
        event->ignore();
        return;
    }
    const QPoint point = event->position().toPoint();
    // accept starts true, so a handler that leaves it untouched accepts the drag's proposed
    // action.
    bool accept = true;
    const TDragSource source = DragSourceOf(*event->mimeData());
    events_->OnDragOver(this, &source, point.x(), point.y(), state, accept);
    if (accept)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TPageViewer::PanelDragLeave()
{
    if (!Handles(veDragOver))
        return;
    // The leave event carries no point, so the cursor's screen position is mapped into panel
    // coordinates.
    const QPoint point = panel_->mapFromGlobal(QCursor::pos());
    bool accept = true;
    // No source is passed on leave, and accept is not read afterwards, so a leave cannot be
    // refused.
    events_->OnDragOver(this, nullptr, point.x(), point.y(), dsDragLeave, accept);
}

void TPageViewer::PanelDrop(QDropEvent* event)
{
    if (!Handles(veDragDrop)) {
        event->ignore();
        return;
    }
    const QPoint point = event->position().toPoint();
    const TDragSource source = DragSourceOf(*event->mimeData());
    events_->OnDragDrop(this, &source, point.x(), point.y());
    // A handled drop is always accepted, because OnDragDrop has no way to refuse it.
    event->acceptProposedAction();
}

} // namespace morvel::htmlview
