/*
 * Checks the OS helpers against the C library. SystemErrorText formats an error code as text with
 * the code in brackets. CheckOsResult turns a false result into an EOSError that carries errno.
 * The priority setters are checked through the nice values they leave behind, and ModuleFileName
 * is checked by resolving the running program and loaded libraries to paths. The priority test
 * runs its checks in a forked child, which reports the number of failed checks as its exit status.
 */
#include "components/base/system_utils.h"
#include "components/base/util_errors.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

namespace morvel {
namespace {

TEST(SystemErrorText, TextAndCodeInBrackets)
{
    EXPECT_EQ(SystemErrorText(ENOENT), "No such file or directory [2]");
    EXPECT_EQ(SystemErrorText(EACCES), "Permission denied [13]");
    // An unknown code has no text, so only the space and the bracketed number remain.
    EXPECT_EQ(SystemErrorText(99999), " [99999]"); // unknown code
}

TEST(CheckOsResult, RaisesTheLastError)
{
    EXPECT_TRUE(CheckOsResult(true));
    // CheckOsResult(false) takes its code from errno, so errno is set immediately before the call
    // and nothing in between may change it.
    errno = EACCES;
    try {
        CheckOsResult(false);
        FAIL() << "no exception";
    } catch (const EOSError& error) {
        EXPECT_EQ(error.code(), EACCES);
        EXPECT_STREQ(error.what(), "Permission denied [13]");
    }
}

TEST(Priorities, UnknownNumbersFail)
{
    // Numbers that are neither a known class nor a known thread priority make the setters return
    // false; a throw would also fail these checks.
    EXPECT_FALSE(SetProcessPriority(0x1234));
    EXPECT_FALSE(SetCurrentThreadPriority(7));
}

// getpriority can legitimately return -1, so errno is cleared first and checked afterwards. The
// value 1000 lies outside the nice range, so any comparison against it fails.
int niceOf(pid_t tid)
{
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
    return errno == 0 ? nice : 1000;
}

// In a child process, so that the test program keeps its priority.
TEST(Priorities, BelowNormalMovesEveryThreadThenTheCallingOne)
{
    // Lowering a nice value needs privilege, so a process already above 0 might not reach the
    // expected values; the test is skipped instead.
    if (niceOf(getpid()) > 0)
        GTEST_SKIP() << "already running below normal";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::atomic<pid_t> otherTid{0};
        std::atomic<bool> release{false};
        // The thread spins until it is released, so it still exists, with a valid tid, while the
        // process priority changes.
        std::thread other([&] {
            otherTid = gettid();
            while (!release)
                std::this_thread::yield();
        });
        while (otherTid == 0)
            std::this_thread::yield();
        // Each failed check adds one; with at most eight checks, the count fits in an exit status.
        int failures = 0;
        failures += !SetProcessPriority(BELOW_NORMAL_PRIORITY_CLASS);
        failures += niceOf(gettid()) != 10;
        failures += niceOf(otherTid) != 10; // a thread started before moves too
        // The thread setting moves only the calling thread: below normal gives 12 from the class's
        // 10, while the other thread stays at 10.
        failures += !SetCurrentThreadPriority(THREAD_PRIORITY_BELOW_NORMAL);
        failures += niceOf(gettid()) != 12;
        failures += niceOf(otherTid) != 10;
        failures += !SetCurrentThreadPriority(THREAD_PRIORITY_IDLE);
        failures += niceOf(gettid()) != 19;
        release = true;
        other.join();
        // _exit skips the atexit handlers and static destructors of the forked test program.
        _exit(failures);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "checks failed in the child";
}

TEST(ModuleFileName, ProgramAndLibrary)
{
    const std::string program = ModuleFileName();
    ASSERT_FALSE(program.empty());
    EXPECT_EQ(program.front(), '/');
    EXPECT_NE(program.find("components_tests"), std::string::npos) << program;

    // dlopen(nullptr) returns a handle to the main program, which must map to the same path as the
    // no-argument call.
    void* self = dlopen(nullptr, RTLD_LAZY);
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(ModuleFileName(self), program);
    dlclose(self);

    // RTLD_NOLOAD returns a handle only if libc is already loaded. The dlclose balances the
    // reference that the call adds.
    void* libc = dlopen("libc.so.6", RTLD_LAZY | RTLD_NOLOAD);
    ASSERT_NE(libc, nullptr);
    EXPECT_NE(ModuleFileName(libc).find("libc.so.6"), std::string::npos);
    dlclose(libc);
}

} // namespace
} // namespace morvel
