// One user on two displays: the instances on each share their own block and
// DDE service, so a file opened on one display opens there, never in an
// instance whose window is on the other; a display named another way (the
// screen, "unix") is still the same display.

#include "components/base/display_key.h"
#include "tests/app/instance_fixture.h"

namespace morvel::test {
namespace {

using InstanceDisplays = Instances;

constexpr const char* kFirstDisplay = ":7";
constexpr const char* kSecondDisplay = ":8";

std::string onDisplay(const char* display)
{
    return std::string("DISPLAY=") + display;
}

TEST_F(InstanceDisplays, AFileOpenedOnAnotherDisplayOpensThere)
{
    writeSettings(10);
    writeFile(dir / "files/there.txt", "shown on the second display\n");
    writeFile(dir / "files/here.txt", "handed over on the first display\n");
    const auto lingeringOnFirst = [this] {
        const std::string text = readFile(dir / ("run/Morvel_MemShare@" + DisplayKeyOf(kFirstDisplay, "")));
        return text.find("EXITING=TRUE\r\n") != std::string::npos;
    };
    const std::string first = onDisplay(kFirstDisplay);
    auto lingering = start({}, {"MORVEL_CLOSE_AFTER_START", first.c_str()});
    ASSERT_TRUE(lingering->WaitForOutput("visible=1\n"));
    ASSERT_TRUE(waitUntil(lingeringOnFirst));
    const std::string before = lingering->Output();

    const std::string second = onDisplay(kSecondDisplay);
    auto there = start({QString::fromStdString(dir / "files/there.txt")}, {"MORVEL_EXIT_AFTER_START", second.c_str()});
    EXPECT_EQ(there->WaitForExit(), 0);
    EXPECT_NE(there->Output().find("pane=text\nline=shown on the second display\nvisible=1\n"), std::string::npos)
        << there->Output();
    EXPECT_TRUE(lingeringOnFirst());
    EXPECT_EQ(lingering->Output(), before);

    const std::string sameAsFirst = onDisplay("unix:7.0");
    auto here =
        start({QString::fromStdString(dir / "files/here.txt")}, {"MORVEL_EXIT_AFTER_START", sameAsFirst.c_str()});
    EXPECT_EQ(here->WaitForExit(), 0);
    EXPECT_EQ(here->Output(), "");
    EXPECT_TRUE(lingering->WaitForOutput("pane=text\nline=handed over on the first display\nvisible=1\n"))
        << lingering->Output();
}

// "morvel -DDE MACRO" on the second display finds no server there and
// serves the macro itself; the first display's server hears nothing of it.
TEST_F(InstanceDisplays, AMacroGivenOnAnotherDisplayIsServedThere)
{
    writeSettings(0);
    const std::string file = dir / "files/a.txt";
    writeFile(file, "decrypted on the second display\n");
    const std::string plain = readFile(file);
    libraryCoding(file, dir / "files/a.cxt");
    fs::remove(file);

    const std::string first = onDisplay(kFirstDisplay);
    auto serving = start({}, {"MORVEL_END_ON_INPUT", "MORVEL_PASSWORD_ANSWERS=", first.c_str()});
    ASSERT_TRUE(serving->WaitForOutput("visible=1\n"));
    EXPECT_TRUE(fs::exists(dir / ("run/morvel-System@" + DisplayKeyOf(kFirstDisplay, ""))));

    const std::string second = onDisplay(kSecondDisplay);
    const std::string password = std::string("MORVEL_PASSWORD_ANSWERS=") + kPassword;
    auto macro = start({"-DDE", dde("decrypt", dir / "files/a.cxt")}, {password.c_str(), second.c_str()});
    EXPECT_EQ(macro->WaitForExit(), 0);
    EXPECT_NE(macro->Output().find("prompt="), std::string::npos) << macro->Output();
    EXPECT_NE(macro->Output().find("OK 1 written, 0 skipped, 0 failed\n"), std::string::npos) << macro->Output();
    EXPECT_EQ(readFile(file), plain);
    EXPECT_EQ(serving->Output().find("prompt="), std::string::npos) << serving->Output();
    EXPECT_TRUE(serving->Running());
}

} // namespace
} // namespace morvel::test
