// The shared block holds the password in plain while an instance maps it;
// however the last instance ends, the file must not keep it until the next
// start. Real processes and real signals: those the program ends by as Quit
// does, and those whose default action ends it at once.

#include "tests/app/instance_fixture.h"

namespace morvel::test {
namespace {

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

} // namespace
} // namespace morvel::test
