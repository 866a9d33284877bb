// The form extension's window behaviour beyond full screen and the basics:
// the hit test with moving and resizing by the mouse, the cover, the
// animated icon, the cursor, staying minimized or in place, and the tray
// icon's mouse messages.
//
// On Linux the window manager runs moves and resizes that Qt hands to it
// (startSystemMove/startSystemResize); where the platform cannot, the form
// follows the mouse itself.

#include "components/widgets/form_ex.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>

namespace morvel {

namespace {

// Corner codes count for both of their edges; for example, htBottomLeft is both a left code and a
// bottom code.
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

// Builds the edge set for startSystemResize. The caption, client and nowhere codes yield an empty
// set, which startSizeMove uses to reject them.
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
    // Children that a layout does not list, or whose parent has no layout, count as placed by
    // hand.
    const QWidget* parent = child->parentWidget();
    return !parent || !parent->layout() || parent->layout()->indexOf(child) < 0;
}

} // namespace

// ---- hit test, moving and resizing

void TFormEx::SetMoveable(TFormMoveableStyle moveable)
{
    // The position at the time of this call becomes the one that Move events restore under
    // fmsNever. Calling it before the form is placed therefore fixes the earlier position.
    moveable_ = moveable;
    fixedPosition_ = form_->pos();
}

int TFormEx::HitTest(const QPoint& screenPosition)
{
    // This fires on every hit test, and mouse moves run one too.
    emit OnNonClientClick(screenPosition);
    const QPoint client = form_->mapFromGlobal(screenPosition);
    // The code starts as htClient inside the widget and htNowhere outside it. The border bands
    // below replace it when resizing is enabled.
    int code = form_->rect().contains(client) ? htClient : htNowhere;
    if (resize_.Enabled) {
        const int b = resize_.BorderWidth;
        const bool left = client.x() < b;
        const bool right = client.x() + b >= form_->width();
        // Top is measured in screen coordinates from the outer frame, while the other three bands
        // use client coordinates.
        const bool top = screenPosition.y() < form_->frameGeometry().top() + b;
        const bool bottom = client.y() + b >= form_->height();
        // A point in both a side band and a top or bottom band becomes a corner. With BorderWidth
        // 5 and width 400, client x 397 with y 1 inside the top band gives htTopRight.
        if (left)
            code = top ? htTopLeft : bottom ? htBottomLeft : htLeft;
        else if (right)
            code = top ? htTopRight : bottom ? htBottomRight : htRight;
        else if (top)
            code = htTop;
        else if (bottom)
            code = htBottom;
    }
    // Under fmsAlways, bare client area and children placed by a layout act as a caption. Under
    // fmsNever, a caption code is turned back into client.
    if (code == htClient && moveable_ == TFormMoveableStyle::fmsAlways) {
        const QWidget* child = form_->childAt(client);
        code = child && placedByHand(child) ? htClient : htCaption;
    } else if (code == htCaption && moveable_ == TFormMoveableStyle::fmsNever) {
        code = htClient;
    }
    return code;
}

bool TFormEx::startSizeMove(int hitCode, const QMouseEvent& press)
{
    // Client and nowhere codes return false and begin nothing.
    if (hitCode != htCaption && edgesOf(hitCode) == Qt::Edges())
        return false;
    emit OnBeginSizeMove();
    sizeMoveCode_ = hitCode;
    QWindow* window = form_->windowHandle();
    // The window system runs the move or resize when it agrees. Otherwise sizeMoving_ makes
    // followSizeMove drive the geometry from mouse moves.
    const bool bySystem =
        window && (hitCode == htCaption ? window->startSystemMove() : window->startSystemResize(edgesOf(hitCode)));
    sizeMoving_ = !bySystem;
    sizeMoveStart_ = press.globalPosition().toPoint();
    // Moving keeps the frame origin for move(), and resizing keeps the client rectangle for
    // setGeometry().
    sizeMoveGeometry_ = hitCode == htCaption ? QRect(form_->pos(), form_->size()) : form_->geometry();
    return true;
}

void TFormEx::followSizeMove(const QPoint& screenPosition)
{
    // The offset is always measured from the press, not from the previous mouse move.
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
    // Clamping to the minimum and maximum sizes and then rebuilding left and top from the fixed
    // right and bottom edges means a clamped left or top border stops while the opposite border
    // stays still.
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
    // A repeat call is ignored, so the end signal pairs with OnBeginSizeMove.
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
        if (cover_.Style != TFormCoverStyle::fcsNone)
            paintCover();
        return false;
    case QEvent::WindowStateChange: {
        // Events produced by the corrections below return at once.
        if (correcting_)
            return true;
        const Qt::WindowStates old = static_cast<QWindowStateChangeEvent*>(event)->oldState();
        const Qt::WindowStates now = form_->windowState();
        // Restoring from minimized is reversed when AlwaysMinimize is set, keeping the other state
        // bits.
        if (AlwaysMinimize && (old & Qt::WindowMinimized) && !(now & Qt::WindowMinimized)) {
            correcting_ = true;
            form_->setWindowState(now | Qt::WindowMinimized);
            correcting_ = false;
            return true;
        }
        return false;
    }
    case QEvent::Move:
        // Under fmsNever, any move outside full screen is reverted to fixedPosition_. correcting_
        // stops the revert from being checked again.
        if (moveable_ == TFormMoveableStyle::fmsNever && !correcting_ && !fullScreen_ &&
            form_->pos() != fixedPosition_) {
            correcting_ = true;
            form_->move(fixedPosition_);
            correcting_ = false;
            return true;
        }
        return false;
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const int code = HitTest(mouse->globalPosition().toPoint());
        // A size-move can begin only with the left button and outside full screen.
        return mouse->button() == Qt::LeftButton && !fullScreen_ && startSizeMove(code, *mouse);
    }
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Mouse moves are taken here only while this code runs the size-move itself.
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
        // An Enter or a release ends any size-move. Only a release that ends one run by this code
        // is reported as handled.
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

void TFormEx::SetCover(const TCover& cover)
{
    cover_ = cover;
    // The bitmap is built at once for the current size and the form is asked to repaint.
    // paintCover rebuilds it when the size changes later.
    coverBitmap_ = BuildCover(cover_, form_->size());
    form_->update();
}

void TFormEx::paintCover()
{
    // A null bitmap paints nothing.
    if (coverBitmap_.size() != form_->size())
        coverBitmap_ = BuildCover(cover_, form_->size());
    if (coverBitmap_.isNull())
        return;
    QPainter painter(form_);
    painter.drawImage(0, 0, coverBitmap_);
}

// ---- animated icon and cursor

void TFormEx::SetAnimatedIcon(bool enabled, const std::vector<QIcon>& icons, int delayMs)
{
    animatedIcons_ = icons;
    // The sequence restarts from the first icon each time it is set, whether the timer is started
    // or stopped.
    animatedIconIndex_ = 0;
    animatedIconTimer_.setInterval(delayMs);
    if (enabled)
        animatedIconTimer_.start();
    else
        animatedIconTimer_.stop();
}

void TFormEx::StepAnimatedIcon()
{
    if (animatedIcons_.empty())
        return;
    // The index is reset when the icon list got shorter. With four icons, the frames run 0, 1, 2,
    // 3, 0.
    if (animatedIconIndex_ >= static_cast<int>(animatedIcons_.size()))
        animatedIconIndex_ = 0;
    form_->setWindowIcon(animatedIcons_[static_cast<std::size_t>(animatedIconIndex_)]);
    animatedIconIndex_ = (animatedIconIndex_ + 1) % static_cast<int>(animatedIcons_.size());
}

void TFormEx::SetCursor(const QString& fileName)
{
    cursorFile_ = fileName;
    // An empty file name or a file that does not load as a picture both fall back to the inherited
    // cursor.
    const QPixmap picture = fileName.isEmpty() ? QPixmap() : QPixmap(fileName);
    if (picture.isNull())
        form_->unsetCursor();
    else
        form_->setCursor(QCursor(picture));
}

// ---- tray icon

void TFormEx::TrayIconMessage(TTrayMouseMessage message)
{
    if (!TrayEnabled)
        return;
    // Modifiers are limited to Shift, Control and Alt. The position is read once for every signal
    // in this call.
    const Qt::KeyboardModifiers shift =
        QGuiApplication::queryKeyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const QPoint position = QCursor::pos();
    // A missing menu is skipped, and a menu opens at the cursor position at popup time.
    const auto popup = [](QMenu* menu) {
        if (menu)
            menu->popup(QCursor::pos());
    };
    switch (message) {
    case TTrayMouseMessage::Move:
        emit OnTrayIconMouseMove(shift, position);
        break;
    case TTrayMouseMessage::LeftDown:
        emit OnTrayIconMouseDown(Qt::LeftButton);
        popup(LeftPopupMenu);
        break;
    case TTrayMouseMessage::LeftUp:
        emit OnTrayIconMouseUp(Qt::LeftButton, shift, position);
        break;
    case TTrayMouseMessage::LeftDblClick:
        emit OnTrayIconDblClick();
        // The right menu's default action runs on a double click only when there is no left menu.
        if (!LeftPopupMenu && RightPopupMenu && RightPopupMenu->defaultAction())
            RightPopupMenu->defaultAction()->trigger();
        break;
    case TTrayMouseMessage::RightDown:
        emit OnTrayIconMouseDown(Qt::RightButton);
        popup(RightPopupMenu);
        break;
    case TTrayMouseMessage::RightUp:
        emit OnTrayIconMouseUp(Qt::RightButton, shift, position);
        break;
    case TTrayMouseMessage::MiddleDown:
        emit OnTrayIconMouseDown(Qt::MiddleButton);
        break;
    case TTrayMouseMessage::MiddleUp:
        emit OnTrayIconMouseUp(Qt::MiddleButton, shift, position);
        break;
    }
}

} // namespace morvel
