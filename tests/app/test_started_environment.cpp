// A program a test starts runs on the test's own display, with the test's
// own runtime and config folders, whatever the desktop the suite was started
// from: each of those names once (of two, the first wins), and no Wayland
// display of the caller's.

#include "tests/app/instance_fixture.h"
#include "tests/common/program_environment.h"

namespace morvel::test {
namespace {

using StringList = std::vector<std::string>;

TEST(ProgramEnvironment, TheTestsValuesReplaceTheCallersEachNameOnce)
{
    struct Case {
        const char* why;
        StringList caller;
        TEnvironmentValues values;
        StringList started;
    };
    const Case cases[] = {
        {"a desktop's display and folders",
         {"HOME=/h", "DISPLAY=:0", "XDG_RUNTIME_DIR=/run/user/1", "PATH=/bin"},
         TestPlace(":5", "/t/run", "/t/config"),
         {"HOME=/h", "PATH=/bin", "DISPLAY=:5", "XDG_RUNTIME_DIR=/t/run", "XDG_CONFIG_HOME=/t/config"}},
        {"a Wayland session", {"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:1"}, {{"DISPLAY", ":5"}}, {"DISPLAY=:5"}},
        {"the caller's own hooks",
         {"MORVEL_EXIT_AFTER_START=1", "LANG=C"},
         {{"MORVEL_PRINT_MESSAGES", "1"}},
         {"LANG=C", "MORVEL_PRINT_MESSAGES=1"}},
        {"a name twice in the caller's", {"DISPLAY=:0", "LANG=C", "LANG=de_DE"}, {}, {"DISPLAY=:0", "LANG=C"}},
        {"a name twice in the values: the first wins", {}, {{"DISPLAY", ":7"}, {"DISPLAY", ":5"}}, {"DISPLAY=:7"}},
        {"an entry without a value", {"ODD", "DISPLAY=:0"}, {{"DISPLAY", ":5"}}, {"ODD", "DISPLAY=:5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(ProgramEnvironment(c.caller, c.values), c.started);
    }
}

using StartedEnvironment = Instances;

TEST_F(StartedEnvironment, TheProgramHasTheTestsDisplayAndFoldersOnceAndNoWaylandDisplay)
{
    const TVariableInUse wayland("WAYLAND_DISPLAY", "wayland-9");
    const TVariableInUse config("XDG_CONFIG_HOME", "/tmp/foreign-config");
    writeSettings(0); // no lingering after the quit
    auto started = start({}, {"MORVEL_END_ON_INPUT"});
    ASSERT_TRUE(started->WaitForOutput("visible=1\n")) << started->Output();
    const StringList environment = EnvironmentOf(started->Pid());
    started->Write("quit\n");
    EXPECT_EQ(started->WaitForExit(), 0);
    ASSERT_FALSE(environment.empty());
    EXPECT_EQ(ValuesOf(environment, "DISPLAY"), StringList{kOffscreenDisplay});
    EXPECT_EQ(ValuesOf(environment, "XDG_RUNTIME_DIR"), StringList{dir / "run"});
    EXPECT_EQ(ValuesOf(environment, "XDG_CONFIG_HOME"), StringList{dir / "config"});
    EXPECT_EQ(ValuesOf(environment, "WAYLAND_DISPLAY"), StringList{});
}

} // namespace
} // namespace morvel::test
