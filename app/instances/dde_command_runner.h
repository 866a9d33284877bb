#pragma once
// What a DDE macro does, free of any widget: the command it names, the
// password it needs (entered twice alike to encrypt) and the reply, "OK" or
// "ERR " and a text. The prompts, the job and the shared map are the
// caller's.

#include "app/core/session_keys.h"
#include "app/jobs/job_report.h"

#include <functional>
#include <string>
#include <vector>

namespace morvel {

class TViewingSession;

class TDdeCommandRunner {
public:
    struct THooks {
        // Shows a message to the user.
        std::function<void(const std::string& message)> Warn;
        // Asks the password for File into the session under Caption
        // (empty: the prompt's own); false on Cancel.
        std::function<bool(const std::string& caption, const std::string& file)> AskPassword;
        // The keys the other instances are offered, and offering some.
        std::function<TSessionKeys()> SharedKeys;
        std::function<void(const TSessionKeys& keys)> PublishKeys;
        // Codes Path into OutDir and says what became of each file.
        std::function<TJobReport(const std::string& path, const std::string& outDir, bool encrypt)> Code;
    };

    TDdeCommandRunner(TViewingSession& session, THooks hooks) : session_(session), hooks_(std::move(hooks)) {}

    // "OK" and the job's counts when every file was written; else "ERR " and
    // why, also shown by Warn. Errors that keep the job from starting
    // propagate.
    std::string Run(const std::vector<std::string>& msg);

private:
    // Empty when a password was entered (twice alike for encryption), else
    // why not. A failed retype leaves the password, the algorithms and the
    // values offered to other instances as they were before the first prompt.
    std::string askPassword(bool encrypt, const std::string& file);
    // Empty when the password in use, typed once, was typed again alike
    // for File; else why not, the keys left as they were.
    std::string askRetype(const std::string& file);
    // The password in use was typed twice alike: it may encrypt from now
    // on, here and in the instances it is offered to.
    void confirm();

    TViewingSession& session_;
    THooks hooks_;
};

} // namespace morvel
