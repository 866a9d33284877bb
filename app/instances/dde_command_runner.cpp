#include "app/instances/dde_command_runner.h"

#include "app/instances/dde_macro.h"
#include "app/core/encrypted_names.h"
#include "app/core/viewing_session.h"
#include "components/base/file_utils.h"
#include "crypto/stream.h"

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
    // Refused before any prompt, with the job's own words: nothing is to be
    // coded, and a password typed for a file that is not there is typed in vain.
    if (!IsDirectory(command.Path)) {
        CheckRegularFile(command.Path);
        const TFileStream readable(command.Path, TFileMode::OpenRead);
        if (!encrypt && !IsEncryptedName(command.Path)) {
            const std::string refused = command.Path + " " + kNotEncrypted;
            hooks_.Warn(refused);
            return "ERR " + refused;
        }
    }
    // A password a decryption refutes is not kept, here nor in the values
    // offered to other instances.
    const TSessionKeys previous = session_.Keys();
    const TSessionKeys previousShared = hooks_.SharedKeys();
    if (!session_.HasPassword() || session_.HashManager1().Algorithm().empty() ||
        session_.CipherManager1().Algorithm().empty()) {
        const std::string refused = askPassword(encrypt, command.Path);
        if (!refused.empty())
            return "ERR " + refused;
    } else if (encrypt && !session_.PasswordConfirmed()) {
        const std::string refused = askRetype(command.Path);
        if (!refused.empty())
            return "ERR " + refused;
    }
    TJobReport report = hooks_.Code(command.Path, ExtractFilePath(command.Path), encrypt);
    // "Try again" was chosen when no file showed the password right.
    while (report.PasswordRefused()) {
        session_.SetKeys(previous);
        hooks_.PublishKeys(previousShared);
        if (!hooks_.AskPassword({}, report.PasswordRefusal().Name)) {
            session_.SetKeys(previous);
            hooks_.PublishKeys(previousShared);
            return std::string("ERR ") + kCancelled;
        }
        report = hooks_.Code(command.Path, ExtractFilePath(command.Path), encrypt);
    }
    if (report.PasswordProven() && !session_.PasswordProven()) {
        session_.ProvePassword();
        hooks_.PublishKeys(session_.Keys());
    } else if (report.PasswordUnproven()) {
        // What this command typed and nothing proved is not offered further.
        session_.SetKeys(previous);
        hooks_.PublishKeys(previousShared);
    }
    if (report.Cancelled())
        return std::string("ERR ") + kCancelled + (report.WrittenFiles().empty() ? "" : " " + report.Counts());
    if (report.Ok())
        return "OK " + report.Counts();
    // Nobody may read the reply (a file manager's action): the user sees it.
    const std::string message = report.Details(encrypt, kListedFiles);
    if (report.Unexpected())
        hooks_.Warn(message);
    if (report.AllWritten())
        return "OK " + report.Counts() + report.Listing(kListedFiles);
    return "ERR " + message;
}

std::string TDdeCommandRunner::askPassword(bool encrypt, const std::string& file)
{
    if (!encrypt)
        return hooks_.AskPassword({}, file) ? std::string() : kCancelled;

    const TSessionKeys previous = session_.Keys();
    const TSessionKeys previousShared = hooks_.SharedKeys();
    if (!hooks_.AskPassword({}, file))
        return kCancelled;
    std::string refused = kEmptyPasswordRefused;
    if (session_.HasPassword()) {
        const SecureBuffer first = session_.Password();
        const bool retyped = hooks_.AskPassword("Retype Password", file);
        if (retyped && session_.Password() == first) {
            confirm();
            return {};
        }
        refused = retyped ? kRetype : kCancelled;
    }
    session_.SetKeys(previous);
    hooks_.PublishKeys(previousShared);
    // Nobody may read the reply (a file manager's action): the user sees it.
    if (refused != kCancelled)
        hooks_.Warn(refused);
    return refused;
}

std::string TDdeCommandRunner::askRetype(const std::string& file)
{
    const TSessionKeys previous = session_.Keys();
    const TSessionKeys previousShared = hooks_.SharedKeys();
    if (!hooks_.AskPassword("Retype Password", file))
        return kCancelled;
    if (session_.Password() == previous.Password) {
        confirm();
        return {};
    }
    session_.SetKeys(previous);
    hooks_.PublishKeys(previousShared);
    hooks_.Warn(kRetype);
    return kRetype;
}

void TDdeCommandRunner::confirm()
{
    session_.ConfirmPassword();
    hooks_.PublishKeys(session_.Keys());
}

} // namespace morvel
