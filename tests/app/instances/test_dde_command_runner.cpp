// A DDE macro's command without widgets: the reply, the prompts it needs and
// what a failed retype restores, with the prompts answered from a script.

#include "app/instances/dde_command_runner.h"
#include "app/core/viewing_session.h"
#include "crypto/stream.h"
#include "tests/components/scratch_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <deque>
#include <filesystem>
#include <optional>

namespace morvel::test {
namespace {

namespace fs = std::filesystem;

using Answers = std::deque<std::optional<std::string>>; // nullopt: Cancel

struct RunCase {
    const char* macro;
    const char* known; // the password in use before
    Answers answers;
    bool jobDone;
    const char* reply;
    const char* passwordAfter;
    int prompts;
    const char* coded; // "e" or "d" and the output folder; "" for no job
    const char* why;
};

// clang-format off
const RunCase kCases[] = {
    {"[open(\"/d/a\")]",    "",    {},              true,  "ERR Wrong DDE message! [open(\"/d/a\")]", "", 0, "",
     "another verb is refused"},
    {"[decrypt(\"/d/a\")]", "",    {"pw"},          true,  "OK",                    "pw",  1, "d /d/",
     "no password: asked once to decrypt, coded beside the source"},
    {"[decrypt(\"/d/a\")]", "",    {std::nullopt},  true,  "ERR Cancelled.",        "",    1, "",
     "a cancelled prompt runs no job"},
    {"[encrypt(\"/d/a\")]", "",    {"pw", "pw"},    true,  "OK",                    "pw",  2, "e /d/",
     "encryption asks twice"},
    {"[encrypt(\"/d/a\")]", "old", {},              true,  "OK",                    "old", 0, "e /d/",
     "a password in use is taken without a prompt"},
    {"[encrypt(\"/d/a\")]", "",    {"pw", "px"},    true,  "ERR Retype Password!",  "",    2, "",
     "a retype that differs restores the password before"},
    {"[encrypt(\"/d/a\")]", "",    {"pw", std::nullopt}, true, "ERR Cancelled.",    "",    2, "",
     "a cancelled retype restores it too"},
    {"[decrypt(\"/d/a\")]", "old", {},              false, "ERR Cancelled.",        "old", 0, "d /d/",
     "the user cancelled the job at a replace question"},
};
// clang-format on

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Prompts that count themselves and fail the test when one comes.
TDdeCommandRunner::THooks noPromptHooks(int& prompts, std::vector<std::string>& warnings)
{
    TDdeCommandRunner::THooks hooks;
    hooks.Warn = [&warnings](const std::string& message) { warnings.push_back(message); };
    hooks.AskPassword = [&prompts](const std::string&) {
        ++prompts;
        return false;
    };
    hooks.SharedKeys = [] { return TSessionKeys{}; };
    hooks.PublishKeys = [](const TSessionKeys&) {};
    hooks.Code = [](const std::string&, const std::string&, bool) {
        ADD_FAILURE() << "a job for a file it cannot read";
        return true;
    };
    return hooks;
}

TEST(DdeCommandRunner, RepliesPromptsAndRestoresAsTheMacroNeeds)
{
    // "/d/a" of the table stands for a file that is there.
    ScratchFolder dir;
    const std::string file = dir / "a";
    writeFile(file, "plain");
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
            EXPECT_EQ(path, file);
            coded = std::string(encrypt ? "e " : "d ") + outDir;
            return c.jobDone;
        };

        const std::string reply = TDdeCommandRunner(session, hooks).Run({replaced(c.macro, "/d/a", file)});
        EXPECT_EQ(reply, replaced(c.reply, "/d/a", file));
        EXPECT_EQ(session.Password(), SecureBuffer(std::string(c.passwordAfter)));
        EXPECT_EQ(prompts, c.prompts);
        EXPECT_EQ(coded, replaced(c.coded, "/d/", dir.path() + "/"));
        EXPECT_EQ(warnings.size(), reply.starts_with("ERR Wrong") ? 1u : 0u);
        // Only a retype that failed offers the other instances their keys again.
        const bool restored = c.prompts == 2 && coded.empty();
        ASSERT_EQ(published.has_value(), restored);
        if (published) {
            EXPECT_EQ(published->Password, sharedBefore.Password);
        }
        EXPECT_EQ(session.HashManager1().Algorithm(), "Message Digest 4") << "the algorithms stay";
    }
}

// The job would say so after the prompts: a password typed for a file that
// is not there (or cannot be read) is typed in vain.
TEST(DdeCommandRunner, AFileItCannotOpenIsRefusedBeforeAnyPrompt)
{
    ScratchFolder dir;
    const std::string unreadable = dir / "unreadable.cxt";
    writeFile(unreadable, "coded");
    fs::permissions(unreadable, fs::perms::none);
    const bool asRoot = ::geteuid() == 0; // root reads it all the same
    struct MissingCase {
        std::string path;
        std::string reason;
        const char* why;
    };
    const std::vector<MissingCase> cases = {
        {dir / "none.cxt", "No such file or directory", "a file that is not there"},
        {dir / "no folder/a.txt", "No such file or directory", "in a folder that is not there"},
        {unreadable, "Permission denied", "a file the user may not read"},
    };
    for (const MissingCase& c : cases) {
        if (asRoot && c.reason == "Permission denied")
            continue;
        for (const char* verb : {"decrypt", "encrypt"}) {
            SCOPED_TRACE(std::string(c.why) + ", " + verb);
            TViewingSession session;
            int prompts = 0;
            std::vector<std::string> warnings;
            const std::string macro = std::string("[") + verb + "(\"" + c.path + "\")]";
            try {
                TDdeCommandRunner(session, noPromptHooks(prompts, warnings)).Run({macro});
                ADD_FAILURE() << "not refused";
            } catch (const EFileOpenError& e) {
                EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + c.path + "\". " + c.reason);
            }
            EXPECT_EQ(prompts, 0);
            EXPECT_TRUE(warnings.empty());
        }
    }
}

} // namespace
} // namespace morvel::test
