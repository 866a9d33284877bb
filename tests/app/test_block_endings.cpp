// The shared block holds the password in plain while an instance maps it;
// however the last instance ends, the file must not keep it until the next
// start. Real processes and real signals: those the program ends by as Quit
// does, and those whose default action ends it at once.

#include "tests/app/instance_fixture.h"

#include <QProcess>

#include <filesystem>

namespace morvel::test {
namespace {

constexpr const char* kShownText = "shown under another allocator";

class BlockEndings : public Instances {
protected:
    // The block after the instance that held the password last ended by
    // Signal: removed, or with nothing in it.
    void endBy(int signalNumber)
    {
        QWidget owner;
        std::unique_ptr<TShareMap> map = publishPassword(owner);
        auto only = start({}, {"MORVEL_END_ON_INPUT"});
        ASSERT_TRUE(only->WaitForOutput("visible=1\n")) << only->Output();
        map.reset(); // the instance holds the block alone now
        ASSERT_NE(block().find(std::string("PW=") + kPassword), std::string::npos) << "the instance took the password";

        only->Signal(signalNumber);
        only->WaitForExit();
        EXPECT_FALSE(only->Running());
        EXPECT_EQ(block().find("PW="), std::string::npos) << block();
    }
};

TEST_F(BlockEndings, NoSignalThatEndsTheProgramLeavesThePasswordInTheBlock)
{
    const std::pair<const char*, int> endings[] = {
        {"SIGTERM, ended as Quit", SIGTERM},
        {"SIGHUP, ended as Quit", SIGHUP},
        {"SIGINT, ended as Quit", SIGINT},
        {"SIGQUIT", SIGQUIT},
        {"SIGABRT", SIGABRT},
        {"SIGSEGV", SIGSEGV},
        {"SIGBUS", SIGBUS},
        {"SIGPIPE", SIGPIPE},
        {"SIGALRM", SIGALRM},
        {"SIGUSR1", SIGUSR1},
        {"SIGUSR2", SIGUSR2},
    };
    for (const auto& [name, signalNumber] : endings) {
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizer takes the faults itself, to report them.
        if (signalNumber == SIGSEGV || signalNumber == SIGBUS)
            continue;
#endif
        SCOPED_TRACE(name);
        endBy(signalNumber);
    }
}

// The C library's own checking allocator, preloaded, hands out blocks the
// program's wiping release cannot take: the program starts, shows a file and
// says once that freed memory is not wiped.
TEST_F(BlockEndings, AnotherAllocatorStartsAndShowsAFile)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer brings its own allocator and must be loaded first";
#endif
    const char* const candidates[] = {
        "/usr/lib/x86_64-linux-gnu/libc_malloc_debug.so.0", "/usr/lib/aarch64-linux-gnu/libc_malloc_debug.so.0",
        "/usr/lib/x86_64-linux-gnu/libjemalloc.so.2", "/usr/lib/aarch64-linux-gnu/libjemalloc.so.2"};
    int tried = 0;
    writeFile(dir / "files/shown.txt", std::string(kShownText) + "\n");
    for (const char* library : candidates) {
        if (!fs::exists(library))
            continue;
        ++tried;
        SCOPED_TRACE(library);
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(dir / "run"));
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(dir / "config"));
        env.insert("MORVEL_EXIT_AFTER_START", "1");
        env.insert("LD_PRELOAD", library);
        env.insert("MALLOC_CHECK_", "3");
        process.setProcessEnvironment(env);
        process.start(QString::fromStdString(program), {QString::fromStdString(dir / "files/shown.txt")});
        ASSERT_TRUE(process.waitForFinished(kLongWaitMs));
        const std::string output = process.readAllStandardOutput().toStdString();
        const std::string errors = process.readAllStandardError().toStdString();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << errors;
        EXPECT_EQ(process.exitCode(), 0) << errors;
        EXPECT_NE(output.find(std::string("pane=text\nline=") + kShownText + "\n"), std::string::npos) << output;
        const std::string note = "freed memory is not wiped";
        const std::size_t first = errors.find(note);
        EXPECT_NE(first, std::string::npos) << errors;
        EXPECT_EQ(errors.find(note, first + 1), std::string::npos) << "once: " << errors;
    }
    if (tried == 0)
        GTEST_SKIP() << "no other allocator on this machine";
}

} // namespace
} // namespace morvel::test
