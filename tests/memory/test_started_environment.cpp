// The program the memory suites start runs on the suite's X server with the
// suite's folders, also from a terminal of a desktop whose display, runtime
// folder and Wayland display the suite inherits: each name once (of two, the
// first wins, and the desktop's came first), no Wayland display.

#include "tests/common/program_environment.h"
#include "tests/components/scratch_folder.h"
#include "tests/journey/x_server.h"
#include "tests/memory/started_program.h"

#include <gtest/gtest.h>

namespace morvel::test {
namespace {

using StringList = std::vector<std::string>;

TEST(StartedProgramEnvironment, TheSuitesDisplayAndFoldersOnceWhateverTheDesktop)
{
    TXvfb server;
    if (!server.Start())
        GTEST_SKIP() << "no X server: " << server.Problem();
    const TVariableInUse display("DISPLAY", ":77");
    const TVariableInUse runtimeFolder("XDG_RUNTIME_DIR", "/tmp/foreign-run");
    const TVariableInUse config("XDG_CONFIG_HOME", "/tmp/foreign-config");
    const TVariableInUse wayland("WAYLAND_DISPLAY", "wayland-9");
    ScratchFolder dir;
    MemoryRuntimeFolder runtime(dir / "run");
    PrepareProgramFolder(dir.path());
    TStartedProgram morvel(dir.path(), server.Display(), {});
    ASSERT_GT(morvel.Pid(), 0);
    const StringList environment = EnvironmentOf(morvel.Pid());
    ASSERT_FALSE(environment.empty());
    EXPECT_EQ(ValuesOf(environment, "DISPLAY"), StringList{server.Display()});
    EXPECT_EQ(ValuesOf(environment, "XDG_RUNTIME_DIR"), StringList{dir / "run"});
    EXPECT_EQ(ValuesOf(environment, "XDG_CONFIG_HOME"), StringList{dir / "config"});
    EXPECT_EQ(ValuesOf(environment, "WAYLAND_DISPLAY"), StringList{});
}

} // namespace
} // namespace morvel::test
