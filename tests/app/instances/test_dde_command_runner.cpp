// A DDE macro's command without widgets: the reply, the prompts it needs and
// what a failed retype restores, with the prompts answered from a script.

#include "app/instances/dde_command_runner.h"
#include "app/core/viewing_session.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>

namespace morvel::test {
namespace {

using Answers = std::deque<std::optional<std::string>>; // nullopt: Cancel

// What the job does with the one file.
enum class Job { Writes, Skips, Cancelled };

struct RunCase {
    const char* macro;
    const char* known; // the password in use before
    Answers answers;
    Job job;
    const char* reply;
    bool warned; // the reply's text also shown to the user
    const char* passwordAfter;
    int prompts;
    const char* coded; // "e" or "d" and the output folder; "" for no job
    const char* why;
};

// clang-format off
const RunCase kCases[] = {
    {"[open(\"/d/a\")]",    "",    {},              Job::Writes, "ERR Wrong DDE message! [open(\"/d/a\")]", true, "", 0, "",
     "another verb is refused"},
    {"[decrypt(\"/d/a\")]", "",    {"pw"},          Job::Writes, "OK 1 written, 0 skipped, 0 failed", false, "pw", 1,
     "d /d/", "no password: asked once to decrypt, coded beside the source"},
    {"[decrypt(\"/d/a\")]", "",    {std::nullopt},  Job::Writes, "ERR Cancelled.", false, "", 1, "",
     "a cancelled prompt runs no job"},
    {"[encrypt(\"/d/a\")]", "",    {"pw", "pw"},    Job::Writes, "OK 1 written, 0 skipped, 0 failed", false, "pw", 2,
     "e /d/", "encryption asks twice"},
    {"[encrypt(\"/d/a\")]", "old", {},              Job::Writes, "OK 1 written, 0 skipped, 0 failed", false, "old", 0,
     "e /d/", "a password in use is taken without a prompt"},
    {"[encrypt(\"/d/a\")]", "",    {"pw", "px"},    Job::Writes, "ERR Retype Password!", true, "", 2, "",
     "a retype that differs restores the password before, and says so where the user sees it"},
    {"[encrypt(\"/d/a\")]", "",    {"pw", std::nullopt}, Job::Writes, "ERR Cancelled.", false, "", 2, "",
     "a cancelled retype restores it too"},
    {"[decrypt(\"/d/a\")]", "old", {},              Job::Cancelled, "ERR Cancelled.", false, "old", 0, "d /d/",
     "the user cancelled the job at a replace question"},
    {"[encrypt(\"/d/a\")]", "old", {},              Job::Skips,
     "ERR encryption: 0 written, 1 skipped, 0 failed\nskipped /d/a: Permission denied", true, "old", 0, "e /d/",
     "a file the job passed over is no success, and the user sees why"},
};
// clang-format on

TEST(DdeCommandRunner, RepliesPromptsAndRestoresAsTheMacroNeeds)
{
    for (const RunCase& c : kCases) {
        SCOPED_TRACE(c.why);
        TViewingSession session;
        session.HashManager1().SetAlgorithm("Message Digest 4");
        session.CipherManager1().SetAlgorithm("Blowfish");
        session.SetPassword(c.known);
        const TSessionKeys sharedBefore{"h", "c", SecureBuffer(std::string("shared"))};

        Answers answers = c.answers;
        int prompts = 0;
        std::string coded;
        std::vector<std::string> warnings;
        std::optional<TSessionKeys> published;
        TDdeCommandRunner::THooks hooks;
        hooks.Warn = [&](const std::string& message) { warnings.push_back(message); };
        hooks.AskPassword = [&](const std::string& caption) {
            EXPECT_EQ(caption, prompts++ == 0 ? "" : "Retype Password");
            if (answers.empty()) {
                ADD_FAILURE() << "an unexpected prompt";
                return false;
            }
            const std::optional<std::string> answer = answers.front();
            answers.pop_front();
            if (answer)
                session.SetPassword(*answer);
            return answer.has_value();
        };
        hooks.SharedKeys = [&] { return sharedBefore; };
        hooks.PublishKeys = [&](const TSessionKeys& keys) { published = keys; };
        hooks.Code = [&](const std::string& path, const std::string& outDir, bool encrypt) {
            EXPECT_EQ(path, "/d/a");
            coded = std::string(encrypt ? "e " : "d ") + outDir;
            TJobReport report;
            if (c.job == Job::Writes)
                report.Written(path + ".cxt");
            else if (c.job == Job::Skips)
                report.Skipped(path, "Permission denied");
            else
                report.Cancel();
            return report;
        };

        const std::string reply = TDdeCommandRunner(session, hooks).Run({c.macro});
        EXPECT_EQ(reply, c.reply);
        EXPECT_EQ(session.Password(), SecureBuffer(std::string(c.passwordAfter)));
        EXPECT_EQ(prompts, c.prompts);
        EXPECT_EQ(coded, c.coded);
        EXPECT_EQ(warnings, c.warned ? std::vector<std::string>{reply.substr(4)} : std::vector<std::string>{});
        // Only a retype that failed offers the other instances their keys again.
        const bool restored = c.prompts == 2 && coded.empty();
        ASSERT_EQ(published.has_value(), restored);
        if (published) {
            EXPECT_EQ(published->Password, sharedBefore.Password);
        }
        EXPECT_EQ(session.HashManager1().Algorithm(), "Message Digest 4") << "the algorithms stay";
    }
}

} // namespace
} // namespace morvel::test
