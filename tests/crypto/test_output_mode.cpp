// A coded file gets its source's permission bits and times, both ways, is
// never wider than a file it replaces, and the umask is read, not set.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core_test_objects.h"
#include "crypto/managers.h"
#include "crypto/output_mode.h"

namespace morvel {
namespace {

using coretest::TempFolder;
using coretest::WriteFile;

// One row of the mode table. source is a full st_mode with the regular-file type bits (0100000),
// and expected holds permission bits only. The rows follow one rule: source bits, less the umask
// and the 04000 bit, and-ed with the replaced mode when there is one. For example, 0100666 under
// umask 022 gives 0644, and 0100640 over 0604 gives 0640 & 0604 = 0600.
struct ModeCase {
    mode_t source;
    // An int rather than a mode_t, so that -1 can stand for "no file"; the loop turns it into an
    // empty optional.
    int replaced; // -1: no file is replaced
    mode_t umask;
    mode_t expected;
    const char* why;
};

// clang-format off
const ModeCase kModes[] = {
    {0100600, -1,    022, 0600, "a private file stays private"},
    {0100640, -1,    022, 0640, "a group-readable file stays so"},
    {0100644, -1,    022, 0644, "a public file stays public"},
    {0100666, -1,    022, 0644, "the umask still takes away what the user never gives"},
    {0100644, -1,    077, 0600, "a strict umask makes it private"},
    {0104755, -1,    022, 0755, "set-id and sticky bits are never passed on"},
    {0100644, 0600,  022, 0600, "a narrower file replaced keeps its narrowness"},
    {0100600, 0644,  022, 0600, "a wider file replaced gets no wider than the source"},
    {0100640, 0604,  022, 0600, "each bit must be allowed by both"},
};
// clang-format on

TEST(OutputMode, SourceBitsLessUmaskAndNeverWiderThanTheReplacedFile)
{
    for (const ModeCase& c : kModes) {
        // Maps the -1 sentinel to std::nullopt and any other value to an engaged optional holding
        // that mode.
        const std::optional<mode_t> replaced =
            c.replaced < 0 ? std::nullopt : std::optional<mode_t>(static_cast<mode_t>(c.replaced));
        // OutputMode takes its umask as an argument rather than reading the process's, so each row
        // can give its own umask without touching the file system.
        EXPECT_EQ(OutputMode(c.source, replaced, c.umask), c.expected) << c.why;
    }
}

TEST(OutputMode, TheUmaskIsReadWithoutChangingIt)
{
    // umask() sets the mask and returns the previous one. Setting 027 first gives a known value to
    // read back.
    const mode_t saved = ::umask(027);
    EXPECT_EQ(ProcessUmask(), 027u);
    // Restoring returns the mask in effect just before. Getting 027 back shows that ProcessUmask
    // left the mask unchanged, and the call also puts back the caller's original mask.
    EXPECT_EQ(::umask(saved), 027u) << "reading it left it as it was";
}

// Keeps the permission, set-id and sticky bits. Because st is zero-initialised and the stat result
// is not checked, a name that cannot be stat'ed gives 0.
int modeOf(const std::string& name)
{
    struct stat st {};
    ::stat(name.c_str(), &st);
    return static_cast<int>(st.st_mode & 07777);
}

// st_mtim carries nanoseconds, so a copy of the time that lost its sub-second part fails the check
// below.
struct timespec modifiedOf(const std::string& name)
{
    struct stat st {};
    ::stat(name.c_str(), &st);
    return st.st_mtim;
}

TEST(OutputMode, CodedFilesKeepTheSourcesModeAndTimeBothWays)
{
    // A fixed umask of 022 makes the expected modes in the cases below independent of the
    // environment the test runs in.
    const mode_t saved = ::umask(022);
    TempFolder dir;
    THashManager hashes;
    TCipherManager ciphers;
    ciphers.SetHashManager(&hashes);
    ciphers.InitKey("secret");
    // An old time with nanoseconds, unlike the time of the run.
    const struct timespec old[2] = {{1000000000, 123456789}, {1200000000, 987654321}};

    // expected is the mode that both the encrypted and the decrypted output must have. In the last
    // case, 0644 over an earlier 0600 gives 0600.
    struct Case {
        mode_t mode;
        int replaced; // -1: no earlier output
        int expected;
    };
    for (const Case& c : {Case{0600, -1, 0600}, Case{0640, -1, 0640}, Case{0644, -1, 0644}, Case{0644, 0600, 0600}}) {
        // std::to_string prints decimal, so 0640 appears as 416 and a missing replaced file as -1.
        SCOPED_TRACE(std::to_string(c.mode) + " over " + std::to_string(c.replaced));
        const std::string plain = dir / "diary.txt";
        WriteFile(plain, "dear diary\n");
        ASSERT_EQ(::chmod(plain.c_str(), c.mode), 0);
        // Under utimensat, old[0] is the access time and old[1] the modification time, which the
        // outputs are compared against.
        ASSERT_EQ(::utimensat(AT_FDCWD, plain.c_str(), old, 0), 0);
        // Both outputs are removed first, so a file left by the previous case does not count as a
        // replaced file. When replaced >= 0, each output is recreated with that mode.
        for (const std::string& name : {dir / "diary.cxt", dir / "back.txt"}) {
            std::filesystem::remove(name);
            if (c.replaced >= 0) {
                WriteFile(name, "an earlier output");
                ASSERT_EQ(::chmod(name.c_str(), static_cast<mode_t>(c.replaced)), 0);
            }
        }

        // The nanosecond part (987654321) must be carried over as well as the seconds.
        ciphers.EncodeFileTo(plain, dir / "diary.cxt");
        EXPECT_EQ(modeOf(dir / "diary.cxt"), c.expected) << "encrypted";
        EXPECT_EQ(modifiedOf(dir / "diary.cxt").tv_sec, old[1].tv_sec);
        EXPECT_EQ(modifiedOf(dir / "diary.cxt").tv_nsec, old[1].tv_nsec);

        // The decoder's source is the encrypted file, which already carries the plain file's mode
        // and time, so this checks that they pass through a second time.
        ciphers.DecodeFileTo(dir / "diary.cxt", dir / "back.txt");
        EXPECT_EQ(modeOf(dir / "back.txt"), c.expected) << "decrypted";
        EXPECT_EQ(modifiedOf(dir / "back.txt").tv_sec, old[1].tv_sec);
        EXPECT_EQ(coretest::ReadFile(dir / "back.txt"), "dear diary\n");
    }
    ::umask(saved);
}

} // namespace
} // namespace morvel
