// The form extension's window behaviour beyond the basics: the hit test
// with moving and resizing by the mouse, the cover's painting, staying
// minimized or in place.
//
// On Linux the window manager runs moves and resizes that Qt hands to it
// (startSystemMove/startSystemResize); where the platform cannot, the form
// follows the mouse itself.

#include "components/widgets/form_ex/form_ex.h"

#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>

namespace morvel {

namespace {

// Each corner code counts for both of its edges; for example, htTopLeft answers true here and in
// isTopCode.
bool isLeftCode(int code)
{
    return code == htLeft || code == htTopLeft || code == htBottomLeft;
}

bool isRightCode(int code)
{
    return code == htRight || code == htTopRight || code == htBottomRight;
}

bool isTopCode(int code)
{
    return code == htTop || code == htTopLeft || code == htTopRight;
}

bool isBottomCode(int code)
{
    return code == htBottom || code == htBottomLeft || code == htBottomRight;
}

// Turns a hit code into the edge set that startSystemResize takes. htCaption, htClient and
// htNowhere give an empty set.
Qt::Edges edgesOf(int code)
{
    Qt::Edges edges;
    if (isLeftCode(code))
        edges |= Qt::LeftEdge;
    if (isRightCode(code))
        edges |= Qt::RightEdge;
    if (isTopCode(code))
        edges |= Qt::TopEdge;
    if (isBottomCode(code))
        edges |= Qt::BottomEdge;
    return edges;
}

// A child placed by a layout is part of the client area's arrangement, as
// an aligned control is; one placed by hand keeps its clicks.
bool placedByHand(const QWidget* child)
{
    // A child counts as placed by hand when it has no parent, when its parent has no layout, or
    // when its parent's layout does not list it.
    const QWidget* parent = child->parentWidget();
    return !parent || !parent->layout() || parent->layout()->indexOf(child) < 0;
}

} // namespace

// ---- hit test, moving and resizing

int TFormEx::HitTest(const QPoint& screenPosition)
{
    // The signal fires on every call. That includes each mouse move handled by windowEvent, not
    // only clicks.
    emit OnNonClientClick(screenPosition);
    const QPoint client = form_->mapFromGlobal(screenPosition);
    // The code starts as htClient inside the widget rectangle and htNowhere outside it. The border
    // tests below can override either one.
    int code = form_->rect().contains(client) ? htClient : htNowhere;
    if (resize_.Enabled) {
        const int b = resize_.BorderWidth;
        const bool left = client.x() < b;
        const bool right = client.x() + b >= form_->width();
        // The top band compares the screen y with the frame's top, so BorderWidth pixels are
        // counted from the outer frame rather than from the client area.
        const bool top = screenPosition.y() < form_->frameGeometry().top() + b;
        const bool bottom = client.y() + b >= form_->height();
        // Left and right take precedence over top and bottom, and a point in two bands becomes a
        // corner. With BorderWidth 4 on a 300 by 300 form, client point (2, 298) gives
        // htBottomLeft.
        if (left)
            code = top ? htTopLeft : bottom ? htBottomLeft : htLeft;
        else if (right)
            code = top ? htTopRight : bottom ? htBottomRight : htRight;
        else if (top)
            code = htTop;
        else if (bottom)
            code = htBottom;
    }
    // With fmsAlways, empty client area and children placed by a layout drag the window as a
    // caption would. A child placed by hand keeps htClient so it still gets its clicks. With
    // fmsNever, a caption code is turned back into client so it cannot start a move.
    if (code == htClient && placement_.Moveable() == TFormMoveableStyle::fmsAlways) {
        const QWidget* child = form_->childAt(client);
        code = child && placedByHand(child) ? htClient : htCaption;
    } else if (code == htCaption && placement_.Moveable() == TFormMoveableStyle::fmsNever) {
        code = htClient;
    }
    return code;
}

bool TFormEx::startSizeMove(int hitCode, const QMouseEvent& press)
{
    // Only the caption and the eight border codes start anything. Returning false leaves the press
    // to normal handling.
    if (hitCode != htCaption && edgesOf(hitCode) == Qt::Edges())
        return false;
    emit OnBeginSizeMove();
    sizeMoveCode_ = hitCode;
    QWindow* window = form_->windowHandle();
    // The window system is asked first. Only when it refuses, or there is no native window, does
    // sizeMoving_ make followSizeMove track the mouse here.
    const bool bySystem =
        window && (hitCode == htCaption ? window->startSystemMove() : window->startSystemResize(edgesOf(hitCode)));
    sizeMoving_ = !bySystem;
    sizeMoveStart_ = press.globalPosition().toPoint();
    // A move keeps the frame position, because move() takes one. A resize keeps geometry(), the
    // client rectangle that setGeometry takes back.
    sizeMoveGeometry_ = hitCode == htCaption ? QRect(form_->pos(), form_->size()) : form_->geometry();
    return true;
}

void TFormEx::followSizeMove(const QPoint& screenPosition)
{
    // Each step works from the start geometry plus the total offset since the press, so small
    // errors never pile up.
    const QPoint delta = screenPosition - sizeMoveStart_;
    if (sizeMoveCode_ == htCaption) {
        form_->move(sizeMoveGeometry_.topLeft() + delta);
        return;
    }
    QRect geometry = sizeMoveGeometry_;
    if (isLeftCode(sizeMoveCode_))
        geometry.setLeft(geometry.left() + delta.x());
    if (isRightCode(sizeMoveCode_))
        geometry.setRight(geometry.right() + delta.x());
    if (isTopCode(sizeMoveCode_))
        geometry.setTop(geometry.top() + delta.y());
    if (isBottomCode(sizeMoveCode_))
        geometry.setBottom(geometry.bottom() + delta.y());
    // For example, with the left edge at 100, the right edge at 399 and a minimum width of 200,
    // dragging the left edge 150 to the right gives width 150. That is raised to 200, so left
    // becomes 399 + 1 - 200 = 200 and the right edge stays where it was.
    const QSize size = geometry.size().expandedTo(form_->minimumSize()).boundedTo(form_->maximumSize());
    // A border that cannot go further keeps the opposite one in place.
    if (isLeftCode(sizeMoveCode_))
        geometry.setLeft(geometry.right() + 1 - size.width());
    if (isTopCode(sizeMoveCode_))
        geometry.setTop(geometry.bottom() + 1 - size.height());
    geometry.setSize(size);
    form_->setGeometry(geometry);
}

void TFormEx::endSizeMove()
{
    // A second call does nothing, so OnEndSizeMove fires once for each size-move that began.
    if (sizeMoveCode_ == htNowhere)
        return;
    sizeMoveCode_ = htNowhere;
    sizeMoving_ = false;
    emit OnEndSizeMove();
}

bool TFormEx::windowEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Paint:
        if (appearance_.Cover().Style != TFormCoverStyle::fcsNone)
            paintCover();
        return false;
    case QEvent::WindowStateChange: {
        // A state change caused by the correction below is swallowed instead of being checked
        // again.
        if (correcting_)
            return true;
        const Qt::WindowStates old = static_cast<QWindowStateChangeEvent*>(event)->oldState();
        const Qt::WindowStates now = form_->windowState();
        // With AlwaysMinimize, leaving the minimized state is undone at once by adding the
        // minimized flag back. Other state bits are kept.
        if (appearance_.AlwaysMinimize && (old & Qt::WindowMinimized) && !(now & Qt::WindowMinimized)) {
            correcting_ = true;
            form_->setWindowState(now | Qt::WindowMinimized);
            correcting_ = false;
            return true;
        }
        return false;
    }
    case QEvent::Move:
        // A form that may never move is put back at placement_.fixedPosition_ after any move,
        // except in full screen. correcting_ keeps the corrective move from being handled again.
        if (placement_.Moveable() == TFormMoveableStyle::fmsNever && !correcting_ && !appearance_.FullScreen() &&
            form_->pos() != placement_.fixedPosition_) {
            correcting_ = true;
            form_->move(placement_.fixedPosition_);
            correcting_ = false;
            return true;
        }
        return false;
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const int code = HitTest(mouse->globalPosition().toPoint());
        // The hit test runs for every press, but only a left press outside full screen may start a
        // size-move.
        return mouse->button() == Qt::LeftButton && !appearance_.FullScreen() && startSizeMove(code, *mouse);
    }
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // While this code follows the mouse itself, mouse moves are consumed here.
        if (sizeMoving_) {
            followSizeMove(mouse->globalPosition().toPoint());
            return true;
        }
        // The window system's move has ended once the mouse moves free again.
        if (sizeMoveCode_ != htNowhere && mouse->buttons() == Qt::NoButton)
            endSizeMove();
        HitTest(mouse->globalPosition().toPoint());
        return false;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::Enter:
        // An Enter can arrive instead of a release when the window system ends its own move, and
        // either one ends the size-move. Only a release that ends a move run by this code is
        // reported as handled.
        if (sizeMoveCode_ != htNowhere) {
            const bool ours = sizeMoving_;
            endSizeMove();
            return ours && event->type() == QEvent::MouseButtonRelease;
        }
        return false;
    default:
        return false;
    }
}

// ---- cover

void TFormEx::paintCover()
{
    QImage& bitmap = appearance_.coverBitmap_;
    // The cover bitmap is rebuilt only when the form size has changed, so repaints at the same
    // size reuse it. A null result paints nothing.
    if (bitmap.size() != form_->size())
        bitmap = BuildCover(appearance_.Cover(), form_->size());
    if (bitmap.isNull())
        return;
    QPainter painter(form_);
    painter.drawImage(0, 0, bitmap);
}

} // namespace morvel
