/*
 * Implements TFormEx, which attaches to one top-level widget as its child and event filter and
 * adds window features to it. The filter sees every event of the form: windowEvent gets first
 * refusal, then state changes become minimize, maximize and restore signals, drags and drops of
 * local files are accepted, resizes run the aspect-ratio correction and moves run the edge
 * snapping. Setters store their state and apply it at once. The tray icon is created lazily and
 * refreshed through updateTray from the stored icon, hint and visibility. The correcting_ flag
 * keeps the resize and move this class makes itself from being corrected again by the events they
 * cause.
 */
#include "components/widgets/form_ex.h"

#include <QCursor>
#include <QGuiApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QUrl>
#include <QWidget>
#include <QWindowStateChangeEvent>

namespace morvel {

namespace {

// The tray tip length limit that TrayTip applies.
constexpr int kTrayTipChars = 63;

QStringList localFiles(const QMimeData* mime)
{
    QStringList files;
    // Only URLs naming local files count, so a drag carrying web links alone yields an empty list
    // and is not accepted.
    if (mime && mime->hasUrls())
        for (const QUrl& url : mime->urls())
            if (url.isLocalFile())
                files << url.toLocalFile();
    return files;
}

// Flags changes hide a window; bring it back as it was.
void setFlagKeepingVisible(QWidget* form, Qt::WindowType flag, bool on)
{
    // Returns when the flag already has the value, so the window is not needlessly hidden and
    // shown again.
    if (form->windowFlags().testFlag(flag) == on)
        return;
    const bool visible = form->isVisible();
    form->setWindowFlag(flag, on);
    if (visible)
        form->show();
}

} // namespace

TFormEx::TFormEx(QWidget* form) : QObject(form), form_(form)
{
    form_->installEventFilter(this);
    // The starting size is the first reference for telling which border is dragged, and the
    // starting width and height are the ratio that is kept.
    lastSize_ = form_->size();
    resize_.Ratio.SetWidth(form_->width());
    resize_.Ratio.SetHeight(form_->height());
    connect(&trayCycle_, &QTimer::timeout, this, &TFormEx::cycleTray);
    connect(&animatedIconTimer_, &QTimer::timeout, this, &TFormEx::StepAnimatedIcon);
    connect(&captionTimer_, &QTimer::timeout, this, &TFormEx::StepCaptionScroll);
    savedTitle_ = form_->windowTitle();
    savedApplicationName_ = QGuiApplication::applicationDisplayName();
    // Fonts added to or taken from the system.
    connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, this, &TFormEx::OnFontChange);
}

TFormEx::~TFormEx()
{
    form_->removeEventFilter(this);
    delete tray_;
}

void TFormEx::SetFullScreen(bool on)
{
    if (on == fullScreen_)
        return;
    // Setting the current value returns above, so the flags, state and geometry are saved only on
    // the way into full screen.
    fullScreen_ = on;
    const bool visible = form_->isVisible();
    if (on) {
        savedFlags_ = form_->windowFlags();
        savedState_ = form_->windowState();
        // normalGeometry is the geometry when not maximized; when it is invalid, the current
        // geometry is saved instead.
        savedGeometry_ = form_->normalGeometry().isValid() ? form_->normalGeometry() : form_->geometry();
        // Minimized is dropped so the full-screen window shows, while other state bits such as
        // maximized stay alongside full screen.
        form_->setWindowState((savedState_ & ~Qt::WindowMinimized) | Qt::WindowFullScreen);
    } else {
        // Flags are set only when they differ, since setting flags hides the window.
        if (form_->windowFlags() != savedFlags_)
            form_->setWindowFlags(savedFlags_);
        // Full screen is cleared before the geometry is set, so the saved geometry lands on a
        // normal window; the saved state, such as maximized, is then put back on top.
        form_->setWindowState(Qt::WindowNoState);
        form_->setGeometry(savedGeometry_);
        form_->setWindowState(savedState_);
    }
    // State and flag changes can hide the window, so it is shown again only if it was visible
    // before.
    if (visible)
        form_->show();
    form_->update();
}

void TFormEx::SetAcceptFiles(bool accept)
{
    acceptFiles_ = accept;
    // The widget receives drag and drop events only while it accepts drops.
    form_->setAcceptDrops(accept);
}

void TFormEx::SetTopMost(TFormTopMostStyle style)
{
    topMost_ = style;
    applyTopMost();
}

void TFormEx::applyTopMost()
{
    // Only ftmsAlways keeps the window on top; ftmsWhenAcceptFiles raises it on each accepted drop
    // instead.
    setFlagKeepingVisible(form_, Qt::WindowStaysOnTopHint, topMost_ == TFormTopMostStyle::ftmsAlways);
}

void TFormEx::SetResize(const TResize& resize)
{
    resize_ = resize;
    form_->setMinimumSize(resize_.MinWidth, resize_.MinHeight);
    // A limit of 0 means none, and QWIDGETSIZE_MAX lifts it.
    form_->setMaximumSize(resize_.MaxWidth > 0 ? resize_.MaxWidth : QWIDGETSIZE_MAX,
                          resize_.MaxHeight > 0 ? resize_.MaxHeight : QWIDGETSIZE_MAX);
}

// The window system does not say which border is dragged: a change of the
// width alone counts as a side border, anything else as the bottom.
void TFormEx::keepRatio()
{
    const QSize size = form_->size();
    const QSize before = lastSize_;
    // lastSize_ is updated even while the ratio is off, so the border guess is right as soon as
    // the ratio is switched on.
    lastSize_ = size;
    if (!resize_.Ratio.Enabled || fullScreen_ || correcting_)
        return;
    TEdgeRect rect{0, 0, size.width(), size.height()};
    // Example: going from 400x300 to 450x300 counts as the right border, so the height follows.
    // Going from 400x300 to 400x350 or to 450x350 counts as the bottom, so the width follows.
    const int edge = size.height() == before.height() && size.width() != before.width() ? wmszRight : wmszBottom;
    if (!ApplyAspectRatio(rect, edge, resize_.Ratio.AspectRatio()))
        return;
    // resize sends another Resize event from inside this call; correcting_ makes keepRatio return
    // early there, and lastSize_ takes the corrected size for the next guess.
    if (rect.right != size.width() || rect.bottom != size.height()) {
        correcting_ = true;
        form_->resize(rect.right, rect.bottom);
        lastSize_ = form_->size();
        correcting_ = false;
    }
}

void TFormEx::snapToEdges()
{
    if ((!Margin.Enabled && !AlwaysOnScreen) || fullScreen_ || correcting_)
        return;
    const QScreen* screen = form_->screen();
    if (!screen)
        return;
    const QRect frame = form_->frameGeometry();
    const QRect screenArea = screen->geometry();
    // The frame is converted to screen-relative coordinates for SnapToScreenEdges, which works
    // within a width and height starting at 0,0; the move below converts the result back.
    TEdgeRect rect{frame.left() - screenArea.left(), frame.top() - screenArea.top(),
                   frame.left() - screenArea.left() + frame.width(), frame.top() - screenArea.top() + frame.height()};
    const TEdgeRect before = rect;
    SnapToScreenEdges(rect, frame.width(), frame.height(), screenArea.width(), screenArea.height(), Margin,
                      AlwaysOnScreen);
    // Only a change of position is applied: the window is moved, never resized.
    if (rect.left != before.left || rect.top != before.top) {
        // move triggers another Move event, and correcting_ keeps snapToEdges from handling that
        // one.
        correcting_ = true;
        form_->move(rect.left + screenArea.left(), rect.top + screenArea.top());
        correcting_ = false;
    }
}

bool TFormEx::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != form_)
        return QObject::eventFilter(watched, event);
    // windowEvent is asked first, and an event it consumes gets none of the handling below.
    if (windowEvent(event))
        return true;
    switch (event->type()) {
    case QEvent::WindowStateChange: {
        const Qt::WindowStates now = form_->windowState();
        const Qt::WindowStates old = static_cast<QWindowStateChangeEvent*>(event)->oldState();
        // Only transitions count. Example: normal to minimized emits OnMinimize, normal to
        // maximized emits OnMaximize, and maximized to normal emits OnRestore.
        if ((now & Qt::WindowMinimized) && !(old & Qt::WindowMinimized))
            emit OnMinimize();
        else if ((now & Qt::WindowMaximized) && !(old & Qt::WindowMaximized))
            emit OnMaximize();
        else if (!(now & (Qt::WindowMinimized | Qt::WindowMaximized)) &&
                 (old & (Qt::WindowMinimized | Qt::WindowMaximized)))
            emit OnRestore();
        break;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        // DragMove must be accepted too, or the drop is refused during the drag.
        if (acceptFiles_ && !localFiles(drag->mimeData()).isEmpty()) {
            drag->acceptProposedAction();
            return true;
        }
        break;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList files = acceptFiles_ ? localFiles(drop->mimeData()) : QStringList();
        if (files.isEmpty())
            break;
        // With ftmsWhenAcceptFiles, the window is brought to the front on each accepted drop.
        if (topMost_ == TFormTopMostStyle::ftmsWhenAcceptFiles) {
            form_->raise();
            form_->activateWindow();
        }
        drop->acceptProposedAction();
        // The position is in the form's coordinates, as the drop event gives it.
        emit OnDropFiles(files, drop->position().toPoint());
        return true;
    }
    case QEvent::Resize:
        keepRatio();
        break;
    case QEvent::Move:
        snapToEdges();
        break;
    default:
        break;
    }
    // Events that are handled but not consumed still go on to the base filter, so the form
    // receives them.
    return QObject::eventFilter(watched, event);
}

QString TFormEx::TrayTip() const
{
    // An empty hint, or one not to be shown, gives no tip at all.
    if (trayHint_.isEmpty() || !trayShowHint_)
        return {};
    // QString::left returns the whole hint when it is shorter than the limit.
    return trayHint_.left(kTrayTipChars);
}

void TFormEx::SetTrayIcon(const QIcon& icon)
{
    trayIcon_ = icon;
    updateTray();
}

void TFormEx::SetTrayHint(const QString& hint, bool showHint)
{
    trayHint_ = hint;
    trayShowHint_ = showHint;
    updateTray();
}

void TFormEx::SetTrayIconVisible(bool visible)
{
    trayVisible_ = visible;
    if (visible && !tray_) {
        // Created on first show and kept after hiding; its parent, this, ties its lifetime to the
        // extension.
        tray_ = new QSystemTrayIcon(this);
        connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            // The window system reports clicks, not presses and releases.
            switch (reason) {
            case QSystemTrayIcon::Trigger:
                // A click becomes a down message and an up message, so handlers of either one run.
                TrayIconMessage(TTrayMouseMessage::LeftDown);
                TrayIconMessage(TTrayMouseMessage::LeftUp);
                break;
            case QSystemTrayIcon::Context:
                TrayIconMessage(TTrayMouseMessage::RightDown);
                TrayIconMessage(TTrayMouseMessage::RightUp);
                break;
            case QSystemTrayIcon::MiddleClick:
                TrayIconMessage(TTrayMouseMessage::MiddleDown);
                TrayIconMessage(TTrayMouseMessage::MiddleUp);
                break;
            case QSystemTrayIcon::DoubleClick:
                // A double click sends only its own message, with no down or up.
                TrayIconMessage(TTrayMouseMessage::LeftDblClick);
                break;
            case QSystemTrayIcon::Unknown:
                break;
            }
        });
    }
    updateTray();
}

void TFormEx::updateTray()
{
    // Before the tray icon exists the values are only stored, and the updateTray call in
    // SetTrayIconVisible applies them once it is created.
    if (!tray_)
        return;
    tray_->setIcon(trayIcon_);
    tray_->setToolTip(TrayTip());
    tray_->setVisible(trayVisible_);
}

void TFormEx::SetTrayIconList(const std::vector<QIcon>& icons)
{
    trayIcons_ = icons;
    // Cycling restarts at the first icon of the new list.
    trayIndex_ = 0;
}

void TFormEx::SetTrayCycle(bool cycle, int intervalMs)
{
    // The interval is set even when stopping, so a later start uses it.
    trayCycle_.setInterval(intervalMs);
    trayIndex_ = 0;
    if (cycle)
        trayCycle_.start();
    else
        trayCycle_.stop();
}

void TFormEx::cycleTray()
{
    if (trayIcons_.empty())
        return;
    // Guards against an index at or past the end of the list.
    if (trayIndex_ >= static_cast<int>(trayIcons_.size()))
        trayIndex_ = 0;
    // The signal carries the index of the icon about to be shown, before it is set.
    emit OnTrayIconCycle(trayIndex_);
    trayIcon_ = trayIcons_[static_cast<std::size_t>(trayIndex_)];
    updateTray();
    // Wraps round: with three icons, the order is 0, 1, 2, 0 and so on.
    trayIndex_ = (trayIndex_ + 1) % static_cast<int>(trayIcons_.size());
}

} // namespace morvel
