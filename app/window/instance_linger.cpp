#include "app/window/instance_linger.h"

#include "app/dialogs/ui_hooks.h"
#include "components/widgets/encoding/qt_file_names.h"
#include "components/widgets/window/form_placement.h"
#include "crypto/scope_exit.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QWidget>

#include <unistd.h>

namespace morvel {

namespace {

// A lingering instance only waits: it answers at once unless it is gone.
constexpr int kHandOverWaitMs = 5000;
constexpr int kHandOverPollMs = 50;

} // namespace

TLinger::TLinger(QWidget& window, TMvFormPlacement& placement, THandOverValues& values, THooks hooks)
    : QObject(&window), window_(window), placement_(placement), values_(values), hooks_(std::move(hooks))
{}

bool TLinger::HandOver(const QStringList& arguments)
{
    const std::string ownId = std::to_string(::getpid());
    TInstanceHandOver handOver(values_);
    if (!handOver.Lingering())
        return false;
    // A name too large for the shared block: this start shows it itself.
    if (!handOver.Offer(
            TInstanceHandOver::HandedArgument(arguments.isEmpty() ? std::string() : FromQtFileName(arguments.front())),
            ownId))
        return false;

    QEventLoop loop;
    QTimer poll;
    QElapsedTimer clock;
    bool done = false;
    bool taken = false;
    waiting_ = [&] {
        if (done)
            return;
        const TOfferState state = handOver.Answer(ownId);
        if (state == TOfferState::Taken)
            taken = done = true;
        else if (state == TOfferState::Unanswered || clock.hasExpired(kHandOverWaitMs))
            done = true;
        if (done)
            loop.quit();
    };
    const TScopeExit stopWaiting([this] { waiting_ = nullptr; });
    clock.start();
    connect(&poll, &QTimer::timeout, &loop, [this] { waiting_(); });
    poll.start(kHandOverPollMs);
    waiting_();
    if (!done)
        loop.exec();
    if (taken)
        return handedOver_ = true;

    handOver.Withdraw();
    return false;
}

bool TLinger::CloseQuery()
{
    // It never read the settings: nothing to keep and nothing to save.
    if (handedOver_)
        return true;
    TInstanceHandOver handOver(values_);
    if (!handOver.LastInstance())
        return true;
    // The interval is the linger's length as read at start.
    if (timer_.interval() <= 0) {
        End(false);
        return true;
    }
    if (timer_.isActive())
        return true; // the linger is over
    hide();
    handOver.Linger();
    timer_.start();
    return false;
}

void TLinger::End(bool fired)
{
    // Only the instance that really ends last writes the settings; a copy
    // that never read them has none to write.
    // An ending may pass here more than once (a signal, then the close
    // that Quit makes): the first save is the one.
    if (hooks_.HasSettings() && !handedOver_ && !settingsSaved_ && TInstanceHandOver(values_).LastInstance()) {
        settingsSaved_ = true;
        try {
            hooks_.SaveSettings();
        } catch (const std::exception& e) {
            ShowMessage(&window_, QString::fromLocal8Bit(e.what()));
        }
    }
    if (fired && window_.close())
        QCoreApplication::quit(); // a hidden window ends no event loop by closing
}

void TLinger::ValuesChanged()
{
    if (waiting_)
        waiting_();
    if (!timer_.isActive())
        return;
    timer_.stop();
    settingsSaved_ = false;

    TInstanceHandOver handOver(values_);
    const THandedOver offer = handOver.Offered();
    hooks_.Prepare(offer);
    handOver.Accept(offer);
    // Woken by anything but "-DDE" the window comes back: a hidden instance
    // holding the password with nothing left to end it would stay for good.
    if (!offer.Dde)
        bringBack();
    hooks_.Woken(offer);
}

void TLinger::hide()
{
    if (placement_.Active()) {
        try {
            placement_.SavePlacement();
        } catch (...) {
            // A placement that cannot be written is not worth keeping the window for.
        }
    }
    // Hidden, the window is out of sight and out of the task bar. Minimised
    // as well, it would keep the hint with which the window manager maps it
    // iconic again when a hand-over shows it.
    if (window_.windowState().testFlag(Qt::WindowMinimized))
        window_.setWindowState(window_.windowState() & ~Qt::WindowMinimized);
    // The lingering instance keeps the password, not the file (a wake without
    // a file shows it again). Hidden, a window keeps its last picture in its
    // backing store (memory the X server maps as well): the panes are
    // cleared and painted over first, and the store shrinks to a pixel, to
    // grow again at the next paint.
    hooks_.ClearPanes();
    window_.repaint();
    if (QBackingStore* store = window_.backingStore())
        store->resize(QSize(1, 1));
    window_.hide();
}

void TLinger::bringBack()
{
    // Closed from full screen, it comes back as it was before full screen.
    hooks_.LeaveFullScreen();
    const Qt::WindowStates state = window_.windowState() & ~Qt::WindowMinimized;
    window_.setWindowState(state);
    window_.show();
    window_.setWindowState(state | Qt::WindowActive);
    window_.raise();
    window_.activateWindow();
}

bool TLinger::Leave()
{
    if (!timer_.isActive())
        return false;
    timer_.stop();
    TInstanceHandOver(values_).StopLingering();
    return true;
}

} // namespace morvel
