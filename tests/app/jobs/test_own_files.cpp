// A job never loses one of its own sources nor replaces one of its own
// outputs: a source that is also a target is coded before it is replaced,
// and a second output under one name is skipped, not asked about.

#include "app/jobs/endecode_job.h"
#include "crypto/managers.h"
#include "tests/components/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace morvel::test {
namespace {

namespace fs = std::filesystem;

struct OwnCase {
    const char* why;
    bool encrypt;
    std::map<std::string, std::string> plain; // each file's plain bytes
    std::vector<std::string> coded;           // the files that lie encrypted
    // Output and the file whose plain bytes it must give back.
    std::vector<std::pair<std::string, std::string>> gives;
    std::vector<std::string> skipped; // "name | reason"
};

const std::string kBitmap = "BM" + std::string(200, 'p');
const std::string kPlainCmp = "a plain file named a.cmp..."; // 27 bytes
const std::string kText = "Plain words of the text file.\n";

// clang-format off
const OwnCase kCases[] = {
    {"a.bmp beside a plain a.cmp: a.cmp is coded before a.bmp takes its name", true,
     {{"a.bmp", kBitmap}, {"a.cmp", kPlainCmp}}, {},
     {{"a.cmp", "a.bmp"}, {"a.cmp_mv", "a.cmp"}}, {}},
    {"a chain of three, each replacing the next one's source", true,
     {{"a.bmp", kBitmap}, {"a.cmp", kPlainCmp}, {"a.cmp_mv", "third"}}, {},
     {{"a.cmp", "a.bmp"}, {"a.cmp_mv", "a.cmp"}, {"a.cmp_mv_mv", "a.cmp_mv"}}, {}},
    {"x.cxt and x.txt_mv both decrypt to x.txt: the second is skipped", false,
     {{"x.cxt", kText}, {"x.txt_mv", "Other words, the second file.\n"}}, {"x.cxt", "x.txt_mv"},
     {{"x.txt", "x.cxt"}, {"x.txt_mv", "x.txt_mv"}},
     {"x.txt_mv | x.txt was already written from x.cxt"}},
    {"x.cxt_mv decrypts onto x.cxt, which is decrypted first", false,
     {{"x.cxt", kText}, {"x.cxt_mv", "inner"}}, {"x.cxt", "x.cxt_mv"},
     {{"x.txt", "x.cxt"}, {"x.cxt", "x.cxt_mv"}}, {}},
};
// clang-format on

TEST(OwnFiles, AJobKeepsEverySourceAndWritesEachNameOnce)
{
    THashManager hashes;
    TCipherManager ciphers;
    ciphers.SetHashManager(&hashes);
    ciphers.InitKey("secret");
    for (const OwnCase& c : kCases) {
        SCOPED_TRACE(c.why);
        ScratchFolder dir;
        const std::string folder = dir / "Tree";
        fs::create_directories(folder);
        for (const auto& [name, bytes] : c.plain) {
            writeFile(folder + "/" + name, bytes);
            if (std::find(c.coded.begin(), c.coded.end(), name) != c.coded.end()) {
                ciphers.EncodeFileTo(folder + "/" + name, dir / "coded");
                fs::rename(dir / "coded", folder + "/" + name);
            }
        }
        TEnDecodeJob job(ciphers);
        job.PasswordConfirmed = true; // typed twice: no retype stands between
        int questions = 0;
        job.OnReplace = [&questions](const std::string&) {
            ++questions;
            return TReplaceAnswer::ReplaceAll;
        };
        ASSERT_TRUE(job.DoEnDecode(folder, dir.path() + "/", c.encrypt));

        for (const auto& [output, source] : c.gives) {
            SCOPED_TRACE(output);
            std::string bytes = readFile(folder + "/" + output);
            const bool stillCoded =
                c.encrypt ? output != source
                          : std::find(c.coded.begin(), c.coded.end(), output) != c.coded.end() && output == source;
            if (stillCoded) {
                ciphers.DecodeFileTo(folder + "/" + output, dir / "plain");
                bytes = readFile(dir / "plain");
            }
            EXPECT_EQ(bytes, c.plain.at(source));
        }
        std::vector<std::string> skipped;
        for (const TJobReport::TEntry& entry : job.Report().SkippedFiles())
            skipped.push_back(entry.Name.substr(folder.size() + 1) + " | " + entry.Reason);
        EXPECT_EQ(skipped, c.skipped);
        EXPECT_TRUE(job.Report().FailedFiles().empty()) << job.Report().Details(c.encrypt, 5);
        EXPECT_EQ(job.Report().WrittenFiles().size(), c.plain.size() - c.skipped.size());
    }
}

} // namespace
} // namespace morvel::test
