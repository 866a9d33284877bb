// Instances share the password through the shared map, and the last one
// lingers hidden after its window was closed, so that the next start (say,
// from the shell with a file) hands its argument over instead of asking for
// the password again.

#include "app/dde_server.h"
#include "app/instance_handover.h"
#include "app/main_window.h"
#include "components/widgets/encoding/qt_file_names.h"
#include "app/settings.h"
#include "app/ui_hooks.h"
#include "components/widgets/window/form_placement.h"
#include "components/widgets/share_map/share_map.h"
#include "app/share_map_values.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <unistd.h>

namespace morvel {

namespace {

// A lingering instance only waits: it answers at once unless it is gone.
constexpr int kHandOverWaitMs = 5000;
constexpr int kHandOverPollMs = 50;

// The map meets its errors inside an event, which may be a paint: the box
// waits until that event is done.
void showShareMapErrorLater(QWidget* parent, const std::string& message)
{
    QPointer<QWidget> guarded(parent);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [guarded, text = QString::fromLatin1(message.c_str())] {
            QMessageBox::critical(guarded.data(), QCoreApplication::applicationName(), text);
        },
        Qt::QueuedConnection);
}

} // namespace

void TForm1::connectInstanceEvents()
{
    connect(shareMap1_, &TShareMap::OnError, this,
            [this](const EShareMap& error) { showShareMapErrorLater(this, error.what()); });
    connect(shareMap1_, &TShareMap::OnUpdate, this, [this] { Guarded(this, [this] { ShareMap1Update(); }); });
    connect(&timer2_, &QTimer::timeout, this, [this] { Guarded(this, [this] { Timer2Timer(true); }); });
}

// True when an instance lingered and took the argument. Without its answer
// (it ended meanwhile, or another start got there first) this instance
// starts on its own.
bool TForm1::handOverToLingering(const QStringList& arguments)
{
    const std::string ownId = std::to_string(::getpid());
    TInstanceHandOver handOver(*sharedValues_);
    if (!handOver.Lingering())
        return false;
    handOver.Offer(
        TInstanceHandOver::HandedArgument(arguments.isEmpty() ? std::string() : FromQtFileName(arguments.front())),
        ownId);

    QEventLoop loop;
    QTimer poll;
    QElapsedTimer clock;
    bool done = false;
    bool taken = false;
    const auto check = [&] {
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
    clock.start();
    connect(shareMap1_, &TShareMap::OnUpdate, &loop, check);
    connect(&poll, &QTimer::timeout, &loop, check);
    poll.start(kHandOverPollMs);
    check();
    if (!done)
        loop.exec();
    if (taken)
        return true;

    handOver.Withdraw();
    return false;
}

void TForm1::FormCloseQuery(bool& canClose)
{
    canClose = true;
    // It never read the settings: nothing to keep and nothing to save.
    if (handedOver_)
        return;
    TInstanceHandOver handOver(*sharedValues_);
    if (!handOver.LastInstance())
        return;
    // The interval is RetainPW as read at start.
    if (timer2_.interval() <= 0) {
        Timer2Timer(false);
        return;
    }
    if (timer2_.isActive())
        return; // the linger is over
    if (formPlacement1_->Active()) {
        try {
            formPlacement1_->SavePlacement();
        } catch (...) {
            // A placement that cannot be written is not worth keeping the window for.
        }
    }
    // Hidden, the window is out of sight and out of the task bar. Minimised
    // as well, it would keep the hint with which the window manager maps it
    // iconic again when a hand-over shows it.
    if (windowState().testFlag(Qt::WindowMinimized))
        setWindowState(windowState() & ~Qt::WindowMinimized);
    hide();
    // A closed window shows nothing: the lingering instance keeps the
    // password, not the file (a wake without a file shows it again).
    clearPanesBut(TPane::None);
    handOver.Linger();
    timer2_.start();
    canClose = false;
}

void TForm1::Timer2Timer(bool fired)
{
    // Only the instance that really ends last writes the settings; a copy
    // that never read them has none to write.
    // An ending may pass here more than once (a signal, then the close
    // that Quit makes): the first save is the one.
    TShareMapValues values(*shareMap1_);
    if (settings_ && !handedOver_ && !settingsSaved_ && TInstanceHandOver(values).LastInstance()) {
        settingsSaved_ = true;
        try {
            settings_->SaveAlgorithms(HashManager1(), CipherManager1(), Options().ResampleFilterIndex);
        } catch (const std::exception& e) {
            ShowMessage(this, QString::fromLocal8Bit(e.what()));
        }
    }
    if (fired && close())
        QCoreApplication::quit(); // a hidden window ends no event loop by closing
}

void TForm1::ShareMap1Update()
{
    if (!timer2_.isActive())
        return;
    ddeTimer_.stop();
    timer2_.stop();
    settingsSaved_ = false;

    TInstanceHandOver handOver(*sharedValues_);
    const THandedOver offer = handOver.Offered();
    // Woken by anything but "-DDE" the window comes back: a hidden instance
    // holding the password with nothing left to end it would stay for good.
    ddeMode_ = offer.Dde;
    if (ddeMode_)
        startDdeServer(); // before the answer: the new start may send its macro next
    handOver.Accept(offer);

    if (ddeMode_)
        ddeTimer_.start();
    else
        bringBack();
    if (offer.View) {
        ViewFile(offer.Argument);
        FillFileList();
    } else if (!ddeMode_ && !core_.CurrentFile().empty()) {
        ViewFile(core_.CurrentFile());
    }
    emit Woken();
}

void TForm1::bringBack()
{
    // Closed from full screen, it comes back as it was before full screen.
    if (FullScreenOn()) {
        menus_.fullscreen1->setChecked(false);
        Fullscreen1Click();
    }
    const Qt::WindowStates state = windowState() & ~Qt::WindowMinimized;
    setWindowState(state);
    show();
    setWindowState(state | Qt::WindowActive);
    raise();
    activateWindow();
}

void TForm1::wakeForDde()
{
    timer2_.stop();
    ddeMode_ = true;
    TShareMapValues values(*shareMap1_);
    TInstanceHandOver(values).StopLingering();
}

} // namespace morvel
