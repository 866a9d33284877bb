// A start whose password prompt is cancelled shows nothing; Space and
// Backspace then step through the folder of the file the start named, from
// that file, not through the folder the program was started in.

#include "tests/app/instance_fixture.h"

namespace morvel::test {
namespace {

using StartSteps = Instances;

TEST_F(StartSteps, AfterCancelAtTheStartsPromptTheKeysStepThroughThatFilesFolder)
{
    writeSettings(0); // Quit ends at once
    fs::create_directories(dir / "files/album");
    fs::create_directories(dir / "elsewhere");
    writeFile(dir / "files/album/a.txt", "first words\n");
    writeFile(dir / "files/album/b.txt", "secret words\n");
    libraryCoding(dir / "files/album/b.txt", dir / "files/album/b.cxt");
    fs::remove(dir / "files/album/b.txt");
    writeFile(dir / "files/album/c.txt", "last words\n");
    writeFile(dir / "elsewhere/x.txt", "words from where the program started\n");

    struct Step {
        const char* key;
        const char* shows;
    };
    for (const Step step : {Step{"space", "last words"}, Step{"backspace", "first words"}}) {
        SCOPED_TRACE(step.key);
        auto only = start({QString::fromStdString(dir / "files/album/b.cxt")},
                          {"MORVEL_END_ON_INPUT", "MORVEL_PASSWORD_ANSWERS="}, dir / "elsewhere");
        ASSERT_TRUE(only->WaitForOutput("visible=1\n")) << only->Output();
        EXPECT_NE(only->Output().find("prompt="), std::string::npos) << only->Output();
        EXPECT_NE(only->Output().find("pane=none\n"), std::string::npos) << only->Output();
        only->Write(std::string(step.key) + "\n");
        EXPECT_TRUE(only->WaitForOutput(std::string("pane=text\nline=") + step.shows + "\n")) << only->Output();
        only->Write("quit\n");
        EXPECT_EQ(only->WaitForExit(), 0) << only->Output();
    }
}

} // namespace
} // namespace morvel::test
