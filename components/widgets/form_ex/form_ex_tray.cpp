// The form extension's notification-area icon.

#include "components/widgets/form_ex/form_ex.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QSystemTrayIcon>

#include <algorithm>

namespace morvel {

namespace {

// Tip() cuts the hint to this many characters, so a longer hint shows only its first kTipChars.
constexpr int kTipChars = 63;
constexpr int kDefaultInterval = 200; // milliseconds

} // namespace

// The cycling timer is created stopped with a kDefaultInterval period. Each timeout runs
// CycleStep, which only happens once SetCycleIcons(true) has started the timer.
TTrayIcon::TTrayIcon(TFormEx& events) : events_(events)
{
    cycle_.setInterval(kDefaultInterval);
    QObject::connect(&cycle_, &QTimer::timeout, [this] { CycleStep(); });
}

TTrayIcon::~TTrayIcon()
{
    delete tray_;
}

QString TTrayIcon::Tip() const
{
    // An empty hint and a hidden hint both give an empty tooltip, so SetShowHint(false) hides the
    // text while hint_ keeps it.
    if (hint_.isEmpty() || !showHint_)
        return {};
    return hint_.left(kTipChars);
}

void TTrayIcon::SetIcon(const QIcon& icon)
{
    icon_ = icon;
    // update reaches the tray only after SetIconVisible(true) has created it. Until then the icon
    // is only stored, and it is applied when the tray is made.
    update();
}

void TTrayIcon::SetHint(const QString& hint)
{
    hint_ = hint;
    update();
}

void TTrayIcon::SetShowHint(bool show)
{
    showHint_ = show;
    update();
}

void TTrayIcon::SetIconVisible(bool visible)
{
    visible_ = visible;
    // The tray object is made on the first request to show it and is kept afterwards. Hiding only
    // clears visible_, which update passes to setVisible.
    if (visible && !tray_) {
        tray_ = new QSystemTrayIcon(&events_);
        // Each activation becomes the sequence of mouse messages that Message understands. A
        // single click gives LeftDown, LeftUp and Click in that order, so LeftDown already pops
        // the left menu before Click is sent.
        QObject::connect(tray_, &QSystemTrayIcon::activated, &events_,
                         [this](QSystemTrayIcon::ActivationReason reason) {
                             // The window system reports clicks, not presses and releases.
                             switch (reason) {
                             case QSystemTrayIcon::Trigger:
                                 Message(TTrayMouseMessage::LeftDown);
                                 Message(TTrayMouseMessage::LeftUp);
                                 Message(TTrayMouseMessage::Click);
                                 break;
                             case QSystemTrayIcon::Context:
                                 Message(TTrayMouseMessage::RightDown);
                                 Message(TTrayMouseMessage::RightUp);
                                 break;
                             case QSystemTrayIcon::MiddleClick:
                                 Message(TTrayMouseMessage::MiddleDown);
                                 Message(TTrayMouseMessage::MiddleUp);
                                 break;
                             case QSystemTrayIcon::DoubleClick:
                                 Message(TTrayMouseMessage::LeftDblClick);
                                 break;
                             case QSystemTrayIcon::Unknown:
                                 break;
                             }
                         });
    }
    update();
}

// Every setter ends here, and this pushes all three stored values at once, so the tray shows
// icon_, Tip() and visible_ together. Nothing happens while tray_ is null.
void TTrayIcon::update()
{
    if (!tray_)
        return;
    tray_->setIcon(icon_);
    tray_->setToolTip(Tip());
    tray_->setVisible(visible_);
}

void TTrayIcon::SetCycleIcons(bool cycle)
{
    // The index is reset even when stopping, so a later start always begins with the first icon.
    index_ = 0;
    if (cycle)
        cycle_.start();
    else
        cycle_.stop();
}

void TTrayIcon::SetCycleInterval(int milliseconds)
{
    // Values below 1 become 1; for example, 0 or -20 both give a 1 ms period.
    cycle_.setInterval(std::max(milliseconds, 1));
}

void TTrayIcon::CycleStep()
{
    if (IconList.empty())
        return;
    // IconList may have shrunk since the last step, so an index that is now out of range starts
    // over at 0.
    if (index_ >= static_cast<int>(IconList.size()))
        index_ = 0;
    // Listeners get the index before the icon changes. With three icons the steps show 0, 1, 2, 0
    // and so on, because the modulo below wraps after the last icon.
    emit events_.OnTrayIconCycle(index_);
    icon_ = IconList[static_cast<std::size_t>(index_)];
    update();
    index_ = (index_ + 1) % static_cast<int>(IconList.size());
}

void TTrayIcon::Message(TTrayMouseMessage message)
{
    // While Enabled is false, every tray message is dropped, popups included.
    if (!Enabled)
        return;
    // Only Shift, Control and Alt are kept from the live keyboard state. The cursor position is
    // read once, so every signal of one call reports the same point.
    const Qt::KeyboardModifiers shift =
        QGuiApplication::queryKeyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const QPoint position = QCursor::pos();
    // A null menu is skipped. The menu opens at the cursor position read at popup time, not at the
    // position stored above.
    const auto popup = [](QMenu* menu) {
        if (menu)
            menu->popup(QCursor::pos());
    };
    switch (message) {
    case TTrayMouseMessage::Move:
        emit events_.OnTrayIconMouseMove(shift, position);
        break;
    case TTrayMouseMessage::LeftDown:
        emit events_.OnTrayIconMouseDown(Qt::LeftButton, shift, position);
        popup(LeftPopupMenu);
        break;
    case TTrayMouseMessage::LeftUp:
        emit events_.OnTrayIconMouseUp(Qt::LeftButton, shift, position);
        break;
    case TTrayMouseMessage::Click:
        emit events_.OnTrayIconClick();
        break;
    case TTrayMouseMessage::LeftDblClick:
        emit events_.OnTrayIconDblClick();
        // A double click fires the right menu's default action only when there is no left menu.
        if (!LeftPopupMenu && RightPopUpMenu && RightPopUpMenu->defaultAction())
            RightPopUpMenu->defaultAction()->trigger();
        break;
    case TTrayMouseMessage::RightDown:
        emit events_.OnTrayIconMouseDown(Qt::RightButton, shift, position);
        popup(RightPopUpMenu);
        break;
    case TTrayMouseMessage::RightUp:
        emit events_.OnTrayIconMouseUp(Qt::RightButton, shift, position);
        break;
    case TTrayMouseMessage::MiddleDown:
        emit events_.OnTrayIconMouseDown(Qt::MiddleButton, shift, position);
        break;
    case TTrayMouseMessage::MiddleUp:
        emit events_.OnTrayIconMouseUp(Qt::MiddleButton, shift, position);
        break;
    }
}

} // namespace morvel
