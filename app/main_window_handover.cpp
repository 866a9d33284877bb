// Instances share the password through the shared map, and the last one
// lingers hidden after its window was closed, so that the next start (say,
// from the shell with a file) hands its argument over instead of asking for
// the password again.
//
// Map values beyond the password and algorithm names: EXITING ("TRUE" while
// the last instance lingers), Param1 (the argument handed over), HandOver
// (the process id of the instance handing over) and Taken (that id again,
// written by the lingering instance once it has taken the argument).

#include "app/dde_server.h"
#include "app/main_window.h"
#include "components/widgets/qt_file_names.h"
#include "app/settings.h"
#include "app/ui_hooks.h"
#include "components/widgets/form_placement.h"
#include "components/widgets/share_map.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <unistd.h>

#include <filesystem>

namespace morvel {

namespace {

constexpr const char* kExiting = "EXITING";
constexpr const char* kParam1 = "Param1";
constexpr const char* kHandOver = "HandOver";
constexpr const char* kTaken = "Taken";
// A lingering instance only waits: it answers at once unless it is gone.
constexpr int kHandOverWaitMs = 5000;
constexpr int kHandOverPollMs = 50;

bool isDdeArgument(const std::string& argument)
{
    return argument.starts_with("-DDE");
}

// The lingering instance runs in another folder: a relative name would be
// looked up there.
std::string handedArgument(const QStringList& arguments)
{
    if (arguments.isEmpty())
        return {};
    const std::string argument = FromQtFileName(arguments.front());
    if (argument.empty() || argument.front() == '-' || argument.front() == '/')
        return argument;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(argument, error);
    return error ? argument : absolute.string();
}

} // namespace

void TForm1::connectInstanceEvents()
{
    connect(shareMap1_, &TShareMap::OnUpdate, this, [this] { Guarded(this, [this] { ShareMap1Update(); }); });
    connect(&timer2_, &QTimer::timeout, this, [this] { Guarded(this, [this] { Timer2Timer(true); }); });
}

// True when the lingering instance took the argument. Without its answer
// (it ended meanwhile, or another start got there first) this instance
// starts on its own.
bool TForm1::handOverToLingering(const QStringList& arguments)
{
    const std::string ownId = std::to_string(::getpid());
    shareMap1_->SetMapValue(kExiting, "");
    shareMap1_->SetMapValue(kParam1, handedArgument(arguments));
    shareMap1_->SetMapValue(kTaken, "");
    shareMap1_->SetMapValue(kHandOver, ownId);
    shareMap1_->PublishStrings();

    QEventLoop loop;
    QTimer poll;
    QElapsedTimer clock;
    bool done = false;
    bool taken = false;
    const auto check = [&] {
        if (done)
            return;
        if (shareMap1_->GetMapValue(kTaken) == ownId)
            taken = done = true;
        else if (shareMap1_->InstanceCount() <= 1 || clock.hasExpired(kHandOverWaitMs))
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

    shareMap1_->SetMapValue(kHandOver, "");
    shareMap1_->SetMapValue(kParam1, "");
    shareMap1_->PublishStrings();
    return false;
}

void TForm1::FormCloseQuery(bool& canClose)
{
    canClose = true;
    // It never read the settings: nothing to keep and nothing to save.
    if (handedOver_)
        return;
    const bool last = !shareMap1_->IsOpen() || shareMap1_->InstanceCount() <= 1;
    if (!last)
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
    setWindowState(windowState() | Qt::WindowMinimized);
    hide();
    if (shareMap1_->IsOpen()) {
        shareMap1_->SetMapValue(kExiting, "TRUE");
        shareMap1_->PublishStrings();
    }
    timer2_.start();
    canClose = false;
}

void TForm1::Timer2Timer(bool fired)
{
    // Only the instance that really ends last writes the settings; a copy
    // that never read them has none to write.
    const bool last = !shareMap1_->IsOpen() || shareMap1_->InstanceCount() <= 1;
    if (settings_ && !handedOver_ && last) {
        try {
            settings_->SaveAlgorithms(HashManager1(), CipherManager1(), ResampleFilterIndex);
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

    const std::string param = shareMap1_->GetMapValue(kParam1);
    const std::string handOverId = shareMap1_->GetMapValue(kHandOver);
    // Woken by anything but "-DDE" the window comes back: a hidden instance
    // holding the password with nothing left to end it would stay for good.
    ddeMode_ = isDdeArgument(param);
    if (ddeMode_)
        startDdeServer(); // before the answer: the new start may send its macro next

    shareMap1_->SetMapValue(kExiting, "");
    shareMap1_->SetMapValue(kParam1, "");
    shareMap1_->SetMapValue(kHandOver, "");
    if (!handOverId.empty())
        shareMap1_->SetMapValue(kTaken, handOverId);
    shareMap1_->PublishStrings();

    if (ddeMode_)
        ddeTimer_.start();
    else
        bringBack();
    if (!param.empty() && param.front() != '-') {
        ViewFile(param);
        FillFileList();
    }
    emit Woken();
}

void TForm1::bringBack()
{
    if (windowState().testFlag(Qt::WindowMinimized))
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TForm1::wakeForDde()
{
    timer2_.stop();
    ddeMode_ = true;
    if (shareMap1_->IsOpen()) {
        shareMap1_->SetMapValue(kExiting, "");
        shareMap1_->PublishStrings();
    }
}

} // namespace morvel
