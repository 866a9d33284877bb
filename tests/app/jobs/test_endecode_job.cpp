/*
 * Tests TEnDecodeJob, which encrypts (true) or decrypts (false) a file, a list of files or a
 * folder tree into an output folder through a TCipherManager, and records each written, skipped,
 * failed or doubted file in a TJobReport. Each test writes sources into a scratch folder, runs
 * DoEnDecode, and checks the names and bytes on disk as well as the report. The callbacks
 * OnReplace, OnUnproven, OnRetype and OnCaption stand in for the user. Without OnReplace an
 * existing target is kept and listed as skipped. Tests call InitKey on the shared cipher manager
 * to switch between the right password and typos.
 */
#include "app/jobs/endecode_job.h"
#include "crypto/managers.h"
#include "tests/common/file_modes.h"
#include "tests/components/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>

using namespace morvel;
using morvel::test::ModesObeyed;
using morvel::test::readable;
using morvel::test::ScratchFolder;
namespace fs = std::filesystem;

namespace {

// Whole file as raw bytes. A file that cannot be opened yields an empty string, because the failed
// stream simply ends the copy.
std::string readAll(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates the parent folders first. Writes in binary so bytes such as \r and \0 stay as they are.
void writeAll(const std::string& name, const std::string& content)
{
    fs::create_directories(fs::path(name).parent_path());
    std::ofstream(name, std::ios::binary) << content;
}

// Relative names of regular files only, sorted so results do not depend on directory order.
// Folders are left out, so an empty output folder does not show up, while a regular file named
// like a folder (p/sub) does. A missing root makes the iterator throw filesystem_error.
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
    // Gives the cipher manager its hash manager first, then sets the key from the password
    // "secret"; every job in a test shares this manager and its key.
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
    // Starts with the four JPEG start bytes and is 9000 bytes in all (4 + 8996).
    const std::string picture = "\xFF\xD8\xFF\xE0" + std::string(8996, 'a');
    writeAll(src + "/a.jpg", picture);
    writeAll(src + "/2001/b.txt", "hello");
    writeAll(src + "/2001/deep/notes.doc", "");
    writeAll(src + "/.hidden", "h");
    writeAll(src + "/2001/Makefile", "all:\n");

    TEnDecodeJob encrypt(ciphers);
    std::vector<std::string> captions;
    encrypt.OnCaption = [&](const std::string& c) { captions.push_back(c); };
    // The source is named without a trailing slash, so the output mirrors the folder itself, as
    // out/photos.
    ASSERT_TRUE(encrypt.DoEnDecode(src, dir / "out/", true));
    EXPECT_EQ(captions.front(), "Morvel V 0.07a (Freeware) - building filelist ...");
    // Known kinds get a marked extension (.jpg to .cpg, .txt to .cxt). Everything else keeps its
    // name with _mv appended, including dot files, names without a dot, and .doc.
    EXPECT_EQ(filesUnder(dir / "out"),
              (std::vector<std::string>{"photos/.hidden_mv", "photos/2001/Makefile_mv", "photos/2001/b.cxt",
                                        "photos/2001/deep/notes.doc_mv", "photos/a.cpg"}));
    // The encrypted file keeps the exact length of the source.
    EXPECT_EQ(fs::file_size(dir / "out/photos/a.cpg"), 9000u);
    EXPECT_NE(readAll(dir / "out/photos/a.cpg"), picture);

    // A plain file among the encrypted ones has no marked name, so decryption passes it by without
    // listing it.
    writeAll(dir / "out/photos/plain.txt", "not encrypted, skipped");
    TEnDecodeJob decrypt(ciphers);
    // This source ends in a slash, so only its contents go to back/, without a photos folder.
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
    // Without OnReplace, the existing x.cxt is kept and reported as skipped under the target's
    // name.
    ASSERT_TRUE(unattended.DoEnDecode(dir / "x.txt", dir.path() + "/", true));
    EXPECT_EQ(readAll(dir / "x.cxt"), "keep me");
    ASSERT_EQ(unattended.Report().SkippedFiles().size(), 1u);
    EXPECT_EQ(unattended.Report().SkippedFiles()[0].Name, dir / "x.cxt");

    TEnDecodeJob cancelled(ciphers);
    cancelled.OnReplace = [](const std::string&) { return TReplaceAnswer::Cancel; };
    // Cancel makes DoEnDecode return false and leaves the target alone.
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
    // Five bytes is the length of "plain", so the target was really replaced.
    EXPECT_EQ(fs::file_size(dir / "x.cxt"), 5u);
}

TEST_F(JobFixture, SingleFileDecryptSkipsUnmarkedNames)
{
    writeAll(dir / "x.dat", "abc");
    TEnDecodeJob job(ciphers);
    // x.dat has no marked name, so decrypting it writes nothing, yet the job still succeeds.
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
    // The case of the source extension carries over: .JPG gives .CPG, and .Html gives .CHtml.
    // .JPEG is not a known kind, so it gets _mv.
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
    // A text with a clear start and some length, so its decrypted form can be judged as text.
    const std::string text = "Dear diary,\n" + std::string(600, 'x') + "\n";
    writeAll(src + "/diary.txt", text);
    writeAll(src + "/pic.jpg", "\xFF\xD8\xFF\xE0" + std::string(700, 'j'));
    writeAll(src + "/doc.pdf", "%PDF-1.4\n" + std::string(500, 'p'));
    writeAll(src + "/notes.doc", std::string(300, 'n'));
    TEnDecodeJob encrypt(ciphers);
    ASSERT_TRUE(encrypt.DoEnDecode(src, dir / "enc/", true));
    // Kept to show at the end that the encrypted source was never changed.
    const std::string stored = readAll(dir / "enc/p/diary.cxt");

    TEnDecodeJob right(ciphers);
    ASSERT_TRUE(right.DoEnDecode(dir / "enc/p", dir / "right/", false));
    EXPECT_TRUE(right.Report().Ok());
    EXPECT_EQ(readAll(dir / "right/p/diary.txt"), text);

    // Into a folder holding the originals, every one agreed to be replaced,
    // and into an empty one: nothing is written either way.
    ciphers.InitKey("Secret");
    writeAll(dir / "wrong/p/diary.txt", "the original");
    // Two targets: wrong/ already holds an original that the user agreed to replace, and empty/
    // does not exist yet.
    for (const std::string& out : {dir / "wrong/", dir / "empty/"}) {
        SCOPED_TRACE(out);
        TEnDecodeJob wrong(ciphers);
        wrong.OnReplace = [](const std::string&) { return TReplaceAnswer::ReplaceAll; };
        ASSERT_TRUE(wrong.DoEnDecode(dir / "enc/p", out, false));
        const TJobReport& report = wrong.Report();
        ASSERT_TRUE(report.PasswordRefused());
        // Of the four files, the report names diary.cxt as the one that showed the password is
        // wrong.
        EXPECT_EQ(report.PasswordRefusal().Name, dir / "enc/p/diary.cxt");
        EXPECT_EQ(report.PasswordRefusal().Reason,
                  "diary.cxt does not decrypt to a text: wrong password or algorithm?");
        EXPECT_TRUE(report.WrittenFiles().empty());
        EXPECT_FALSE(report.Ok());
    }
    EXPECT_EQ(filesUnder(dir / "wrong"), std::vector<std::string>{"p/diary.txt"});
    EXPECT_EQ(readAll(dir / "wrong/p/diary.txt"), "the original");
    // Not even the output folder is created.
    EXPECT_FALSE(fs::exists(dir / "empty"));
    EXPECT_EQ(readAll(dir / "enc/p/diary.cxt"), stored);

    // Where no file can tell, the job goes on as it always did.
    TEnDecodeJob untold(ciphers);
    fs::create_directories(dir / "untold");
    // Only a file of unknown kind is decrypted, with the wrong key. Nothing can refute the
    // password, so the file is written.
    ASSERT_TRUE(untold.DoEnDecode(dir / "enc/p/notes.doc_mv", dir / "untold/", false));
    EXPECT_FALSE(untold.Report().PasswordRefused());
    EXPECT_EQ(untold.Report().WrittenFiles(), std::vector<std::string>{dir / "untold/notes.doc"});
}

// The password is proven by one file; another that does not decrypt to its
// kind (misnamed, damaged or coded under another password) is given back
// where its name is free, in doubt, and replaces nothing.
TEST_F(JobFixture, AnOutputThatFailsItsCheckTakesOnlyAFreeName)
{
    const std::string src = dir / "p";
    writeAll(src + "/diary.txt", "Dear diary,\n" + std::string(600, 'x') + "\n");
    // WebP data stored under a .jpg name; the check is expected to reject it as a picture.
    writeAll(src + "/pic.jpg", "RIFF\x24\x10\0\0WEBPVP8 " + std::string(700, 'w'));
    // HTML stored under a .pdf name; the check is expected to reject it as a PDF.
    writeAll(src + "/doc.pdf", "<html>a saved error page</html>");
    fs::create_directories(dir / "enc");
    TEnDecodeJob encrypt(ciphers);
    ASSERT_TRUE(encrypt.DoEnDecode(src, dir / "enc/", true));

    writeAll(dir / "out/p/pic.jpg", "the user's picture");
    writeAll(dir / "out/p/doc.pdf", "the user's document");
    const std::string doubt = ": damaged, misnamed or of another password?";
    for (const std::string& out : {dir / "out/", dir / "fresh/"}) {
        SCOPED_TRACE(out);
        // out/ already holds the user's pic.jpg and doc.pdf, and fresh/ holds nothing.
        const bool beside = out == dir / "out/";
        TEnDecodeJob job(ciphers);
        job.OnReplace = [](const std::string&) { return TReplaceAnswer::ReplaceAll; };
        ASSERT_TRUE(job.DoEnDecode(dir / "enc/p", out, false));
        const TJobReport& report = job.Report();
        // The diary text proves the password, so the two files that fail their check count as
        // doubted, not as a refused password.
        EXPECT_TRUE(report.PasswordProven());
        EXPECT_TRUE(report.FailedFiles().empty()) << report.Details(false, 5);
        EXPECT_TRUE(report.Unexpected());
        if (beside) {
            // Beside existing files, only the output that passed its check is written. Both
            // doubted outputs keep the user's files, despite ReplaceAll.
            EXPECT_EQ(report.WrittenFiles(), std::vector<std::string>{out + "p/diary.txt"});
            ASSERT_EQ(report.SkippedFiles().size(), 2u) << report.Details(false, 5);
            for (const TJobReport::TEntry& kept : report.SkippedFiles())
                EXPECT_EQ(kept.Reason, "exists and was kept: the decrypted file does not look like a " +
                                           std::string(kept.Name.ends_with(".pdf") ? "PDF" : "picture") + doubt);
        } else {
            EXPECT_EQ(report.Counts(), "3 written, 0 skipped, 0 failed");
            ASSERT_EQ(report.DoubtedFiles().size(), 2u);
            // Everything was written, yet Ok() is false because two outputs are in doubt.
            EXPECT_TRUE(report.AllWritten());
            EXPECT_FALSE(report.Ok());
            // The doubted outputs match their sources byte for byte: the decryption itself was
            // right.
            for (const char* name : {"pic.jpg", "doc.pdf"})
                EXPECT_EQ(readAll(out + "p/" + name), readAll(src + "/" + name)) << name;
        }
    }
    EXPECT_EQ(readAll(dir / "out/p/pic.jpg"), "the user's picture");
    EXPECT_EQ(readAll(dir / "out/p/doc.pdf"), "the user's document");
}

// When no file shows the password right, the answer decides: another try
// writes nothing, Cancel writes nothing, and "Decrypt anyway" writes to free
// names only, whatever the replace questions were answered.
TEST_F(JobFixture, NoFileProvesThePasswordTheAnswerDecides)
{
    const std::string src = dir / "p";
    writeAll(src + "/holiday.jpg", "RIFF\x24\x10\0\0WEBPVP8 " + std::string(3000, 'w'));
    // In a subfolder: listed after the start folder's files.
    writeAll(src + "/sub/taken.jpg", "\xFF\xD8\xFF\xE0" + std::string(700, 'j'));
    TEnDecodeJob encrypt(ciphers);
    ASSERT_TRUE(encrypt.DoEnDecode(src, dir / "enc/", true));
    const std::string refusal = "holiday.cpg does not decrypt to a picture: wrong password or algorithm?";

    struct AnswerCase {
        const char* why;
        TUnprovenAnswer answer;
        bool result;                  // DoEnDecode's
        const char* counts;           // of the report
        bool refused;                 // the report asks for another password
        bool unproven;                // the password is not to be kept
        std::vector<std::string> out; // files under out/ afterwards
    };
    // TryAgain and Cancel both write nothing. TryAgain asks for another password and still returns
    // true, while Cancel returns false. DecryptAnyway writes holiday.jpg to its free name but
    // skips taken.jpg, whose name is taken, even though ReplaceAll was answered.
    const std::vector<AnswerCase> cases = {
        {"another try",
         TUnprovenAnswer::TryAgain,
         true,
         "0 written, 0 skipped, 0 failed",
         true,
         false,
         {"p/sub/taken.jpg"}},
        {"cancelled",
         TUnprovenAnswer::Cancel,
         false,
         "0 written, 0 skipped, 0 failed",
         false,
         true,
         {"p/sub/taken.jpg"}},
        {"decrypted anyway",
         TUnprovenAnswer::DecryptAnyway,
         true,
         "1 written, 1 skipped, 0 failed",
         false,
         true,
         {"p/holiday.jpg", "p/sub/taken.jpg"}},
    };
    ciphers.InitKey("typo");
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.why);
        fs::remove_all(dir / "out");
        // Each case starts over from an out folder holding only the user's own taken.jpg.
        writeAll(dir / "out/p/sub/taken.jpg", "the user's own");
        TEnDecodeJob job(ciphers);
        job.OnReplace = [](const std::string&) { return TReplaceAnswer::ReplaceAll; };
        std::vector<std::string> asked;
        job.OnUnproven = [&](const TJobReport::TEntry& entry) {
            asked.push_back(entry.Name + "|" + entry.Reason);
            return c.answer;
        };
        EXPECT_EQ(job.DoEnDecode(dir / "enc/p", dir / "out/", false), c.result);
        const TJobReport& report = job.Report();
        // Asked exactly once, about holiday.cpg, in every case.
        EXPECT_EQ(asked, std::vector<std::string>{dir / "enc/p/holiday.cpg|" + refusal});
        EXPECT_EQ(report.Counts(), c.counts);
        EXPECT_EQ(report.PasswordRefused(), c.refused);
        EXPECT_EQ(report.PasswordUnproven(), c.unproven);
        EXPECT_FALSE(report.PasswordProven());
        EXPECT_EQ(filesUnder(dir / "out"), c.out);
        EXPECT_EQ(readAll(dir / "out/p/sub/taken.jpg"), "the user's own");
    }
}

// A typo would put noise in place of files no check can judge: replacing
// them needs the password typed again, unless something proved it.
TEST_F(JobFixture, ReplacingFilesNoCheckCanJudgeAsksForTheRetype)
{
    const std::string src = dir / "p";
    writeAll(src + "/data.dat", "numbers of a kind no check knows");
    writeAll(src + "/README", "a name without a kind");
    TEnDecodeJob encrypt(ciphers);
    ASSERT_TRUE(encrypt.DoEnDecode(src, dir / "enc/", true));
    // Adds pic.cpg to enc/p by encrypting a single JPEG-headed file, then removes the plain copy,
    // so only the encrypted picture remains.
    writeAll(dir / "enc/proof/pic.jpg", "\xFF\xD8\xFF\xE0" + std::string(700, 'j'));
    TEnDecodeJob encryptProof(ciphers);
    ASSERT_TRUE(encryptProof.DoEnDecode(dir / "enc/proof/pic.jpg", dir / "enc/p/", true));
    fs::remove_all(dir / "enc/proof");

    struct RetypeCase {
        const char* why;
        std::vector<std::string> names; // to decrypt, under enc/p/
        bool confirmed;                 // the password was typed twice or proven before
        std::optional<bool> retyped;    // the answer; none: no handler
        bool asked;
        const char* counts;
    };
    // Under the right key, data.dat and README cannot be judged by any check. Replacing them needs
    // a retyped password (true), and declining writes and skips nothing. With no handler both are
    // skipped. PasswordConfirmed, or a decrypted picture that proves the key, means no question is
    // asked.
    const std::vector<RetypeCase> cases = {
        {"retyped alike", {"data.dat_mv", "README_mv"}, false, true, true, "2 written, 0 skipped, 0 failed"},
        {"not retyped alike", {"data.dat_mv", "README_mv"}, false, false, true, "0 written, 0 skipped, 0 failed"},
        {"nobody to ask", {"data.dat_mv", "README_mv"}, false, std::nullopt, false, "0 written, 2 skipped, 0 failed"},
        {"confirmed before", {"data.dat_mv", "README_mv"}, true, false, false, "2 written, 0 skipped, 0 failed"},
        {"a picture of the job proves it",
         {"data.dat_mv", "README_mv", "pic.cpg"},
         false,
         false,
         false,
         "3 written, 0 skipped, 0 failed"},
    };
    for (const RetypeCase& c : cases) {
        SCOPED_TRACE(c.why);
        fs::remove_all(dir / "out");
        // Every output name is taken by the user's own file before each case, so every write is a
        // replacement.
        for (const char* plain : {"data.dat", "README", "pic.jpg"})
            writeAll(dir / ("out/" + std::string(plain)), "the user's own");
        std::vector<std::string> names;
        for (const std::string& name : c.names)
            names.push_back(dir / ("enc/p/" + name));
        TEnDecodeJob job(ciphers);
        job.PasswordConfirmed = c.confirmed;
        job.OnReplace = [](const std::string&) { return TReplaceAnswer::ReplaceAll; };
        bool asked = false;
        if (c.retyped)
            job.OnRetype = [&](const std::string& file) {
                asked = true;
                // The question names the first file that needs it, and it is asked only once per
                // job.
                EXPECT_EQ(file, dir / "enc/p/data.dat_mv");
                return *c.retyped;
            };
        job.DoEnDecode(names, dir / "out/", false);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(job.Report().Counts(), c.counts);
        const bool replaced = !job.Report().WrittenFiles().empty();
        // Derived from whether anything was written: either both unjudgeable files are replaced or
        // neither is.
        EXPECT_EQ(readAll(dir / "out/data.dat"), replaced ? "numbers of a kind no check knows" : "the user's own");
        EXPECT_EQ(readAll(dir / "out/README"), replaced ? "a name without a kind" : "the user's own");
    }
}

// Noise of a few bytes passes for text too often to say anything of the
// password: a short text neither proves it nor clears a file that refutes
// it, and replaces a file only when the password is typed again. Typos over
// the originals, every one agreed to be replaced, change no byte.
TEST_F(JobFixture, ShortTextsNeitherProveNorClearARefutation)
{
    const std::string words = "buy milk, eggs and bread; call the plumber; ";
    struct ShortCase {
        const char* ext;
        bool photo; // a photo beside the notes
    };
    // Three text kinds beside a photo, and two without one.
    const ShortCase cases[] = {{".txt", true}, {".htm", true}, {".rtf", true}, {".txt", false}, {".rtf", false}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const ShortCase& c = cases[i];
        SCOPED_TRACE(std::string(c.ext) + (c.photo ? " beside a photo" : " alone"));
        const std::string src = dir / ("p" + std::to_string(i));
        std::map<std::string, std::string> plain;
        // Each note is size bytes long up to the length of words: size 1 gives "\n" alone, and
        // size 20 gives 19 characters plus "\n".
        for (const std::size_t size : {1, 20, 60, 100})
            plain["note" + std::to_string(size) + c.ext] = words.substr(0, size - 1) + "\n";
        if (c.photo)
            plain["photo.jpg"] = "\xFF\xD8\xFF\xE0" + std::string(3000, 'j');
        for (const auto& [name, bytes] : plain)
            writeAll(src + "/" + name, bytes);
        ciphers.InitKey("secret");
        TEnDecodeJob encrypt(ciphers);
        // The output folder is dir itself, so the encrypted files land in p<i> beside their plain
        // sources.
        ASSERT_TRUE(encrypt.DoEnDecode(src, dir / "", true)) << encrypt.Report().Details(true, 5);
        const std::vector<std::string> before = filesUnder(src);

        // Each typo differs from "secret" in a small way: case, order, one letter more or less.
        for (const char* typo : {"Secret", "secrte", "secre", "secret1", "sercet", "scret", "xsecret", "SECRET"}) {
            SCOPED_TRACE(typo);
            ciphers.InitKey(typo);
            TEnDecodeJob job(ciphers);
            job.OnReplace = [](const std::string&) { return TReplaceAnswer::ReplaceAll; };
            bool refuted = false;
            bool retypeAsked = false;
            job.OnUnproven = [&](const TJobReport::TEntry&) {
                refuted = true;
                return TUnprovenAnswer::TryAgain;
            };
            job.OnRetype = [&](const std::string&) {
                retypeAsked = true;
                return false;
            };
            // Decrypts back over the originals, with every replacement agreed to.
            job.DoEnDecode(src, dir / "", false);
            EXPECT_FALSE(job.Report().PasswordProven());
            // No typo may write anything; on failure the report details are printed.
            EXPECT_TRUE(job.Report().WrittenFiles().empty()) << job.Report().Details(false, 10);
            // A photo that fails refutes the password whatever the notes say.
            if (c.photo)
                EXPECT_TRUE(refuted);
            else
                EXPECT_TRUE(refuted || retypeAsked);
            // Both the listing and every byte of the originals are unchanged.
            EXPECT_EQ(filesUnder(src), before);
            for (const auto& [name, bytes] : plain)
                EXPECT_EQ(readAll(src + "/" + name), bytes) << name;
        }

        // The right password: the photo proves it; short notes alone need
        // it typed again to replace.
        ciphers.InitKey("secret");
        TEnDecodeJob right(ciphers);
        right.OnReplace = [](const std::string&) { return TReplaceAnswer::ReplaceAll; };
        bool retypeAsked = false;
        right.OnRetype = [&](const std::string&) {
            retypeAsked = true;
            return true;
        };
        // With the right key, a photo proves the password and no retype is asked. Without one, the
        // retype is asked, answered yes, and every note is written.
        ASSERT_TRUE(right.DoEnDecode(src, dir / "", false));
        EXPECT_EQ(right.Report().PasswordProven(), c.photo);
        EXPECT_EQ(retypeAsked, !c.photo);
        EXPECT_EQ(right.Report().WrittenFiles().size(), plain.size()) << right.Report().Details(false, 10);
        for (const auto& [name, bytes] : plain)
            EXPECT_EQ(readAll(src + "/" + name), bytes) << name;
    }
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
    // p/sub shows up because it is a regular file, not a folder.
    EXPECT_EQ(filesUnder(dir / "out"), (std::vector<std::string>{"p/a.cxt", "p/sub", "p/z.cxt"}));
    // Five bytes, the length of "first": the files around the failure are coded in full.
    EXPECT_EQ(fs::file_size(dir / "out/p/a.cxt"), 5u);
    const TJobReport& report = job.Report();
    EXPECT_EQ(report.Counts(), "2 written, 0 skipped, 2 failed");
    ASSERT_EQ(report.FailedFiles().size(), 2u);
    EXPECT_EQ(report.FailedFiles()[0].Name, src + "/sub/b.txt");
    // The reason names the folder with a trailing slash, followed by the system's error text.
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
    // The last caption is the fixed prefix followed by the full path of the output the last file
    // goes to.
    EXPECT_EQ(captions.back(), "Morvel V 0.07a (Freeware) - " + dir / "out/photos/2001/b.cxt");
}

TEST_F(JobFixture, CancelAtAnyQuestionWritesNothing)
{
    const std::string src = dir / "p";
    writeAll(src + "/a.txt", "first");
    writeAll(src + "/b.txt", "second");
    writeAll(src + "/sub/c.txt", "third");
    // The only existing target lies in the subfolder, which is listed after a.txt and b.txt.
    writeAll(dir / "out/p/sub/c.cxt", "the user's own");
    TEnDecodeJob job(ciphers);
    job.OnReplace = [](const std::string&) { return TReplaceAnswer::Cancel; };
    EXPECT_FALSE(job.DoEnDecode(src, dir / "out/", true));
    // Neither a.txt nor b.txt is written, so the replace question must be settled before any
    // output is written.
    EXPECT_EQ(filesUnder(dir / "out"), std::vector<std::string>{"p/sub/c.cxt"});
    EXPECT_TRUE(job.Report().Cancelled());
    EXPECT_EQ(job.Report().Counts(), "0 written, 0 skipped, 0 failed");
}

// An output never replaces another output of the same job: the second is
// skipped with the reason, and nothing is asked.
TEST_F(JobFixture, TwoFilesOfOneTargetWriteTheFirstAndSkipTheSecond)
{
    writeAll(dir / "p/a.txt", "one");
    // a.cxt and a.txt_mv both decrypt to the name a.txt.
    ciphers.EncodeFileTo(dir / "p/a.txt", dir / "p/a.cxt");
    writeAll(dir / "p/a.doc", "two");
    ciphers.EncodeFileTo(dir / "p/a.doc", dir / "p/a.txt_mv");
    // Removing the plain files leaves only the two encrypted files in p.
    fs::remove(dir / "p/a.txt");
    fs::remove(dir / "p/a.doc");
    TEnDecodeJob job(ciphers);
    std::vector<std::string> asked;
    job.OnReplace = [&](const std::string& target) {
        asked.push_back(target);
        return TReplaceAnswer::ReplaceAll;
    };
    ASSERT_TRUE(job.DoEnDecode(dir / "p", dir / "out/", false));
    // The second output's target is this job's own output, so no replace question is asked.
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(job.Report().Counts(), "1 written, 1 skipped, 0 failed");
    ASSERT_EQ(job.Report().SkippedFiles().size(), 1u);
    EXPECT_EQ(job.Report().SkippedFiles()[0].Name, dir / "p/a.txt_mv");
    EXPECT_EQ(job.Report().SkippedFiles()[0].Reason, "a.txt was already written from a.cxt");
    // The content written is that of a.cxt.
    EXPECT_EQ(readAll(dir / "out/p/a.txt"), "one");
}

TEST_F(JobFixture, AFolderJobGoesOnPastWhatItCannotReadAndListsIt)
{
    const std::string src = dir / "p";
    writeAll(src + "/a.txt", "first");
    writeAll(src + "/locked.txt", "nobody reads this");
    writeAll(src + "/sub/c.txt", "behind a locked folder");
    writeAll(src + "/z/d.txt", "after both");
    // Removes every permission from one file and one subfolder.
    fs::permissions(src + "/locked.txt", fs::perms::none);
    fs::permissions(src + "/sub", fs::perms::none);
    {
        ModesObeyed asAnyUser;
        // If the file can still be read inside this scope, modes are not enforced here and the
        // test is skipped.
        if (readable(src + "/locked.txt"))
            GTEST_SKIP() << "file modes cannot be enforced here";
        TEnDecodeJob job(ciphers);
        EXPECT_TRUE(job.DoEnDecode(src, dir / "out/", true));
        const TJobReport& report = job.Report();
        // The files after both unreadable entries are still coded.
        EXPECT_EQ(report.WrittenFiles(), (std::vector<std::string>{dir / "out/p/a.cxt", dir / "out/p/z/d.cxt"}));
        ASSERT_EQ(report.SkippedFiles().size(), 2u);
        // The locked folder is listed before the locked file, each with the system's error text.
        EXPECT_EQ(report.SkippedFiles()[0].Name, src + "/sub");
        EXPECT_EQ(report.SkippedFiles()[0].Reason, "Permission denied");
        EXPECT_EQ(report.SkippedFiles()[1].Name, src + "/locked.txt");
        EXPECT_EQ(report.SkippedFiles()[1].Reason, "Permission denied");
        EXPECT_FALSE(report.Ok());
        EXPECT_TRUE(report.Unexpected());
    }
    // Gives the owner access to sub again; locked.txt keeps no permissions.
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
        // Cleared because the callback refers to changed and c, which go out of scope after this
        // round.
        ciphers.OnProgress = {};
        EXPECT_TRUE(changed);
        const TJobReport& report = job.Report();
        EXPECT_EQ(report.Counts(), "1 written, 0 skipped, 1 failed");
        ASSERT_EQ(report.FailedFiles().size(), 1u);
        EXPECT_EQ(report.FailedFiles()[0].Name, dir / "p/big.txt");
        EXPECT_EQ(report.FailedFiles()[0].Reason,
                  "The file \"" + dir / "p/big.txt" +
                      "\" changed its size while it was being coded; no output is kept.");
        // The failed coding leaves big.cxt as it was.
        EXPECT_EQ(readAll(dir / "p/big.cxt"), "the user's own") << "the replaced file stays";
        // No other file is left in p.
        EXPECT_EQ(filesUnder(dir / "p"), (std::vector<std::string>{"big.cxt", "big.txt", "small.cxt", "small.txt"}));
    }
}
