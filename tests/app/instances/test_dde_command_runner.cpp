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

// What the job does with the one file.
enum class Job { Writes, Skips, Cancelled };

// One row of the table below: the macro sent, the password state of the session before the run,
// the scripted prompt answers, what the Code hook reports, and every result the run must leave
// behind.
struct RunCase {
    const char* macro;
    const char* known; // the password in use before
    bool confirmed;    // ... retyped or proven
    // Popped front to back by AskPassword, one per prompt the case expects; a prompt that finds
    // the deque empty fails the test.
    Answers answers;
    // Chooses which report the Code hook builds: one file written, one skipped with a reason, or
    // the job cancelled.
    Job job;
    // Compared with what Run returns, after the same path replacement as the macro.
    const char* reply;
    bool warned; // the reply's text also shown to the user
    // The password the session holds once Run has returned, compared as a SecureBuffer.
    const char* passwordAfter;
    const char* captions; // of the prompts, each followed by '|'
    const char* coded;    // "e" or "d" and the output folder; "" for no job
    // Checked as whether PublishKeys was called at all; when it was, an OK reply must offer the
    // session's password confirmed, and any other reply the shared keys unconfirmed.
    bool published;       // keys offered to the other instances
    const char* why;
};

// Expected both as the reply and as a warning when encryption is given an empty password.
constexpr const char* kEmpty = "ERR Type a password: an empty one protects nothing.";
// The reply for one file written; later tests append a doubt line to it for an unproven
// decryption.
constexpr const char* kOk = "OK 1 written, 0 skipped, 0 failed";

// clang-format off
const RunCase kCases[] = {
    {"[open(\"/d/a\")]",    "",    false, {},              Job::Writes,    "ERR Wrong DDE message! [open(\"/d/a\")]", true,
     "",    "",   "",      false, "another verb is refused, and the user sees why"},
    {"[decrypt(\"/d/a\")]", "",    false, {"pw"},          Job::Writes,    kOk,                      false,
     "pw",  "|",  "d /d/", false, "no password: asked once to decrypt, coded beside the source"},
    {"[decrypt(\"/d/a\")]", "",    false, {std::nullopt},  Job::Writes,    "ERR Cancelled.",         false,
     "",    "|",  "",      false, "a cancelled prompt runs no job"},
    {"[decrypt(\"/d/a\")]", "",    false, {""},            Job::Writes,    kOk,                      false,
     "",    "|",  "d /d/", false, "stored files made with an empty password still decrypt"},
    {"[encrypt(\"/d/a\")]", "",    false, {"pw", "pw"},    Job::Writes,    kOk,                      false,
     "pw",  "|Retype Password|", "e /d/", true, "encryption asks twice, and the password is confirmed for the others"},
    {"[encrypt(\"/d/a\")]", "old", true,  {},              Job::Writes,    kOk,                      false,
     "old", "",   "e /d/", false, "a confirmed password in use is taken without a prompt"},
    {"[encrypt(\"/d/a\")]", "old", false, {"old"},         Job::Writes,    kOk,                      false,
     "old", "Retype Password|", "e /d/", true, "a password typed once is retyped before it encrypts"},
    {"[encrypt(\"/d/a\")]", "old", false, {"olx"},         Job::Writes,    "ERR Retype Password!",   true,
     "old", "Retype Password|", "",      true, "a retype that differs keeps the password, codes nothing, and says so"},
    {"[encrypt(\"/d/a\")]", "old", false, {std::nullopt},  Job::Writes,    "ERR Cancelled.",         false,
     "old", "Retype Password|", "",      false, "a cancelled retype codes nothing"},
    {"[decrypt(\"/d/a\")]", "old", false, {},              Job::Writes,    kOk,                      false,
     "old", "",   "d /d/", false, "decryption takes a password typed once"},
    {"[encrypt(\"/d/a\")]", "",    false, {"pw", "px"},    Job::Writes,    "ERR Retype Password!",   true,
     "",    "|Retype Password|", "",      true, "a retype that differs restores the password before"},
    {"[encrypt(\"/d/a\")]", "",    false, {"pw", std::nullopt}, Job::Writes, "ERR Cancelled.",       false,
     "",    "|Retype Password|", "",      true, "a cancelled retype restores it too"},
    {"[encrypt(\"/d/a\")]", "",    false, {""},            Job::Writes,    kEmpty,                   true,
     "",    "|",  "",      true, "an empty password is refused for encrypting"},
    {"[decrypt(\"/d/a\")]", "old", false, {},              Job::Cancelled, "ERR Cancelled.",         false,
     "old", "",   "d /d/", false, "the user cancelled the job at a replace question"},
    {"[encrypt(\"/d/a\")]", "old", true,  {},              Job::Skips,
     "ERR encryption: 0 written, 1 skipped, 0 failed\nskipped /d/a: Permission denied", true,
     "old", "",   "e /d/", false, "a file the job passed over is no success, and the user sees why"},
};
// clang-format on

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    // The search resumes after the inserted text, at + to.size(), so a replacement that contains
    // the searched text is not replaced again; for example "d /d/" with "/d/" turned into
    // "/tmp/x/" becomes "d /tmp/x/" in one step.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Prompts that count themselves and fail the test when one comes.
TDdeCommandRunner::THooks noPromptHooks(int& prompts, std::vector<std::string>& warnings)
{
    // Every hook is filled, so Run has a callable for each; AskPassword counts and answers false
    // as a Cancel would.
    TDdeCommandRunner::THooks hooks;
    hooks.Warn = [&warnings](const std::string& message) { warnings.push_back(message); };
    hooks.AskPassword = [&prompts](const std::string&, const std::string&) {
        ++prompts;
        return false;
    };
    // The other instances offer empty keys, and anything published to them is dropped.
    hooks.SharedKeys = [] { return TSessionKeys{}; };
    hooks.PublishKeys = [](const TSessionKeys&) {};
    // These hooks serve inputs that must be refused before a job starts, so any call of Code fails
    // the test.
    hooks.Code = [](const std::string&, const std::string&, bool) {
        ADD_FAILURE() << "a job for a file it cannot read";
        return TJobReport{};
    };
    return hooks;
}

// Each table row runs on a fresh session with the same hash and cipher names and the row's
// password state, then checks reply, password, captions, job, warnings, confirmation and what was
// published.
TEST(DdeCommandRunner, RepliesPromptsAndRestoresAsTheMacroNeeds)
{
    // "/d/a" of the table stands for a file that is there.
    ScratchFolder dir;
    // A real, readable file, so the runner's check that it can be opened passes; the Code hook
    // never reads it.
    const std::string file = dir / "a.cxt";
    writeFile(file, "plain");
    for (const RunCase& c : kCases) {
        SCOPED_TRACE(c.why);
        // A new session per row, so no password or confirmation carries over from the row before.
        TViewingSession session;
        session.HashManager1().SetAlgorithm("Message Digest 4");
        session.CipherManager1().SetAlgorithm("Blowfish");
        session.SetPassword(c.known);
        if (c.confirmed)
            session.ConfirmPassword();
        // The keys the other instances are said to hold: password "shared", built without the
        // fourth value the refutation test passes.
        const TSessionKeys sharedBefore{"h", "c", SecureBuffer(std::string("shared"))};

        // A copy, so the prompt hook can pop answers without touching the constant table.
        Answers answers = c.answers;
        std::string captions;
        std::string coded;
        std::vector<std::string> warnings;
        std::optional<TSessionKeys> published;
        TDdeCommandRunner::THooks hooks;
        hooks.Warn = [&](const std::string& message) { warnings.push_back(message); };
        // Each caption is logged with a trailing '|', so a prompt with an empty caption still
        // shows as "|"; an encryption with no password in use and answers {"pw", "pw"} logs
        // "|Retype Password|". A given answer becomes the session password as a typed one would,
        // and the return value says whether the user answered or cancelled.
        hooks.AskPassword = [&](const std::string& caption, const std::string& named) {
            captions += caption + "|";
            EXPECT_EQ(named, file) << "the prompt names the file";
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
        // Records the direction and output folder as "e <folder>" or "d <folder>", so an empty
        // string shows that no job ran.
        hooks.Code = [&](const std::string& path, const std::string& outDir, bool encrypt) {
            EXPECT_EQ(path, file);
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

        // Run takes a list of macro lines; here it gets one, naming the scratch file.
        const std::string reply = TDdeCommandRunner(session, hooks).Run({replaced(c.macro, "/d/a", file)});
        EXPECT_EQ(reply, replaced(c.reply, "/d/a", file));
        EXPECT_EQ(session.Password(), SecureBuffer(std::string(c.passwordAfter)));
        EXPECT_EQ(captions, c.captions);
        // "/d/" becomes the scratch folder with a trailing slash, so the job is expected to write
        // beside its source.
        EXPECT_EQ(coded, replaced(c.coded, "/d/", dir.path() + "/"));
        // A warned row must warn exactly once, with the reply minus its four-character "ERR "
        // head; "ERR Retype Password!" warns "Retype Password!".
        EXPECT_EQ(warnings, c.warned ? std::vector<std::string>{reply.substr(4)} : std::vector<std::string>{});
        // Encrypting confirms the password, here and for the others; a
        // refusal offers them their keys again.
        EXPECT_EQ(session.PasswordConfirmed(), c.confirmed || (c.published && reply.starts_with("OK")));
        // ASSERT ends the row on a mismatch before published is read below.
        ASSERT_EQ(published.has_value(), c.published);
        if (published) {
            // A success offers the session's own password confirmed; a refusal offers back the
            // keys the others had, unconfirmed.
            if (reply.starts_with("OK")) {
                EXPECT_EQ(published->Password, session.Password());
                EXPECT_TRUE(published->Confirmed);
            } else {
                EXPECT_EQ(published->Password, sharedBefore.Password);
                EXPECT_FALSE(published->Confirmed);
            }
        }
        // Only the hash name is checked here for the algorithms.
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
    // No permission bits, so open fails with EACCES for any user but root.
    fs::permissions(unreadable, fs::perms::none);
    // Root reads the file regardless of its bits, so the permission row is skipped when running as
    // root.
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
        // Both verbs must refuse the same paths, and before any prompt.
        for (const char* verb : {"decrypt", "encrypt"}) {
            SCOPED_TRACE(std::string(c.why) + ", " + verb);
            TViewingSession session;
            int prompts = 0;
            std::vector<std::string> warnings;
            const std::string macro = std::string("[") + verb + "(\"" + c.path + "\")]";
            // Run must throw EFileOpenError; reaching the ADD_FAILURE line means the macro was not
            // refused.
            try {
                TDdeCommandRunner(session, noPromptHooks(prompts, warnings)).Run({macro});
                ADD_FAILURE() << "not refused";
            } catch (const EFileOpenError& e) {
                // The message quotes the path and ends with the system's text for the error.
                EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + c.path + "\". " + c.reason);
            }
            // The refusal comes before any prompt or warning.
            EXPECT_EQ(prompts, 0);
            EXPECT_TRUE(warnings.empty());
        }
    }
}

// "Try again" at a decryption that no file proves the password for: the
// prompt comes again for the file that showed it, and what was typed is not
// kept, here nor for the others. The job's own question said why.
TEST(DdeCommandRunner, ARefutedPasswordIsNotKeptAndThePromptComesAgain)
{
    ScratchFolder dir;
    const std::string file = dir / "diary.cxt";
    writeFile(file, "coded");
    // The reason handed to RefusePassword whenever the session password is not "right".
    const std::string refutation = "diary.cxt does not decrypt to a text: wrong password or algorithm?";
    struct RetryCase {
        Answers answers;
        const char* reply;
        const char* passwordAfter; // here
        const char* offeredAfter;  // to the others
        const char* why;
    };
    const std::vector<RetryCase> cases = {
        {{"typo", std::nullopt},
         "ERR Cancelled.",
         "",
         "proven",
         "cancelled at the second prompt: the proven one stays"},
        {{"typo", "right"}, kOk, "right", "right", "the right password at the second prompt decrypts"},
    };
    for (const RetryCase& c : cases) {
        SCOPED_TRACE(c.why);
        TViewingSession session;
        session.HashManager1().SetAlgorithm("Message Digest 4");
        session.CipherManager1().SetAlgorithm("Blowfish");
        // The others hold "proven", built with a fourth value of true, unlike the shared keys of
        // the table test.
        const TSessionKeys sharedBefore{"h", "c", SecureBuffer(std::string("proven")), true};
        Answers answers = c.answers;
        std::vector<std::string> prompts;
        std::vector<std::string> warnings;
        std::vector<std::string> published;
        TDdeCommandRunner::THooks hooks;
        hooks.Warn = [&](const std::string& message) { warnings.push_back(message); };
        // Records which file each prompt names; an exhausted deque answers as a Cancel.
        hooks.AskPassword = [&](const std::string&, const std::string& named) {
            prompts.push_back(named);
            if (answers.empty())
                return false;
            const std::optional<std::string> answer = answers.front();
            answers.pop_front();
            if (answer) {
                session.SetPassword(*answer);
                // Pushed here so that published interleaves typed answers with what PublishKeys is
                // given, in call order.
                published.push_back(*answer); // as the window offers what was typed
            }
            return answer.has_value();
        };
        hooks.SharedKeys = [&] { return sharedBefore; };
        hooks.PublishKeys = [&](const TSessionKeys& keys) { published.emplace_back(keys.Password.view()); };
        // Only the right password is proven by the file.
        hooks.Code = [&](const std::string& path, const std::string&, bool) {
            TJobReport report;
            // Only the password "right" gets a written file; any other makes the job refuse it for
            // this file.
            if (session.Password() == SecureBuffer(std::string("right")))
                report.Written(path);
            else
                report.RefusePassword(file, refutation);
            return report;
        };

        const std::string reply = TDdeCommandRunner(session, hooks).Run({"[decrypt(\"" + file + "\")]"});
        EXPECT_EQ(reply, c.reply);
        // Exactly two prompts, both naming the file that refused the password.
        EXPECT_EQ(prompts, (std::vector<std::string>{file, file}));
        EXPECT_TRUE(warnings.empty());
        ASSERT_GE(published.size(), 2u);
        // published[0] is the typed "typo"; published[1] must be the shared "proven", offered back
        // after the refusal and before the second prompt.
        EXPECT_EQ(published[1], "proven") << "the others get their password back before the next prompt";
        EXPECT_EQ(published.back(), c.offeredAfter);
        // In the cancelled row the session ends with an empty password: the refuted "typo" is
        // dropped, and "proven" is not taken over from the others.
        EXPECT_EQ(session.Password(), SecureBuffer(std::string(c.passwordAfter)));
    }
}

// A password a decryption proved may encrypt from then on, here and in the
// other instances; one that nothing proved and the user decrypted with
// anyway is not kept, unless it was proven before.
TEST(DdeCommandRunner, WhatADecryptionShowedOfThePasswordDecidesWhetherItIsKept)
{
    ScratchFolder dir;
    const std::string file = dir / "a.cxt";
    writeFile(file, "coded");
    // The plain name drops the four characters of ".cxt" and adds ".txt", as the Code hook does,
    // followed by the doubt text it reports.
    const std::string doubt =
        file.substr(0, file.size() - 4) +
        ".txt: written, but it does not look like a text: damaged, misnamed or of another password?";
    struct KeepCase {
        const char* known; // the password in use before
        bool confirmed;    // ... retyped or proven
        Answers answers;
        bool proven;       // a file of the job proved the password
        const char* after; // the password in use afterwards
        bool confirmedAfter;
        const char* offered; // to the other instances last; "" for nothing offered
        const char* why;
    };
    const std::vector<KeepCase> cases = {
        {"old", false, {}, true, "old", true, "old", "proven by the job: confirmed here and for the others"},
        {"", false, {"typo"}, false, "", false, "shared", "typed and decrypted anyway: withdrawn"},
        {"old", true, {}, false, "old", true, "shared", "proven before: it stays"},
    };
    for (const KeepCase& c : cases) {
        SCOPED_TRACE(c.why);
        TViewingSession session;
        session.HashManager1().SetAlgorithm("Message Digest 4");
        session.CipherManager1().SetAlgorithm("Blowfish");
        session.SetPassword(c.known);
        if (c.confirmed)
            session.ConfirmPassword();
        Answers answers = c.answers;
        std::vector<std::string> warnings;
        std::optional<TSessionKeys> published;
        TDdeCommandRunner::THooks hooks;
        hooks.Warn = [&](const std::string& message) { warnings.push_back(message); };
        // Every prompt takes the next answer and succeeds; captions and named files are not
        // checked here.
        hooks.AskPassword = [&](const std::string&, const std::string&) {
            if (answers.empty())
                return false;
            session.SetPassword(*answers.front());
            answers.pop_front();
            return true;
        };
        hooks.SharedKeys = [] { return TSessionKeys{"h", "c", SecureBuffer(std::string("shared"))}; };
        hooks.PublishKeys = [&](const TSessionKeys& keys) { published = keys; };
        hooks.Code = [&](const std::string& path, const std::string&, bool) {
            TJobReport report;
            const std::string plain = path.substr(0, path.size() - 4) + ".txt";
            // A proven job proves the password before writing; an unproven one leaves it unproven
            // and writes with a doubt.
            if (c.proven) {
                report.ProvePassword();
                report.Written(plain);
            } else {
                report.LeavePasswordUnproven();
                report.WrittenWithDoubt(plain, "written, but it does not look like a text: damaged, misnamed or "
                                               "of another password?");
            }
            return report;
        };

        const std::string reply = TDdeCommandRunner(session, hooks).Run({"[decrypt(\"" + file + "\")]"});
        if (c.proven) {
            EXPECT_EQ(reply, kOk);
            EXPECT_TRUE(warnings.empty());
        } else {
            // A doubtful write still counts as written, so the reply is kOk plus the doubt on its
            // own line; the warning carries the same text with a "decryption: " head in place of
            // "OK".
            EXPECT_EQ(reply, std::string(kOk) + "\n" + doubt);
            EXPECT_EQ(warnings, std::vector<std::string>{"decryption: 1 written, 0 skipped, 0 failed\n" + doubt});
        }
        EXPECT_EQ(session.Password(), SecureBuffer(std::string(c.after)));
        EXPECT_EQ(session.PasswordConfirmed(), c.confirmedAfter);
        // The last password offered, or "" when nothing was; "shared" in the last two rows means
        // the keys the others held were offered back.
        EXPECT_EQ(published ? std::string(published->Password.view()) : std::string(), c.offered);
        if (published) {
            // Confirmed and Proven in the offered keys both follow whether the job proved the
            // password.
            EXPECT_EQ(published->Confirmed, c.proven);
            EXPECT_EQ(published->Proven, c.proven);
        }
        // The session marks the password proven only when this job proved it.
        EXPECT_EQ(session.PasswordProven(), c.proven);
    }
}

// Nothing to decrypt: said before a password is asked for.
TEST(DdeCommandRunner, ANameThatIsNotAnEncryptedOneIsRefusedBeforeAnyPrompt)
{
    ScratchFolder dir;
    const std::string plain = dir / "letter.txt";
    // A plain text file, so opening it succeeds and only the encrypted-file check can refuse it.
    writeFile(plain, "plain words");
    TViewingSession session;
    int prompts = 0;
    std::vector<std::string> warnings;
    const std::string reply =
        TDdeCommandRunner(session, noPromptHooks(prompts, warnings)).Run({"[decrypt(\"" + plain + "\")]"});
    // The reply is "ERR " plus the reason, and the warning is the reason alone; the Code hook of
    // noPromptHooks would fail the test if a job ran.
    EXPECT_EQ(reply, "ERR " + plain + " is not an encrypted file");
    EXPECT_EQ(warnings, std::vector<std::string>{plain + " is not an encrypted file"});
    EXPECT_EQ(prompts, 0);
}

} // namespace
} // namespace morvel::test
