// The DDE commands: "encrypt" or "decrypt" a file or folder named by a macro,
// into the folder that holds it, with the password in use or one asked for.

#include "app/dde_command_runner.h"
#include "app/dde_server.h"
#include "app/main_window.h"
#include "components/widgets/encoding/qt_file_names.h"
#include "app/ui_hooks.h"
#include "components/widgets/share_map/share_map.h"

#include <QApplication>

namespace morvel {

void TForm1::startDdeServer()
{
    if (!system_) {
        system_ = new TDdeServer(DdeServiceName(), kDdeTopic, this);
        system_->OnExecuteMacro = [this](const std::vector<std::string>& lines) { return SystemExecuteMacro(lines); };
    }
    // Another instance may serve already; then this one does not.
    system_->Listen();
}

void TForm1::ExecuteOwnMacro(const std::string& macro, std::function<void(const std::string& reply)> done)
{
    startDdeServer();
    system_->Submit(macro, std::move(done));
}

std::optional<std::string> TForm1::SystemExecuteMacro(const std::vector<std::string>& msg)
{
    // A job of the window's own holds the cipher, and a dialog of the user's
    // would have the command's prompts nested in it: the macro waits.
    if (busy_ || QApplication::activeModalWidget() != nullptr)
        return std::nullopt;
    // A macro sent to a lingering instance wakes it to serve, hidden.
    if (timer2_.isActive())
        wakeForDde();

    const bool timerWasRunning = ddeTimer_.isActive();
    ddeTimer_.stop();
    std::string reply;
    try {
        reply = RunDdeCommand(msg);
    } catch (const std::exception& e) {
        ShowMessage(this, QString::fromLocal8Bit(e.what()));
        reply = std::string("ERR ") + e.what();
    }
    // In DDE mode the count starts anew after every command, also for an
    // instance that entered it with its timer stopped.
    if (timerWasRunning || ddeMode_)
        ddeTimer_.start();
    return reply;
}

std::string TForm1::RunDdeCommand(const std::vector<std::string>& msg)
{
    TDdeCommandRunner::THooks hooks;
    hooks.Warn = [this](const std::string& message) { ShowMessage(this, ToQtFileName(message)); };
    hooks.AskPassword = [this](const std::string& caption) { return AskForPW(QString::fromStdString(caption)); };
    hooks.SharedKeys = [this] { return core_.SharedKeys(); };
    hooks.PublishKeys = [this](const TSessionKeys& keys) { core_.PublishKeys(keys); };
    hooks.Code = [this](const std::string& path, const std::string& outDir, bool encrypt) {
        return DoEnDecode(path, outDir, encrypt);
    };
    return TDdeCommandRunner(core_.Session(), std::move(hooks)).Run(msg);
}

} // namespace morvel
