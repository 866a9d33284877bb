#include "app/jobs/endecode_job.h"
#include "crypto/managers.h"
#include "tests/common/file_modes.h"
#include "tests/components/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

using namespace morvel;
using morvel::test::ModesObeyed;
using morvel::test::readable;
using morvel::test::ScratchFolder;
namespace fs = std::filesystem;

namespace {

std::string readAll(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const std::string& name, const std::string& content)
{
    fs::create_directories(fs::path(name).parent_path());
    std::ofstream(name, std::ios::binary) << content;
}

std::vector<std::string> filesUnder(const std::string& root)
{
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file())
            names.push_back(fs::relative(e.path(), root).string());
    std::sort(names.begin(), names.end());
    return names;
}

struct JobFixture : ::testing::Test {
    ScratchFolder dir;
    THashManager hashes;
    TCipherManager ciphers;
    void SetUp() override
    {
        ciphers.SetHashManager(&hashes);
        ciphers.InitKey("secret");
    }
};

} // namespace

TEST_F(JobFixture, FolderTreeEncryptsAndDecryptsBack)
{
    const std::string src = dir / "data/photos";
    const std::string picture = "\xFF\xD8\xFF\xE0" + std::string(8996, 'a');
    writeAll(src + "/a.jpg", picture);
    writeAll(src + "/2001/b.txt", "hello");
    writeAll(src + "/2001/deep/notes.doc", "");
    writeAll(src + "/.hidden", "h");
    writeAll(src + "/2001/Makefile", "all:\n");

    TEnDecodeJob encrypt(ciphers);
    std::vector<std::string> captions;
    encrypt.OnCaption = [&](const std::string& c) { captions.push_back(c); };
    ASSERT_TRUE(encrypt.DoEnDecode(src, dir / "out/", true));
    EXPECT_EQ(captions.front(), "Morvel V 0.07a (Freeware) - building filelist ...");
    EXPECT_EQ(filesUnder(dir / "out"),
              (std::vector<std::string>{"photos/.hidden_mv", "photos/2001/Makefile_mv", "photos/2001/b.cxt",
                                        "photos/2001/deep/notes.doc_mv", "photos/a.cpg"}));
    EXPECT_EQ(fs::file_size(dir / "out/photos/a.cpg"), 9000u);
    EXPECT_NE(readAll(dir / "out/photos/a.cpg"), picture);

    writeAll(dir / "out/photos/plain.txt", "not encrypted, skipped");
    TEnDecodeJob decrypt(ciphers);
    ASSERT_TRUE(decrypt.DoEnDecode(dir / "out/photos/", dir / "back/", false));
    EXPECT_EQ(filesUnder(dir / "back"),
              (std::vector<std::string>{".hidden", "2001/Makefile", "2001/b.txt", "2001/deep/notes.doc", "a.jpg"}));
    EXPECT_EQ(readAll(dir / "back/2001/Makefile"), "all:\n") << "a name without a dot comes back too";
    EXPECT_EQ(readAll(dir / "back/a.jpg"), picture);
    EXPECT_EQ(readAll(dir / "back/2001/b.txt"), "hello");
    EXPECT_EQ(readAll(src + "/a.jpg"), picture) << "sources stay untouched";
}

TEST_F(JobFixture, ExistingTargetIsReplacedOnlyWhenTheUserSaysSo)
{
    writeAll(dir / "x.txt", "plain");
    writeAll(dir / "x.cxt", "keep me");

    TEnDecodeJob unattended(ciphers);
    ASSERT_TRUE(unattended.DoEnDecode(dir / "x.txt", dir.path() + "/", true));
    EXPECT_EQ(readAll(dir / "x.cxt"), "keep me");
    ASSERT_EQ(unattended.Report().SkippedFiles().size(), 1u);
    EXPECT_EQ(unattended.Report().SkippedFiles()[0].Name, dir / "x.cxt");

    TEnDecodeJob cancelled(ciphers);
    cancelled.OnReplace = [](const std::string&) { return TReplaceAnswer::Cancel; };
    EXPECT_FALSE(cancelled.DoEnDecode(dir / "x.txt", dir.path() + "/", true));
    EXPECT_EQ(readAll(dir / "x.cxt"), "keep me");

    TEnDecodeJob replacing(ciphers);
    std::string asked;
    replacing.OnReplace = [&](const std::string& target) {
        asked = target;
        return TReplaceAnswer::Replace;
    };
    ASSERT_TRUE(replacing.DoEnDecode(dir / "x.txt", dir.path() + "/", true));
    EXPECT_EQ(asked, dir / "x.cxt");
    EXPECT_EQ(fs::file_size(dir / "x.cxt"), 5u);
}

TEST_F(JobFixture, SingleFileDecryptSkipsUnmarkedNames)
{
    writeAll(dir / "x.dat", "abc");
    TEnDecodeJob job(ciphers);
    ASSERT_TRUE(job.DoEnDecode(dir / "x.dat", dir.path() + "/", false));
    EXPECT_TRUE(job.Report().WrittenFiles().empty());
    EXPECT_EQ(filesUnder(dir.path()), std::vector<std::string>{"x.dat"});
}

TEST_F(JobFixture, NamesKeepTheirCaseThroughARoundTrip)
{
    const std::string src = dir / "p";
    writeAll(src + "/IMG_2041.JPG", "\xFF\xD8\xFF\xE0 a picture");
    writeAll(src + "/img_2042.jpg", "\xFF\xD8\xFF\xE0 another");
    writeAll(src + "/Index.Html", "<p>links to IMG_2041.JPG</p>");
    writeAll(src + "/Photo.JPEG", "\xFF\xD8\xFF\xE0 outside the table");

    TEnDecodeJob encrypt(ciphers);
    ASSERT_TRUE(encrypt.DoEnDecode(src, dir / "enc/", true));
    EXPECT_EQ(filesUnder(dir / "enc"),
              (std::vector<std::string>{"p/IMG_2041.CPG", "p/Index.CHtml", "p/Photo.JPEG_mv", "p/img_2042.cpg"}));
    TEnDecodeJob decrypt(ciphers);
    ASSERT_TRUE(decrypt.DoEnDecode(dir / "enc/p", dir / "back/", false));
    EXPECT_EQ(filesUnder(dir / "back"),
              (std::vector<std::string>{"p/IMG_2041.JPG", "p/Index.Html", "p/Photo.JPEG", "p/img_2042.jpg"}));
    EXPECT_EQ(readAll(dir / "back/p/IMG_2041.JPG"), readAll(src + "/IMG_2041.JPG"));
    EXPECT_TRUE(decrypt.Report().Ok());
}

TEST_F(JobFixture, AWrongPasswordWritesNothingAndNamesTheFileThatShowedIt)
{
    const std::string src = dir / "p";
    const std::string text = "Dear diary,\n" + std::string(600, 'x') + "\n";
    writeAll(src + "/diary.txt", text);
    writeAll(src + "/pic.jpg", "\xFF\xD8\xFF\xE0" + std::string(700, 'j'));
    writeAll(src + "/doc.pdf", "%PDF-1.4\n" + std::string(500, 'p'));
    writeAll(src + "/notes.doc", std::string(300, 'n'));
    TEnDecodeJob encrypt(ciphers);
    ASSERT_TRUE(encrypt.DoEnDecode(src, dir / "enc/", true));
    const std::string stored = readAll(dir / "enc/p/diary.cxt");

    TEnDecodeJob right(ciphers);
    ASSERT_TRUE(right.DoEnDecode(dir / "enc/p", dir / "right/", false));
    EXPECT_TRUE(right.Report().Ok());
    EXPECT_EQ(readAll(dir / "right/p/diary.txt"), text);

    // Into a folder holding the originals, every one agreed to be replaced,
    // and into an empty one: nothing is written either way.
    ciphers.InitKey("Secret");
    writeAll(dir / "wrong/p/diary.txt", "the original");
    for (const std::string& out : {dir / "wrong/", dir / "empty/"}) {
        SCOPED_TRACE(out);
        TEnDecodeJob wrong(ciphers);
        wrong.OnReplace = [](const std::string&) { return TReplaceAnswer::ReplaceAll; };
        ASSERT_TRUE(wrong.DoEnDecode(dir / "enc/p", out, false));
        const TJobReport& report = wrong.Report();
        ASSERT_TRUE(report.PasswordRefused());
        EXPECT_EQ(report.PasswordRefusal().Name, dir / "enc/p/diary.cxt");
        EXPECT_EQ(report.PasswordRefusal().Reason,
                  "diary.cxt does not decrypt to a text: wrong password or algorithm?");
        EXPECT_TRUE(report.WrittenFiles().empty());
        EXPECT_FALSE(report.Ok());
    }
    EXPECT_EQ(filesUnder(dir / "wrong"), std::vector<std::string>{"p/diary.txt"});
    EXPECT_EQ(readAll(dir / "wrong/p/diary.txt"), "the original");
    EXPECT_FALSE(fs::exists(dir / "empty"));
    EXPECT_EQ(readAll(dir / "enc/p/diary.cxt"), stored);

    // Where no file can tell, the job goes on as it always did.
    TEnDecodeJob untold(ciphers);
    fs::create_directories(dir / "untold");
    ASSERT_TRUE(untold.DoEnDecode(dir / "enc/p/notes.doc_mv", dir / "untold/", false));
    EXPECT_FALSE(untold.Report().PasswordRefused());
    EXPECT_EQ(untold.Report().WrittenFiles(), std::vector<std::string>{dir / "untold/notes.doc"});
}

// The password is proven by one file; another that does not decrypt to its
// kind (coded under another password) takes no name.
TEST_F(JobFixture, AnOutputThatFailsItsCheckReplacesNothing)
{
    const std::string src = dir / "p";
    writeAll(src + "/diary.txt", "Dear diary,\n" + std::string(600, 'x') + "\n");
    writeAll(src + "/pic.jpg", "\xFF\xD8\xFF\xE0" + std::string(700, 'j'));
    fs::create_directories(dir / "enc");
    TEnDecodeJob encrypt(ciphers);
    ASSERT_TRUE(encrypt.DoEnDecode(src + "/diary.txt", dir / "enc/", true));
    ciphers.InitKey("other");
    TEnDecodeJob other(ciphers);
    ASSERT_TRUE(other.DoEnDecode(src + "/pic.jpg", dir / "enc/", true));
    ciphers.InitKey("secret");

    writeAll(dir / "out/pic.jpg", "the user's picture");
    for (const std::string& out : {dir / "out/", dir / "fresh/"}) {
        SCOPED_TRACE(out);
        TEnDecodeJob job(ciphers);
        job.OnReplace = [](const std::string&) { return TReplaceAnswer::ReplaceAll; };
        ASSERT_TRUE(job.DoEnDecode(dir / "enc/", out, false));
        EXPECT_FALSE(job.Report().PasswordRefused()) << job.Report().Details(false, 5);
        EXPECT_EQ(job.Report().WrittenFiles(), std::vector<std::string>{out + "diary.txt"});
        ASSERT_EQ(job.Report().FailedFiles().size(), 1u) << job.Report().Details(false, 5);
        EXPECT_EQ(job.Report().FailedFiles()[0].Name, out + "pic.jpg");
        EXPECT_EQ(job.Report().FailedFiles()[0].Reason,
                  "pic.cpg does not decrypt to a picture: wrong password or algorithm?");
    }
    EXPECT_EQ(readAll(dir / "out/pic.jpg"), "the user's picture");
    EXPECT_EQ(filesUnder(dir / "fresh"), std::vector<std::string>{"diary.txt"});
}

TEST_F(JobFixture, AFailureInTheMiddleLeavesThatFileWithoutOutputAndTheJobGoesOn)
{
    const std::string src = dir / "p";
    writeAll(src + "/a.txt", "first");
    writeAll(src + "/sub/b.txt", "second");
    writeAll(src + "/sub/c.txt", "third");
    // A file where the mirrored subfolder must go makes the second file fail.
    writeAll(dir / "out/p/sub", "in the way");

    writeAll(src + "/z.txt", "after");

    TEnDecodeJob job(ciphers);
    EXPECT_TRUE(job.DoEnDecode(src, dir / "out/", true));
    EXPECT_EQ(filesUnder(dir / "out"), (std::vector<std::string>{"p/a.cxt", "p/sub", "p/z.cxt"}));
    EXPECT_EQ(fs::file_size(dir / "out/p/a.cxt"), 5u);
    const TJobReport& report = job.Report();
    EXPECT_EQ(report.Counts(), "2 written, 0 skipped, 2 failed");
    ASSERT_EQ(report.FailedFiles().size(), 2u);
    EXPECT_EQ(report.FailedFiles()[0].Name, src + "/sub/b.txt");
    EXPECT_EQ(report.FailedFiles()[0].Reason, "cannot create the folder " + dir / "out/p/sub/: File exists");
    EXPECT_FALSE(report.Ok());
}

TEST_F(JobFixture, TheProgressCaptionNamesTheOutputTheFileGoesTo)
{
    writeAll(dir / "data/photos/2001/b.txt", "hello");
    TEnDecodeJob job(ciphers);
    std::vector<std::string> captions;
    job.OnCaption = [&](const std::string& c) { captions.push_back(c); };
    ASSERT_TRUE(job.DoEnDecode(dir / "data/photos", dir / "out/", true));
    EXPECT_EQ(captions.back(), "Morvel V 0.07a (Freeware) - " + dir / "out/photos/2001/b.cxt");
}

TEST_F(JobFixture, CancelAtAnyQuestionWritesNothing)
{
    const std::string src = dir / "p";
    writeAll(src + "/a.txt", "first");
    writeAll(src + "/b.txt", "second");
    writeAll(src + "/sub/c.txt", "third");
    writeAll(dir / "out/p/sub/c.cxt", "the user's own");
    TEnDecodeJob job(ciphers);
    job.OnReplace = [](const std::string&) { return TReplaceAnswer::Cancel; };
    EXPECT_FALSE(job.DoEnDecode(src, dir / "out/", true));
    EXPECT_EQ(filesUnder(dir / "out"), std::vector<std::string>{"p/sub/c.cxt"});
    EXPECT_TRUE(job.Report().Cancelled());
    EXPECT_EQ(job.Report().Counts(), "0 written, 0 skipped, 0 failed");
}

// An output never replaces another output of the same job: the second is
// skipped with the reason, and nothing is asked.
TEST_F(JobFixture, TwoFilesOfOneTargetWriteTheFirstAndSkipTheSecond)
{
    writeAll(dir / "p/a.txt", "one");
    ciphers.EncodeFileTo(dir / "p/a.txt", dir / "p/a.cxt");
    writeAll(dir / "p/a.doc", "two");
    ciphers.EncodeFileTo(dir / "p/a.doc", dir / "p/a.txt_mv");
    fs::remove(dir / "p/a.txt");
    fs::remove(dir / "p/a.doc");
    TEnDecodeJob job(ciphers);
    std::vector<std::string> asked;
    job.OnReplace = [&](const std::string& target) {
        asked.push_back(target);
        return TReplaceAnswer::ReplaceAll;
    };
    ASSERT_TRUE(job.DoEnDecode(dir / "p", dir / "out/", false));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(job.Report().Counts(), "1 written, 1 skipped, 0 failed");
    ASSERT_EQ(job.Report().SkippedFiles().size(), 1u);
    EXPECT_EQ(job.Report().SkippedFiles()[0].Name, dir / "p/a.txt_mv");
    EXPECT_EQ(job.Report().SkippedFiles()[0].Reason, "a.txt was already written from a.cxt");
    EXPECT_EQ(readAll(dir / "out/p/a.txt"), "one");
}

TEST_F(JobFixture, AFolderJobGoesOnPastWhatItCannotReadAndListsIt)
{
    const std::string src = dir / "p";
    writeAll(src + "/a.txt", "first");
    writeAll(src + "/locked.txt", "nobody reads this");
    writeAll(src + "/sub/c.txt", "behind a locked folder");
    writeAll(src + "/z/d.txt", "after both");
    fs::permissions(src + "/locked.txt", fs::perms::none);
    fs::permissions(src + "/sub", fs::perms::none);
    {
        ModesObeyed asAnyUser;
        if (readable(src + "/locked.txt"))
            GTEST_SKIP() << "file modes cannot be enforced here";
        TEnDecodeJob job(ciphers);
        EXPECT_TRUE(job.DoEnDecode(src, dir / "out/", true));
        const TJobReport& report = job.Report();
        EXPECT_EQ(report.WrittenFiles(), (std::vector<std::string>{dir / "out/p/a.cxt", dir / "out/p/z/d.cxt"}));
        ASSERT_EQ(report.SkippedFiles().size(), 2u);
        EXPECT_EQ(report.SkippedFiles()[0].Name, src + "/sub");
        EXPECT_EQ(report.SkippedFiles()[0].Reason, "Permission denied");
        EXPECT_EQ(report.SkippedFiles()[1].Name, src + "/locked.txt");
        EXPECT_EQ(report.SkippedFiles()[1].Reason, "Permission denied");
        EXPECT_FALSE(report.Ok());
        EXPECT_TRUE(report.Unexpected());
    }
    fs::permissions(src + "/sub", fs::perms::owner_all);
}

TEST_F(JobFixture, ASourceThatChangesSizeWhileCodedFailsAndKeepsNoOutput)
{
    struct Case {
        const char* why;
        std::function<void(const std::string&)> change;
    };
    const Case cases[] = {
        {"shrinks", [](const std::string& name) { fs::resize_file(name, 1000); }},
        {"grows", [](const std::string& name) { std::ofstream(name, std::ios::binary | std::ios::app) << "more"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        fs::remove_all(dir / "p");
        writeAll(dir / "p/big.txt", std::string(300000, 'b'));
        writeAll(dir / "p/big.cxt", "the user's own");
        writeAll(dir / "p/small.txt", "fine");
        bool changed = false;
        // Changes the source once its coding has begun.
        ciphers.OnProgress = [&](TCryptObject*, int64_t, int64_t maximal) {
            if (!changed && maximal == 300000) {
                changed = true;
                c.change(dir / "p/big.txt");
            }
        };
        TEnDecodeJob job(ciphers);
        job.OnReplace = [](const std::string&) { return TReplaceAnswer::Replace; };
        EXPECT_TRUE(
            job.DoEnDecode(std::vector<std::string>{dir / "p/big.txt", dir / "p/small.txt"}, dir.path() + "/p/", true));
        ciphers.OnProgress = {};
        EXPECT_TRUE(changed);
        const TJobReport& report = job.Report();
        EXPECT_EQ(report.Counts(), "1 written, 0 skipped, 1 failed");
        ASSERT_EQ(report.FailedFiles().size(), 1u);
        EXPECT_EQ(report.FailedFiles()[0].Name, dir / "p/big.txt");
        EXPECT_EQ(report.FailedFiles()[0].Reason,
                  "The file \"" + dir / "p/big.txt" +
                      "\" changed its size while it was being coded; no output is kept.");
        EXPECT_EQ(readAll(dir / "p/big.cxt"), "the user's own") << "the replaced file stays";
        EXPECT_EQ(filesUnder(dir / "p"), (std::vector<std::string>{"big.cxt", "big.txt", "small.cxt", "small.txt"}));
    }
}
