/*
 * Checks the temporary plain copy. A copy is created with mode 0600. It takes a fresh numbered
 * name when the wanted one exists, even as a dangling symlink. It is wiped when it goes out of
 * scope unless released. It also decodes what the cipher manager encoded, and leaves nothing
 * behind after a failed decode.
 */
#include "app/plain_copy.h"
#include "crypto/managers.h"
#include "crypto/stream.h"
#include "tests/components/scratch_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

using namespace morvel;
using morvel::test::readFile;
using morvel::test::ScratchFolder;
using morvel::test::writeFile;
namespace fs = std::filesystem;

namespace {

// lstat gives the bits of the path itself, not of a link's target. A failed call fails the test
// and yields the bits of the zeroed struct.
int modeOf(const std::string& name)
{
    struct stat info {};
    EXPECT_EQ(::lstat(name.c_str(), &info), 0) << name;
    return static_cast<int>(info.st_mode & 07777);
}

// fs::is_empty throws if the folder does not exist.
bool isEmptyFolder(const std::string& name)
{
    return fs::is_empty(name);
}

} // namespace

TEST(PlainCopy, IsCreatedForTheUserAloneAndWipedAtTheEnd)
{
    ScratchFolder dir;
    std::string name;
    {
        // The copy lives only in this block; leaving the block must delete the file.
        TPlainCopy copy = TPlainCopy::CreateIn(dir.path(), "a.txt");
        name = copy.FileName();
        EXPECT_EQ(name, dir / "a.txt");
        EXPECT_EQ(modeOf(name), 0600);
    }
    EXPECT_FALSE(fs::exists(name));
    EXPECT_TRUE(isEmptyFolder(dir.path()));
}

TEST(PlainCopy, NeverTakesANameThatIsThere)
{
    ScratchFolder dir;
    writeFile(dir / "a.txt", "the user's own");
    // A dangling link still counts as a taken name, so the next free name is a~2.txt. The link's
    // target must stay uncreated, showing nothing was opened through the link.
    fs::create_symlink(dir / "target", dir / "a~1.txt");
    {
        TPlainCopy copy = TPlainCopy::CreateIn(dir.path(), "a.txt");
        EXPECT_EQ(copy.FileName(), dir / "a~2.txt");
    }
    EXPECT_EQ(readFile(dir / "a.txt"), "the user's own");
    EXPECT_TRUE(fs::is_symlink(dir / "a~1.txt"));
    EXPECT_FALSE(fs::exists(dir / "target"));
    EXPECT_FALSE(fs::exists(dir / "a~2.txt"));
}

TEST(PlainCopy, TryCreateRefusesAnExistingName)
{
    ScratchFolder dir;
    writeFile(dir / "p.htm", "mine");
    // An existing name gives a copy that tests false, and the file there is left untouched.
    EXPECT_FALSE(TPlainCopy::TryCreate(dir / "p.htm"));
    EXPECT_EQ(readFile(dir / "p.htm"), "mine");
    TPlainCopy copy = TPlainCopy::TryCreate(dir / "q.htm");
    ASSERT_TRUE(copy);
    // Release returns the name and drops the wipe, so the file stays after the copy is destroyed.
    EXPECT_EQ(copy.Release(), dir / "q.htm");
    EXPECT_TRUE(fs::exists(dir / "q.htm")); // released: the caller wipes it
}

TEST(PlainCopy, DecodesWhatTheCipherManagerEncoded)
{
    ScratchFolder dir;
    THashManager hashes;
    TCipherManager ciphers;
    ciphers.SetHashManager(&hashes);
    ciphers.InitKey("secret");
    const std::string plain(20000, 'p');
    writeFile(dir / "a.txt", plain);
    ciphers.EncodeFileTo(dir / "a.txt", dir / "a.cxt");

    fs::create_directory(dir / "work");
    ciphers.InitKey("secret");
    TPlainCopy copy = TPlainCopy::CreateIn(dir / "work", "a.txt");
    copy.DecodeFrom(ciphers, dir / "a.cxt");
    EXPECT_EQ(readFile(copy.FileName()), plain);
    copy.Wipe();
    EXPECT_TRUE(isEmptyFolder(dir / "work"));
}

TEST(PlainCopy, AFailedDecodeLeavesNothing)
{
    ScratchFolder dir;
    THashManager hashes;
    TCipherManager ciphers;
    ciphers.SetHashManager(&hashes);
    ciphers.InitKey("secret");
    fs::create_directory(dir / "work");
    {
        TPlainCopy copy = TPlainCopy::CreateIn(dir / "work", "a.txt");
        // The missing source throws EFileOpenError. The copy made before it must still be removed
        // when it goes out of scope.
        EXPECT_THROW(copy.DecodeFrom(ciphers, dir / "missing.cxt"), EFileOpenError);
    }
    EXPECT_TRUE(isEmptyFolder(dir / "work"));
}
