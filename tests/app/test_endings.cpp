// Every way the program ends keeps the user's algorithms in the settings:
// the next start selects them and decrypts a file with them. Real
// processes, real signals, with and without a view or a job before the end.

#include "app/core/settings.h"
#include "tests/app/instance_fixture.h"

namespace morvel::test {
namespace {

namespace fs = std::filesystem;

// prepareSettings stores these algorithms, and every ending must give them back from the settings.
// The files the next start and the job have to decrypt are also coded with them.
constexpr const char* kUserHash = "Secure Hash Algorithm 1";
constexpr const char* kUserCipher = "Twofish";
// This is the content of kept.txt. Both the view and the next start look for "line=" followed by
// this text in the program's output.
constexpr const char* kKeptText = "kept algorithms";

// One way to end the running program.
struct TEnding {
    const char* name;
    const char* input; // a line for MORVEL_END_ON_INPUT, or none
    // This is read only when input is nullptr. The two endings that use a line of input pass 0
    // here.
    int signalNumber;  // else this signal
};

// What the first instance does before it is ended: nothing, show kept.cxt, or serve an encrypt job
// sent by a second process.
enum class TBetween { Nothing, View, Job };

// Each test runs six full cycles in the same folder: end the program, read the settings back,
// start it again.
class Endings : public Instances {
protected:
    void SetUp() override
    {
        Instances::SetUp();
        // kept.cxt is coded with the user's algorithms. The next start can show its text only if
        // the ending saved those algorithms.
        writeFile(dir / "files/kept.txt", std::string(kKeptText) + "\n");
        userCoding(dir / "files/kept.txt", dir / "files/kept.cxt");
        writeFile(dir / "files/job.txt", "coded by a job\n");
        // This is the library's coding of job.txt with the user's algorithms. Comparing the job's
        // output with it shows the running instance used them.
        expectedJob = userCoding(dir / "files/job.txt", dir / "job.expected");
    }

    static std::string userCoding(const std::string& file, const std::string& out)
    {
        return libraryCoding(file, out, kUserHash, kUserCipher);
    }

    // What an earlier run left: RetainPW as given (none: the default) and
    // the user's algorithms stored.
    void prepareSettings(std::optional<int> retainSeconds)
    {
        // The file is removed so that each of the six cycles starts only from what this method
        // writes.
        fs::remove(dir / "prog/Morvel.ini");
        // With no value, RetainPW is left unwritten, so the default applies.
        if (retainSeconds)
            writeSettings(*retainSeconds);
        TSettings earlier(dir / "prog");
        earlier.Read();
        THashManager hashes;
        TCipherManager ciphers;
        // ChooseAlgorithms runs with empty names before the managers are set to the user's
        // algorithms and saved.
        earlier.ChooseAlgorithms(hashes, ciphers, "", "");
        hashes.SetAlgorithm(kUserHash);
        ciphers.SetAlgorithm(kUserCipher);
        earlier.SaveAlgorithms(hashes, ciphers, 0);
    }

    void endAndStartAgain(const TEnding& ending, std::optional<int> retainSeconds, TBetween between)
    {
        prepareSettings(retainSeconds);
        // job.cxt is removed so that the check at the end of the job reads this cycle's output,
        // not an earlier cycle's.
        fs::remove(dir / "files/job.cxt");
        QWidget owner;
        // While this map is held, the started program is not the last instance. Resetting the map
        // further down makes the program's own ending the one that saves.
        std::unique_ptr<TShareMap> map = publishPassword(owner, false);
        QStringList arguments;
        if (between == TBetween::View)
            arguments << QString::fromStdString(dir / "files/kept.cxt");
        // With these hooks, a line written to the program's input can end it, and output lines
        // such as "visible=1" and "line=..." can be checked. The program is ready once visible=1
        // appears.
        auto only = start(arguments, {"MORVEL_END_ON_INPUT", "MORVEL_PRINT_MESSAGES"});
        ASSERT_TRUE(only->WaitForOutput("visible=1\n")) << only->Output();
        if (between == TBetween::View) {
            EXPECT_NE(only->Output().find(std::string("line=") + kKeptText + "\n"), std::string::npos)
                << only->Output();
        }
        if (between == TBetween::Job) {
            // A second process with -DDE acts as a client of the running instance. Its reply
            // counts what was written, skipped and failed.
            auto client = start({"-DDE", dde("encrypt", dir / "files/job.txt")});
            EXPECT_EQ(client->WaitForExit(), 0);
            EXPECT_EQ(client->Output(), "OK 1 written, 0 skipped, 0 failed\n");
            EXPECT_EQ(readFile(dir / "files/job.cxt"), expectedJob);
        }
        map.reset(); // the instance is the last one: its end saves

        // Writes "close" or "quit" as one line to the program's input.
        if (ending.input != nullptr)
            only->Write(std::string(ending.input) + "\n");
        else
            only->Signal(ending.signalNumber);
        // Every ending, signals included, must end with exit code 0.
        ASSERT_EQ(only->WaitForExit(), 0) << only->Output();

        // Reads back the settings file the ending wrote. With empty names, ChooseAlgorithms must
        // succeed and pick the stored algorithms.
        TSettings stored(dir / "prog");
        stored.Read();
        THashManager hashes;
        TCipherManager ciphers;
        EXPECT_TRUE(stored.ChooseAlgorithms(hashes, ciphers, "", ""));
        EXPECT_EQ(hashes.Algorithm(), kUserHash);
        EXPECT_EQ(ciphers.Algorithm(), kUserCipher);

        // The map is published again, so the next start runs under the same conditions as the
        // first one.
        map = publishPassword(owner, false);
        // The next start opens kept.cxt and exits. Seeing its text in the text pane shows it was
        // decrypted with the stored algorithms.
        auto next = start({QString::fromStdString(dir / "files/kept.cxt")}, {"MORVEL_EXIT_AFTER_START"});
        EXPECT_EQ(next->WaitForExit(), 0);
        EXPECT_NE(next->Output().find(std::string("pane=text\nline=") + kKeptText + "\n"), std::string::npos)
            << next->Output();
    }

    // Every ending with RetainPW 0 and the default, each with nothing, a
    // view or a job before it.
    void checkEnding(const TEnding& ending)
    {
        // Two RetainPW settings times three actions before the end gives six traced cycles per
        // ending.
        const std::pair<const char*, std::optional<int>> retains[] = {{"RetainPW 0", 0}, {"RetainPW default", {}}};
        const std::pair<const char*, TBetween> betweens[] = {{"nothing between", TBetween::Nothing},
                                                             {"a view between", TBetween::View},
                                                             {"a job between", TBetween::Job}};
        for (const auto& [retainName, retain] : retains)
            for (const auto& [betweenName, between] : betweens) {
                SCOPED_TRACE(std::string(ending.name) + ", " + retainName + ", " + betweenName);
                endAndStartAgain(ending, retain, between);
            }
    }

    // Set in SetUp and compared only in the cycles with a job.
    std::string expectedJob;
};

TEST_F(Endings, WindowCloseKeepsTheUsersAlgorithms)
{
    // The signal number 0 is unused, because an input line is given.
    checkEnding({"window close", "close", 0});
}

TEST_F(Endings, QuitKeepsTheUsersAlgorithms)
{
    checkEnding({"Quit", "quit", 0});
}

TEST_F(Endings, SigtermKeepsTheUsersAlgorithms)
{
    // The signal endings pass no input line, so the signal is sent instead.
    checkEnding({"SIGTERM", nullptr, SIGTERM});
}

TEST_F(Endings, SigintKeepsTheUsersAlgorithms)
{
    checkEnding({"SIGINT", nullptr, SIGINT});
}

TEST_F(Endings, SighupKeepsTheUsersAlgorithms)
{
    checkEnding({"SIGHUP", nullptr, SIGHUP});
}

} // namespace
} // namespace morvel::test
