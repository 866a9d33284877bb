/*
 * Implements a tool button that paints itself fully: frame, glyph, caption and drop-down mark are
 * drawn into an offscreen image each paint and copied to the widget at once. The painted look
 * follows State() and, for flat buttons, whether the mouse is inside; the glyph images per state
 * come from the button's TMvButtonGlyph. A nonzero GroupIndex makes the button checkable and ties
 * it to sibling buttons of the same index through broadcastGroup and groupMessage, so that only
 * one of them stays down. A button can also mirror a QAction, close its dialog with ModalResult on
 * click, or pop a menu on a left press in place of a click.
 */
#include "components/widgets/controls/speed_button.h"

#include "components/widgets/drawing/draw_routines.h"

#include <QAction>
#include <QDialog>
#include <QEnterEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace morvel {

namespace {

// Default width and height in pixels; the two after are the auto-repeat delay and interval in
// milliseconds.
constexpr int kDefaultSize = 25;
constexpr int kInitPause = 500;
constexpr int kRepeatInterval = 100;

// Lines the left and top edges in topLeft and the right and bottom edges in bottomRight, then
// shrinks rect by one pixel per side, so consecutive calls draw nested frames.
void frame3D(QPainter& painter, QRect& rect, const QColor& topLeft, const QColor& bottomRight)
{
    const int left = rect.x();
    const int top = rect.y();
    const int right = rect.x() + rect.width() - 1;
    const int bottom = rect.y() + rect.height() - 1;
    painter.setPen(topLeft);
    painter.drawLine(left, bottom, left, top);
    painter.drawLine(left, top, right, top);
    painter.setPen(bottomRight);
    painter.drawLine(right, top, right, bottom);
    painter.drawLine(right, bottom, left, bottom);
    rect.adjust(1, 1, -1, -1);
}

} // namespace

TMvxSpeedButton::TMvxSpeedButton(QWidget* parent) : QToolButton(parent)
{
    setGeometry(0, 0, kDefaultSize, kDefaultSize);
    // paintEvent covers every pixel with its offscreen image, so Qt need not erase the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoRepeatDelay(kInitPause);
    setAutoRepeatInterval(kRepeatInterval);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Any change of the glyph repaints the button.
    glyph_.OnChange = [this] { update(); };
    connect(this, &QAbstractButton::clicked, this, &TMvxSpeedButton::applyModalResult);
}

TMvxSpeedButton::~TMvxSpeedButton()
{
    // Drops the callback that captures this before the glyph member is destroyed.
    glyph_.OnChange = {};
}

void TMvxSpeedButton::SetAlignment(Qt::Alignment alignment)
{
    if (alignment_ == alignment)
        return;
    alignment_ = alignment;
    update();
}

void TMvxSpeedButton::SetAllowAllUp(bool allow)
{
    if (allowAllUp_ == allow)
        return;
    allowAllUp_ = allow;
    broadcastGroup();
}

void TMvxSpeedButton::SetAllowTimer(bool allow)
{
    setAutoRepeat(allow);
}

void TMvxSpeedButton::SetGroupIndex(int index)
{
    if (groupIndex_ == index)
        return;
    groupIndex_ = index;
    // Group 0 means a plain button: not checkable and never left checked.
    setCheckable(index != 0);
    if (index == 0)
        setChecked(false);
    broadcastGroup();
}

void TMvxSpeedButton::SetDown(bool down)
{
    // A button outside any group is never held down.
    if (groupIndex_ == 0)
        down = false;
    // No change is a no-op, and a down button that may not go all up ignores a release; only a
    // sibling going down releases it, through groupMessage.
    if (down == Down() || (Down() && !allowAllUp_))
        return;
    setChecked(down);
    update();
    // Only going down is told to the group, which is what releases the other down sibling.
    if (down)
        broadcastGroup();
}

void TMvxSpeedButton::nextCheckState()
{
    // Qt calls this on a click of a checkable button; routing it through SetDown keeps the group
    // rules.
    SetDown(!Down());
}

void TMvxSpeedButton::broadcastGroup()
{
    if (groupIndex_ == 0 || !parentWidget())
        return;
    // Every sibling speed button gets the message; groupMessage filters by group index.
    for (QObject* child : parentWidget()->children())
        if (auto* other = qobject_cast<TMvxSpeedButton*>(child); other && other != this)
            other->groupMessage(this);
}

void TMvxSpeedButton::groupMessage(TMvxSpeedButton* sender)
{
    if (sender->groupIndex_ != groupIndex_)
        return;
    // Both down can only mean the sender just went down.
    if (sender->Down() && Down()) {
        // The other button of the group went down: this one goes up even
        // when it may not be released by a click.
        setChecked(false);
        update();
    }
    // The group shares one AllowAllUp setting, taken from whichever member last broadcast.
    allowAllUp_ = sender->allowAllUp_;
}

void TMvxSpeedButton::SetDropDownMenu(QMenu* menu)
{
    if (dropDownMenu_ == menu)
        return;
    dropDownMenu_ = menu;
    if (markDropDown_)
        update();
}

void TMvxSpeedButton::SetFlat(bool flat)
{
    if (flat_ == flat)
        return;
    flat_ = flat;
    setAutoRaise(flat);
    update();
}

void TMvxSpeedButton::SetGrayedInactive(bool grayed)
{
    if (grayedInactive_ == grayed)
        return;
    grayedInactive_ = grayed;
    update();
}

void TMvxSpeedButton::SetLayout(TMvButtonLayout layout)
{
    if (layout_ == layout)
        return;
    layout_ = layout;
    update();
}

void TMvxSpeedButton::SetMargin(int margin)
{
    // Values below -1 are ignored.
    if (margin_ == margin || margin < -1)
        return;
    margin_ = margin;
    update();
}

void TMvxSpeedButton::SetSpacing(int spacing)
{
    if (spacing_ == spacing)
        return;
    spacing_ = spacing;
    update();
}

void TMvxSpeedButton::SetMarkDropDown(bool mark)
{
    if (markDropDown_ == mark)
        return;
    markDropDown_ = mark;
    update();
}

void TMvxSpeedButton::SetStyle(TMvButtonStyle style)
{
    if (style_ == style)
        return;
    style_ = style;
    update();
}

void TMvxSpeedButton::SetTransparent(bool transparent)
{
    if (transparent_ == transparent)
        return;
    transparent_ = transparent;
    update();
}

void TMvxSpeedButton::SetWordWrap(bool wrap)
{
    if (glyph_.WordWrap == wrap)
        return;
    glyph_.WordWrap = wrap;
    update();
}

void TMvxSpeedButton::SetAction(QAction* action)
{
    // Drops what the old action sent to this button.
    if (action_)
        disconnect(action_, nullptr, this, nullptr);
    action_ = action;
    if (!action)
        return;
    auto follow = [this] {
        if (!action_)
            return;
        // Only grouped buttons can show the action's checked state.
        if (groupIndex_ != 0)
            SetDown(action_->isChecked());
        // A glyph already set, including one taken from the action earlier, is kept over later
        // icon changes.
        if (glyph_.Glyph().isNull() && !action_->icon().isNull()) {
            // The action's image over the colour that becomes transparent.
            const QSize size = action_->icon().availableSizes().value(0, QSize(16, 16));
            QImage image(size, QImage::Format_RGB32);
            // The fill shows wherever the icon leaves pixels uncovered; SetGlyph takes the
            // bottom-left pixel as the transparent colour.
            image.fill(QColor(0xFF, 0x00, 0xFF));
            QPainter painter(&image);
            action_->icon().paint(&painter, image.rect());
            painter.end();
            glyph_.SetGlyph(image);
        }
        setText(action_->text());
        setEnabled(action_->isEnabled());
    };
    connect(action, &QAction::changed, this, follow);
    connect(this, &QAbstractButton::clicked, action, &QAction::trigger);
    // Applies the action's current state at once, not only on its next change.
    follow();
}

int TMvxSpeedButton::State() const
{
    // Checked in this order: disabled wins over down, and being held down by the group
    // (bsExclusive) wins over a press or an open menu (bsDown).
    if (!isEnabled())
        return bsDisabled;
    if (Down())
        return bsExclusive;
    if (isDown() || menuTracking_)
        return bsDown;
    return bsUp;
}

void TMvxSpeedButton::applyModalResult()
{
    // 0 means no modal result; otherwise a click ends the button's dialog window with this value.
    if (ModalResult == 0)
        return;
    if (auto* dialog = qobject_cast<QDialog*>(window()))
        dialog->done(ModalResult);
}

QPoint TMvxSpeedButton::DropDownPoint(int menuWidth) const
{
    QPoint at;
    // Example for a 30 x 20 button and a 100-pixel menu below it: paRight gives (31, 20) then x 31
    // - 100 = -69, so the menu's right edge is at 31; paCenter gives (15, 20) then x 15 - 50 =
    // -35.
    if (MenuPosition == TMvDropDownMenuPos::dmpBottom) {
        switch (MenuAlignment) {
        case TMvMenuAlignment::paLeft:
            at = {-1, height()};
            break;
        case TMvMenuAlignment::paRight:
            at = {width() + 1, height()};
            break;
        case TMvMenuAlignment::paCenter:
            at = {width() / 2, height()};
            break;
        }
    } else {
        switch (MenuAlignment) {
        case TMvMenuAlignment::paLeft:
            at = {width(), -1};
            break;
        case TMvMenuAlignment::paRight:
            at = {-1, -1};
            break;
        case TMvMenuAlignment::paCenter:
            at = {width() / 2, height()};
            break;
        }
    }
    // The alignment names the menu's edge that lies at the point.
    if (MenuAlignment == TMvMenuAlignment::paRight)
        at.rx() -= menuWidth;
    else if (MenuAlignment == TMvMenuAlignment::paCenter)
        at.rx() -= menuWidth / 2;
    return at;
}

void TMvxSpeedButton::popDropDown()
{
    // menuTracking_ makes State() report bsDown while the menu is open.
    menuTracking_ = true;
    update();
    connect(dropDownMenu_, &QMenu::aboutToHide, this, [this] {
        if (dropDownMenu_)
            disconnect(dropDownMenu_, &QMenu::aboutToHide, this, nullptr);
        // The press ends as a release without a click.
        menuTracking_ = false;
        setDown(false);
        update();
    });
    dropDownMenu_->popup(mapToGlobal(DropDownPoint(dropDownMenu_->sizeHint().width())));
}

void TMvxSpeedButton::mousePressEvent(QMouseEvent* event)
{
    // Presses are ignored while the menu is open.
    if (menuTracking_)
        return;
    // A left press on an enabled button with a menu pops the menu and skips the base press, so no
    // click follows.
    if (event->button() == Qt::LeftButton && dropDownMenu_ && isEnabled()) {
        popDropDown();
        return;
    }
    QToolButton::mousePressEvent(event);
}

void TMvxSpeedButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (menuTracking_)
        return;
    QToolButton::mouseDoubleClickEvent(event);
    // DblClick is emitted only when the button is down after the base handling.
    if (Down())
        emit DblClick();
}

void TMvxSpeedButton::enterEvent(QEnterEvent* event)
{
    QToolButton::enterEvent(event);
    // mouseInside_ guards against a repeated enter; a disabled button does not track the mouse.
    if (!isEnabled() || mouseInside_ || !ActiveWindowIsOwnThread())
        return;
    mouseInside_ = true;
    // Only flat buttons look different with the mouse inside.
    if (flat_)
        update();
    emit MouseEnter();
}

void TMvxSpeedButton::leaveEvent(QEvent* event)
{
    QToolButton::leaveEvent(event);
    // While the button is pressed, leaving keeps mouseInside_, so a flat button keeps its frame
    // until release.
    if (!isEnabled() || !mouseInside_ || isDown())
        return;
    mouseInside_ = false;
    if (flat_)
        update();
    emit MouseLeave();
}

void TMvxSpeedButton::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::PaletteChange:
        // The state images are built with button face colours, so a palette change drops them to
        // be rebuilt.
        glyph_.Invalidate();
        update();
        break;
    case QEvent::EnabledChange:
        // Enter and leave are ignored while disabled, so the cursor position is checked afresh.
        mouseInside_ = isEnabled() && rect().contains(mapFromGlobal(QCursor::pos()));
        update();
        break;
    case QEvent::FontChange:
        update();
        break;
    default:
        break;
    }
    QToolButton::changeEvent(event);
}

void TMvxSpeedButton::drawFrame(QPainter& painter, QRect& rect, bool down) const
{
    // Every frame3D call takes one pixel per side, so a raised non-flat new-style button loses two
    // pixels per side.
    const bool newStyle = style_ != TMvButtonStyle::bsWin31;
    if (newStyle) {
        if (down) {
            frame3D(painter, rect, WindowFrameColor(), BtnHighlightColor());
            if (!flat_)
                frame3D(painter, rect, BtnShadowColor(), BtnFaceColor());
        } else if (!flat_) {
            frame3D(painter, rect, BtnHighlightColor(), WindowFrameColor());
            frame3D(painter, rect, BtnFaceColor(), BtnShadowColor());
        } else {
            frame3D(painter, rect, BtnHighlightColor(), BtnShadowColor());
        }
        return;
    }
    // The Win31 pressed look: a black frame plus shadow lines on the inner top and left edges.
    if (down && !flat_) {
        frame3D(painter, rect, WindowFrameColor(), WindowFrameColor());
        painter.setPen(BtnShadowColor());
        painter.drawLine(rect.x(), rect.y() + rect.height() - 1, rect.x(), rect.y());
        painter.drawLine(rect.x(), rect.y(), rect.x() + rect.width() - 1, rect.y());
    } else if (down) {
        frame3D(painter, rect, WindowFrameColor(), BtnHighlightColor());
    } else if (!flat_) {
        frame3D(painter, rect, WindowFrameColor(), WindowFrameColor());
        frame3D(painter, rect, BtnHighlightColor(), BtnShadowColor());
    } else {
        frame3D(painter, rect, BtnHighlightColor(), WindowFrameColor());
    }
}

void TMvxSpeedButton::drawMark(QPainter& painter, const QPoint& at, bool enabled) const
{
    // Rows 7, 5, 3 and 1 pixels wide, the first one above the point.
    auto triangle = [&painter, &at](int dx, int dy, const QColor& colour) {
        painter.setPen(colour);
        for (int row = 0; row < 4; ++row) {
            const int half = 3 - row;
            const int y = at.y() - 1 + row + dy;
            painter.drawLine(at.x() + 3 - half + dx, y, at.x() + 3 + half + dx, y);
        }
    };
    // A disabled mark is drawn engraved: highlight shifted by one pixel, shadow on top.
    if (!enabled) {
        triangle(1, 1, BtnHighlightColor());
        triangle(0, 0, BtnShadowColor());
    } else {
        triangle(0, 0, BtnTextColor());
    }
}

void TMvxSpeedButton::DrawButtonGlyph(QPainter& painter, const QRect& rect, int state, bool dropDownMark)
{
    TMvButtonLayoutInput in;
    in.client = rect.size();
    in.glyph = glyph_.ImageSize();
    in.caption = text();
    in.font = font();
    in.layout = layout_;
    in.margin = margin_;
    in.spacing = spacing_;
    in.wordWrap = glyph_.WordWrap;
    in.dropDownMark = dropDownMark;
    // The layout gives glyph, caption and mark positions relative to rect, so each is shifted by
    // rect's top-left.
    const TMvButtonLayoutResult place = CalcButtonLayout(in);

    const QImage image = glyph_.StateImage(state);
    if (!image.isNull())
        painter.drawImage(rect.topLeft() + place.glyphPos, image);

    if (!place.caption.isEmpty()) {
        int flags = Qt::AlignVCenter | static_cast<int>(alignment_ & Qt::AlignHorizontal_Mask);
        if (glyph_.WordWrap)
            flags |= Qt::TextWordWrap;
        if (isRightToLeft())
            flags |= Qt::TextForceRightToLeft;
        painter.setFont(font());
        painter.setBrush(Qt::NoBrush);
        const QRect textRect = place.textRect.translated(rect.topLeft());
        // A disabled caption is drawn twice, highlight shifted by one pixel then shadow, for an
        // engraved look.
        if (state == bsDisabled) {
            painter.setPen(BtnHighlightColor());
            painter.drawText(textRect.translated(1, 1), flags, place.caption);
            painter.setPen(BtnShadowColor());
        } else {
            painter.setPen(BtnTextColor());
        }
        painter.drawText(textRect, flags, place.caption);
    }
    if (dropDownMark)
        drawMark(painter, rect.topLeft() + place.markPos, state != bsDisabled);
}

void TMvxSpeedButton::paintEvent(QPaintEvent*)
{
    const int state = State();
    int look = state;
    // A flat button away from the mouse is painted with the inactive look.
    if (flat_ && !mouseInside_)
        look = bsInactive;

    QImage offscreen(size(), QImage::Format_RGB32);
    offscreen.fill(BtnFaceColor());
    QPainter painter(&offscreen);
    if (transparent_)
        PaintParentBackground(this, painter);

    QRect rect = offscreen.rect();
    // The frame is left out only for the inactive look, unless the button is held down by the
    // group.
    if (look != bsInactive || state == bsExclusive)
        drawFrame(painter, rect, state == bsDown || state == bsExclusive);
    else if (flat_)
        rect.adjust(2, 2, -2, -2);

    // A button held down by the group gets a dithered face, one pixel wider than the inner frame,
    // unless transparent.
    if (state == bsExclusive && !transparent_ && (!flat_ || look == bsInactive)) {
        const QRect inner = rect.adjusted(-1, -1, 1, 1);
        painter.fillRect(inner, BtnFaceColor());
        painter.fillRect(inner, QBrush(BtnHighlightColor(), Qt::Dense4Pattern));
    }
    // Pressed and held content moves one pixel down and right.
    if (state == bsDown || state == bsExclusive)
        rect.translate(1, 1);

    // With GrayedInactive an enabled button's glyph follows its look, so an inactive flat button
    // shows the gray image.
    const int glyphState = state != bsDisabled && grayedInactive_ ? look : state;
    DrawButtonGlyph(painter, rect, glyphState, markDropDown_ && dropDownMenu_);
    painter.end();

    // One copy of the finished image avoids flicker from drawing the parts onto the widget.
    QPainter onScreen(this);
    onScreen.drawImage(0, 0, offscreen);
}

} // namespace morvel
