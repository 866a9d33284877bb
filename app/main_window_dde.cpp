// The DDE commands: "encrypt" or "decrypt" a file or folder named by a macro,
// into the folder that holds it, with the password in use or one asked for.

#include "app/dde_macro.h"
#include "app/dde_server.h"
#include "app/encrypted_names.h"
#include "app/main_window.h"
#include "components/widgets/qt_file_names.h"
#include "app/ui_hooks.h"
#include "components/widgets/share_map.h"

#include <QApplication>

namespace morvel {

namespace {

constexpr const char* kWrongMessage = "Wrong DDE message! ";
constexpr const char* kCancelled = "Cancelled.";
constexpr const char* kRetype = "Retype Password!";

} // namespace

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
    const std::string text = JoinDdeMacroLines(msg);
    const TDdeCommand command = ParseDdeMacro(text);
    if (command.Verb == TDdeVerb::None) {
        const std::string message = kWrongMessage + text;
        ShowMessage(this, ToQtFileName(message));
        return "ERR " + message;
    }
    const bool encrypt = command.Verb == TDdeVerb::Encrypt;
    if (!viewing_.HasPassword() || HashManager1().Algorithm().empty() || CipherManager1().Algorithm().empty()) {
        const std::string refused = askDdePassword(encrypt);
        if (!refused.empty())
            return "ERR " + refused;
    }
    if (!DoEnDecode(command.Path, ExtractFilePath(command.Path), encrypt))
        return std::string("ERR ") + kCancelled;
    return "OK";
}

// Empty when a password was entered (twice alike for encryption), else why
// not. A failed retype leaves the password, the algorithms and the values
// published to other instances as they were before the first prompt.
std::string TForm1::askDdePassword(bool encrypt)
{
    if (!encrypt)
        return AskForPW() ? std::string() : kCancelled;

    const TSessionKeys previous = viewing_.Keys();
    const bool mapOpen = shareMap1_->IsOpen();
    const TSessionKeys previousShared =
        mapOpen ? TSessionKeys{shareMap1_->GetMapValue("mHA"), shareMap1_->GetMapValue("mCA"),
                               SecureBuffer(shareMap1_->GetMapValue("PW"))}
                : TSessionKeys{};

    if (!AskForPW())
        return kCancelled;
    const SecureBuffer first = viewing_.Password();
    const bool retyped = AskForPW(QStringLiteral("Retype Password"));
    if (retyped && viewing_.Password() == first)
        return {};

    viewing_.SetKeys(previous);
    publishKeys(previousShared);
    return retyped ? kRetype : kCancelled;
}

} // namespace morvel
