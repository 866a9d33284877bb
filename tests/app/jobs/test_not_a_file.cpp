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

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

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
            // Decryption says first that a name without the mark is none of its.
            ASSERT_EQ(report.SkippedFiles().size(), 1u) << name << encrypt;
            EXPECT_EQ(report.SkippedFiles()[0].Reason,
                      encrypt || name == pipeCoded ? NotAFileReason(name) : std::string(kNotEncrypted));
        }
    }
    EXPECT_EQ(entries(), 2u);
    EXPECT_FALSE(fs::exists("/dev/null_mv"));

    // In a folder tree a pipe is passed over and listed as skipped.
    writeFile(dir / "a.txt", "words");
    TEnDecodeJob job(ciphers);
    EXPECT_TRUE(job.DoEnDecode(dir.path(), dir / "out/", true));
    EXPECT_EQ(job.Report().WrittenFiles().size(), 1u);
    EXPECT_EQ(job.Report().SkippedFiles().size(), 2u);
}

// A folder's entries that are no files are listed as skipped with what they
// are, for either way of coding; the files beside them are coded.
TEST_F(NotAFile, AFolderJobListsItsEntriesThatAreNoFiles)
{
    THashManager hashes;
    TCipherManager ciphers;
    ciphers.SetHashManager(&hashes);
    ciphers.InitKey("secret");
    struct EntryCase {
        const char* name; // for encrypting; the same with ".cxt" for decrypting
        std::function<void(const std::string& at, const std::string& ext)> make;
        const char* what;
    };
    const std::vector<EntryCase> cases = {
        {"fifo", [](const std::string& at, const std::string&) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
         "a named pipe"},
        {"socket",
         [](const std::string& at, const std::string&) {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             ASSERT_LT(at.size(), sizeof address.sun_path);
             at.copy(address.sun_path, at.size());
             ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
             ::close(fd);
         },
         "a socket"},
        {"link", [](const std::string& at, const std::string& ext) { fs::create_symlink("fifo" + ext, at); },
         "a link to a named pipe"},
        {"gone", [](const std::string& at, const std::string&) { fs::create_symlink("nowhere", at); },
         "a link to nothing"},
        {"file link", [](const std::string& at, const std::string& ext) { fs::create_symlink("a" + ext, at); },
         "a link"},
        {"folder link",
         [](const std::string& at, const std::string&) {
             fs::create_directory_symlink(fs::path(at).parent_path().parent_path(), at);
         },
         "a link to a folder"},
    };
    for (const bool encrypt : {true, false}) {
        SCOPED_TRACE(encrypt ? "encrypt" : "decrypt");
        const std::string folder = dir / (encrypt ? "plain" : "coded");
        const std::string ext = encrypt ? ".txt" : ".cxt";
        fs::create_directories(folder);
        writeFile(folder + "/a.txt", "words");
        if (!encrypt)
            ciphers.EncodeFileTo(folder + "/a.txt", folder + "/a.cxt");
        std::vector<std::string> expected;
        for (const EntryCase& c : cases) {
            c.make(folder + "/" + c.name + ext, ext);
            expected.push_back(folder + "/" + c.name + ext + " | is " + c.what + ", not a file");
        }
        TEnDecodeJob job(ciphers);
        ASSERT_TRUE(job.DoEnDecode(folder + "/", dir / "out/", encrypt));
        std::vector<std::string> skipped;
        for (const TJobReport::TEntry& entry : job.Report().SkippedFiles())
            skipped.push_back(entry.Name + " | " + entry.Reason);
        std::sort(skipped.begin(), skipped.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(skipped, expected);
        EXPECT_EQ(job.Report().WrittenFiles(), std::vector<std::string>{dir / (encrypt ? "out/a.cxt" : "out/a.txt")});
        fs::remove_all(dir / "out");
    }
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
            const TTransferResult result = TransferFile(name, dir / "out/x", mode, std::nullopt);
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
