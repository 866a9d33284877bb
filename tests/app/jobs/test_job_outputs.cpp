// What a job's outputs may be called and where they may go: names up to the
// file system's limit of 255 bytes, in single-byte and multi-byte
// characters, code and copy like any other; an output name held by something that is
// no file (a named pipe, a device) is refused before any question and stays.

#include "app/jobs/endecode_job.h"
#include "app/jobs/file_transfer.h"
#include "crypto/managers.h"
#include "crypto/stream.h"
#include "tests/components/scratch_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>

namespace morvel::test {
namespace {

namespace fs = std::filesystem;

std::string readAll(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct JobOutputs : ::testing::Test {
    ScratchFolder dir;
    THashManager hashes;
    TCipherManager ciphers;
    void SetUp() override
    {
        ciphers.SetMode(cmCTS);
        ciphers.SetHashManager(&hashes);
        ciphers.InitKey("secret");
    }
};

// Bytes long, ending in Ext: three-byte characters as far as they go, then
// single bytes.
std::string nameOfBytes(std::size_t bytes, bool multiByte, const std::string& ext)
{
    const std::string kanji = "\xE6\x97\xA5";
    std::string name;
    while (multiByte && name.size() + kanji.size() + ext.size() <= bytes)
        name += kanji;
    name.resize(bytes - ext.size(), 'n');
    return name + ext;
}

// One flat folder holding a ".jpg" name of every length from 230 to 255
// bytes (the coded name ".cpg" is as long), both kinds of characters: the
// folder job codes them all and decodes them back.
TEST_F(JobOutputs, NamesUpToTheLimitAreCodedBothWays)
{
    std::vector<std::string> names;
    for (std::size_t bytes = 230; bytes <= 255; ++bytes)
        for (const bool multiByte : {false, true})
            names.push_back(nameOfBytes(bytes, multiByte, ".txt"));
    fs::create_directories(dir / "photos");
    for (const std::string& name : names)
        std::ofstream(dir / ("photos/" + name), std::ios::binary) << name;

    TEnDecodeJob encrypt(ciphers);
    ASSERT_TRUE(encrypt.DoEnDecode(dir / "photos", dir / "coded/", true));
    EXPECT_EQ(encrypt.Report().WrittenFiles().size(), names.size());
    TEnDecodeJob decrypt(ciphers);
    ASSERT_TRUE(decrypt.DoEnDecode(dir / "coded/photos/", dir / "back/", false));
    EXPECT_EQ(decrypt.Report().WrittenFiles().size(), names.size());
    for (const std::string& name : names)
        EXPECT_EQ(readAll(dir / ("back/" + name)), name) << name.size();
}

// The Copy command's passing name stays within the limit as well.
TEST_F(JobOutputs, NamesUpToTheLimitAreCopied)
{
    fs::create_directories(dir / "to");
    for (std::size_t bytes = 230; bytes <= 255; ++bytes) {
        for (const bool multiByte : {false, true}) {
            const std::string name = nameOfBytes(bytes, multiByte, ".txt");
            std::ofstream(dir / name, std::ios::binary) << name;
            const TTransferResult result =
                TransferFile(dir / name, dir / ("to/" + name), TTransferMode::Copy, std::nullopt);
            EXPECT_TRUE(result.ok) << bytes << " bytes: " << result.message;
            EXPECT_EQ(readAll(dir / ("to/" + name)), name);
        }
    }
}

TEST_F(JobOutputs, AnOutputThatIsNoFileIsRefusedAndStays)
{
    std::ofstream(dir / "a.txt") << "words";
    std::ofstream(dir / "b.txt") << "words";
    fs::create_directories(dir / "out");
    ASSERT_EQ(::mkfifo((dir / "out/a.cxt").c_str(), 0666), 0);
    std::vector<std::string> outputs{"a"};
    // A device of our own where we may make one (as root).
    if (::mknod((dir / "out/b.cxt").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        outputs.push_back("b");
    for (const std::string& name : outputs) {
        SCOPED_TRACE(name);
        bool asked = false;
        TEnDecodeJob job(ciphers);
        job.OnReplace = [&asked](const std::string&) {
            asked = true;
            return TReplaceAnswer::Replace;
        };
        ASSERT_TRUE(job.DoEnDecode(dir / (name + ".txt"), dir / "out/", true));
        ASSERT_EQ(job.Report().SkippedFiles().size(), 1u);
        const std::string reason = job.Report().SkippedFiles().front().Reason;
        EXPECT_NE(reason.find("not a file"), std::string::npos) << reason;
        EXPECT_FALSE(asked);
        EXPECT_TRUE(job.Report().WrittenFiles().empty());
        const fs::file_status status = fs::symlink_status(dir / ("out/" + name + ".cxt"));
        EXPECT_EQ(status.type(), name == "a" ? fs::file_type::fifo : fs::file_type::character);
    }
}

} // namespace
} // namespace morvel::test
