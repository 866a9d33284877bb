// The real program, started with a file as a user's desktop would start it.

#include "app/window/share_map_values.h"
#include "components/widgets/share_map/share_map.h"
#include "crypto/managers.h"
#include "tests/common/byte_arguments.h"
#include "tests/common/program_environment.h"
#include "tests/components/scratch_folder.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QWidget>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace morvel::test {
namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    int exitCode = -1;
    std::string output;
};

class MainProgram : public ::testing::Test {
protected:
    // The display of the started program, which runs offscreen; this
    // process names the shared block by it as the program does.
    TVariableInUse displayInUse{"DISPLAY", std::string(kOffscreenDisplay)};
    TVariableInUse noWayland{"WAYLAND_DISPLAY", std::nullopt};
    ScratchFolder dir;
    MemoryRuntimeFolder runtime{dir / "run"};
    std::string stem = "e2e-" + std::to_string(::getpid());
    // A private runtime folder: the shared block of this test is its own.
    RuntimeFolderInUse runtimeInUse{dir / "run"};

    ProgramRun start(const std::string& file)
    {
        QProcess process;
        TEnvironmentValues values = TestPlace(kOffscreenDisplay, dir / "run", dir / "config");
        values.insert(values.end(), {{"QT_QPA_PLATFORM", "offscreen"}, {"MORVEL_EXIT_AFTER_START", "1"}});
        process.setProcessEnvironment(ProgramProcessEnvironment(values));
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(kByteShell, ShellArgumentsAsBytes(MORVEL_BIN_DIR "/morvel", {file}));
        ProgramRun run;
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "morvel did not end";
            return run;
        }
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.output = process.readAllStandardOutput().toStdString();
        return run;
    }

    // No file named after this test's stem in the program's work folder.
    void expectNoPlainCopyInTheWorkFolder()
    {
        const fs::path work = fs::path(MORVEL_BIN_DIR) / "temp";
        if (!fs::exists(work))
            return;
        for (const auto& entry : fs::directory_iterator(work))
            EXPECT_EQ(entry.path().filename().string().find(stem), std::string::npos) << entry.path();
    }
};

TEST_F(MainProgram, ShowsAPlainTextGivenOnTheCommandLine)
{
    const std::string file = dir / (stem + ".txt");
    writeFile(file, "plain words\n");
    const ProgramRun run = start(file);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.output.find("caption=Morvel V 0.07a (Freeware) - " + stem + ".txt\n"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("|not crypted|"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("pane=text\nline=plain words\n"), std::string::npos) << run.output;
}

TEST_F(MainProgram, ShowsAnEncryptedFileWithTheSharedPasswordAndLeavesNoPlainCopy)
{
    const std::string plain = dir / (stem + ".txt");
    const std::string encrypted = dir / ("files/" + stem + ".cxt");
    writeFile(plain, "secret words\n");
    fs::create_directories(dir / "files");
    {
        THashManager hashes;
        TCipherManager ciphers;
        ciphers.SetHashManager(&hashes);
        hashes.SetAlgorithm("Message Digest 4");
        ciphers.SetAlgorithm("Blowfish");
        ciphers.InitKey("secret");
        ciphers.EncodeFileTo(plain, encrypted);
    }

    // Another instance runs and has published its password.
    QWidget owner;
    TShareMap map(&owner);
    OpenInstanceMap(map);
    map.SetMapValue("PW", "secret");
    map.SetMapValue("mHA", "Message Digest 4");
    map.SetMapValue("mCA", "Blowfish");
    map.PublishStrings();

    const ProgramRun run = start(encrypted);
    map.CloseMap();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.output.find("caption=Morvel V 0.07a (Freeware) - " + stem + ".cxt\n"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("|crypted|"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("pane=text\nline=secret words\n"), std::string::npos) << run.output;
    EXPECT_EQ(fs::directory_iterator(dir / "files")->path().filename(), stem + ".cxt");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "files"), fs::directory_iterator()), 1);
    expectNoPlainCopyInTheWorkFolder();
}

// A name from an old archive, in Latin-1: the file it names shows, and the
// caption says its name with a stand-in for the byte that is no character.
TEST_F(MainProgram, ANameThatIsNoUtf8ShowsItsFile)
{
    const std::string file = dir / (stem + "-caf\xe9.txt");
    writeFile(file, "plain words\n");
    const ProgramRun run = start(file);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.output.find("pane=text\nline=plain words\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("caption=Morvel V 0.07a (Freeware) - " + stem + "-caf\uFFFD.txt\n"), std::string::npos)
        << run.output;
}

TEST_F(MainProgram, AMissingFileOpensAnEmptyWindow)
{
    const ProgramRun run = start(dir / "nothing.txt");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.output.find("caption=Morvel V 0.07a (Freeware)\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("pane=none\n"), std::string::npos) << run.output;
}

} // namespace
} // namespace morvel::test
