#include "app/window/dde_service.h"

#include "app/instances/dde_server.h"
#include "app/window/instance_linger.h"
#include "app/window/job_control.h"
#include "app/core/off_gui_thread.h"
#include "app/dialogs/ui_hooks.h"
#include "app/core/version.h"
#include "app/core/viewing_core.h"
#include "components/widgets/encoding/qt_file_names.h"

#include <QApplication>
#include <QWidget>

namespace morvel {

namespace {

constexpr int kDdeIdleMs = 5000;

} // namespace

TDdeService::TDdeService(QWidget& window, TViewingCore& core, TJobControl& jobs, TLinger& linger,
                         TAskPassword askPassword)
    : QObject(&window), window_(window), core_(core), jobs_(jobs), linger_(linger), askPassword_(std::move(askPassword))
{
    idle_.setInterval(kDdeIdleMs);
}

void TDdeService::Listen()
{
    if (!server_) {
        server_ = new TDdeServer(DdeServiceName(), kDdeTopic, this);
        server_->OnExecuteMacro = [this](const std::vector<std::string>& lines) { return Execute(lines); };
    }
    // Another instance may serve already; then this one does not.
    server_->Listen();
}

void TDdeService::EnterMode()
{
    mode_ = true;
    idle_.start();
}

void TDdeService::Woken(bool dde)
{
    // Woken by anything but "-DDE" the window comes back: a hidden instance
    // holding the password with nothing left to end it would stay for good.
    idle_.stop();
    mode_ = dde;
    if (mode_) {
        Listen(); // before the answer: the new start may send its macro next
        idle_.start();
    }
}

void TDdeService::IdleOver()
{
    idle_.stop();
    // A window that was never shown ends no event loop by closing.
    if (mode_ && window_.close())
        QCoreApplication::quit();
}

void TDdeService::Submit(const std::string& macro, std::function<void(const std::string& reply)> done)
{
    Listen();
    server_->Submit(macro, std::move(done));
}

std::optional<std::string> TDdeService::Execute(const std::vector<std::string>& msg)
{
    // A job of the window's own holds the cipher, a view waits for its
    // decryption, and a dialog of the user's would have the command's
    // prompts nested in it: the macro waits.
    if (jobs_.Busy() || WaitingOffGuiThread() || QApplication::activeModalWidget() != nullptr)
        return std::nullopt;
    // A macro sent to a lingering instance wakes it to serve, hidden.
    if (linger_.Leave())
        mode_ = true;

    const bool timerWasRunning = idle_.isActive();
    idle_.stop();
    std::string reply;
    try {
        reply = Run(msg);
    } catch (const std::exception& e) {
        ShowMessage(&window_, QString::fromLocal8Bit(e.what()));
        reply = std::string("ERR ") + e.what();
    }
    // In DDE mode the count starts anew after every command, also for an
    // instance that entered it with its timer stopped.
    if (timerWasRunning || mode_)
        idle_.start();
    return reply;
}

std::string TDdeService::Run(const std::vector<std::string>& msg)
{
    TDdeCommandRunner::THooks hooks;
    hooks.Warn = [this](const std::string& message) { ShowMessage(&window_, ToQtFileName(message)); };
    hooks.AskPassword = askPassword_;
    hooks.SharedKeys = [this] { return core_.SharedKeys(); };
    hooks.PublishKeys = [this](const TSessionKeys& keys) { core_.PublishKeys(keys); };
    hooks.Code = [this](const std::string& path, const std::string& outDir, bool encrypt) {
        const TJobReport report = jobs_.Code(path, outDir, encrypt);
        window_.setWindowTitle(ToQtFileName(std::string(kVersionCaption) + " - " + report.Summary(encrypt)));
        return report;
    };
    return TDdeCommandRunner(core_.Session(), std::move(hooks)).Run(msg);
}

} // namespace morvel
