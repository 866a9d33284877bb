#include "app/instances/dde_command_runner.h"

#include "app/instances/dde_macro.h"
#include "app/core/encrypted_names.h"
#include "app/core/viewing_session.h"
#include "components/base/file_utils.h"

namespace morvel {

namespace {

constexpr const char* kWrongMessage = "Wrong DDE message! ";
constexpr const char* kCancelled = "Cancelled.";
constexpr const char* kRetype = "Retype Password!";
// A reply stays well within what a client takes, however long the names.
constexpr std::size_t kListedFiles = 10;

} // namespace

std::string TDdeCommandRunner::Run(const std::vector<std::string>& msg)
{
    const std::string text = JoinDdeMacroLines(msg);
    const TDdeCommand command = ParseDdeMacro(text);
    if (command.Verb == TDdeVerb::None) {
        const std::string message = kWrongMessage + text;
        hooks_.Warn(message);
        return "ERR " + message;
    }
    const bool encrypt = command.Verb == TDdeVerb::Encrypt;
    // Refused before any prompt: nothing is to be coded.
    if (!IsDirectory(command.Path))
        CheckRegularFile(command.Path);
    if (!session_.HasPassword() || session_.HashManager1().Algorithm().empty() ||
        session_.CipherManager1().Algorithm().empty()) {
        const std::string refused = askPassword(encrypt);
        if (!refused.empty())
            return "ERR " + refused;
    }
    const TJobReport report = hooks_.Code(command.Path, ExtractFilePath(command.Path), encrypt);
    if (report.Cancelled())
        return std::string("ERR ") + kCancelled + (report.WrittenFiles().empty() ? "" : " " + report.Counts());
    if (report.Ok())
        return "OK " + report.Counts();
    // Nobody may read the reply (a file manager's action): the user sees it.
    const std::string message = report.Details(encrypt, kListedFiles);
    if (report.Unexpected())
        hooks_.Warn(message);
    return "ERR " + message;
}

std::string TDdeCommandRunner::askPassword(bool encrypt)
{
    if (!encrypt)
        return hooks_.AskPassword({}) ? std::string() : kCancelled;

    const TSessionKeys previous = session_.Keys();
    const TSessionKeys previousShared = hooks_.SharedKeys();
    if (!hooks_.AskPassword({}))
        return kCancelled;
    const SecureBuffer first = session_.Password();
    const bool retyped = hooks_.AskPassword("Retype Password");
    if (retyped && session_.Password() == first)
        return {};

    session_.SetKeys(previous);
    hooks_.PublishKeys(previousShared);
    if (!retyped)
        return kCancelled;
    hooks_.Warn(kRetype);
    return kRetype;
}

} // namespace morvel
