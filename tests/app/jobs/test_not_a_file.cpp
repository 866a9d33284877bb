// Names of things that are no files (a named pipe, a device, a folder where a
// file is meant) at every entry that reads a file: refused with the reason
// before anything opens them, nothing created. Opening the pipe would block
// the test for good, so a hang here is the fault itself.

#include "app/instances/dde_command_runner.h"
#include "app/jobs/endecode_job.h"
#include "app/core/file_navigator.h"
#include "app/jobs/file_transfer.h"
#include "app/core/viewing_session.h"
#include "components/base/file_utils.h"
#include "components/base/util_errors.h"
#include "crypto/managers.h"
#include "tests/components/scratch_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace morvel::test {
namespace {

namespace fs = std::filesystem;

class NotAFile : public ::testing::Test {
protected:
    ScratchFolder dir;
    std::string pipe;
    std::string pipeCoded; // a pipe under an encrypted name

    void SetUp() override
    {
        pipe = dir / "pipe.txt";
        pipeCoded = dir / "pipe.cxt";
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        ASSERT_EQ(::mkfifo(pipeCoded.c_str(), 0600), 0);
    }

    std::vector<std::string> refused() const { return {pipe, pipeCoded, "/dev/null"}; }

    std::size_t entries() const { return std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()); }
};

TEST_F(NotAFile, AJobCodesNothing)
{
    THashManager hashes;
    TCipherManager ciphers;
    ciphers.SetHashManager(&hashes);
    ciphers.InitKey("secret");
    for (const std::string& name : refused()) {
        for (const bool encrypt : {true, false}) {
            TEnDecodeJob job(ciphers);
            EXPECT_TRUE(job.DoEnDecode(name, dir.path() + "/", encrypt)) << name;
            const TJobReport& report = job.Report();
            EXPECT_TRUE(report.WrittenFiles().empty());
            // Decryption passes over a name without the mark, as always.
            if (encrypt || name == pipeCoded) {
                ASSERT_EQ(report.SkippedFiles().size(), 1u) << name << encrypt;
                EXPECT_EQ(report.SkippedFiles()[0].Reason, NotAFileReason(name));
            } else {
                EXPECT_TRUE(report.Ok()) << name;
            }
        }
    }
    EXPECT_EQ(entries(), 2u);
    EXPECT_FALSE(fs::exists("/dev/null_mv"));

    // In a folder tree a pipe is passed over, as before.
    writeFile(dir / "a.txt", "words");
    TEnDecodeJob job(ciphers);
    EXPECT_TRUE(job.DoEnDecode(dir.path(), dir / "out/", true));
    EXPECT_EQ(job.Report().WrittenFiles().size(), 1u);
}

TEST_F(NotAFile, ViewingReadsNothing)
{
    TViewingSession session;
    session.HashManager1().SetAlgorithm("Message Digest 4");
    session.CipherManager1().SetAlgorithm("Blowfish");
    session.SetPassword("secret");
    for (const std::string& name : refused()) {
        EXPECT_THROW(TViewingSession::ReadPlain(name), EFOpenError) << name;
        EXPECT_THROW(session.Decrypt(name, "secret"), EFOpenError) << name;
        EXPECT_THROW(session.ViewBytes(name, {}), EFOpenError) << name;
    }
    EXPECT_THROW(TViewingSession::ReadPlain(dir.path()), EFOpenError) << "a folder";
}

TEST_F(NotAFile, TheListsNeitherHoldNorCopyIt)
{
    writeFile(dir / "a.txt", "words");
    TFileNavigator navigator;
    navigator.Fill(dir / "a.txt");
    EXPECT_EQ(navigator.Files(), std::vector<std::string>{dir / "a.txt"});

    fs::create_directories(dir / "out");
    for (const std::string& name : refused()) {
        for (const TTransferMode mode : {TTransferMode::Copy, TTransferMode::Move}) {
            const TTransferResult result = TransferFile(name, dir / "out/x", mode, false);
            EXPECT_FALSE(result.ok) << name;
            EXPECT_NE(result.message.find("not a file"), std::string::npos) << result.message;
        }
    }
    EXPECT_TRUE(fs::is_empty(dir / "out"));
    EXPECT_TRUE(fs::exists(pipe));
}

TEST_F(NotAFile, ADdeMacroIsRefusedBeforeAnyPrompt)
{
    TViewingSession session; // no password: a macro naming a file would ask
    TDdeCommandRunner::THooks hooks;
    int prompts = 0;
    bool coded = false;
    hooks.Warn = [](const std::string&) {};
    hooks.AskPassword = [&prompts](const std::string&, const std::string&) {
        ++prompts;
        return false;
    };
    hooks.SharedKeys = [] { return TSessionKeys{}; };
    hooks.PublishKeys = [](const TSessionKeys&) {};
    hooks.Code = [&coded](const std::string&, const std::string&, bool) {
        coded = true;
        return TJobReport();
    };
    for (const std::string& name : refused()) {
        for (const char* verb : {"encrypt", "decrypt"}) {
            const std::string macro = std::string("[") + verb + "(\"" + name + "\")]";
            EXPECT_THROW(TDdeCommandRunner(session, hooks).Run({macro}), EFOpenError) << macro;
        }
    }
    EXPECT_EQ(prompts, 0);
    EXPECT_FALSE(coded);
}

} // namespace
} // namespace morvel::test
