// What a file leaves outside its pane once it is no longer shown: the
// selections other X clients read, the pictures a page had cached, the
// pixels in the hidden window's buffers; and the password in the shared
// block when the X server goes. The real program under its own X server,
// driven as a user drives it, its memory read through /proc/PID/mem.

#include "tests/components/scratch_folder.h"
#include "tests/journey/x_server.h"
#include "tests/memory/process_memory.h"
#include "tests/memory/started_program.h"
#include "tests/memory/x_keys.h"
#include "tests/memory/x_selection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace morvel::test {
namespace {

constexpr int kWaitMs = 30000;
constexpr const char* kRichMarker = "Qx7RichMarkerWord";

// A picture whose rows are all one run of colours no library holds by
// itself; Seed tells two pictures apart. 24-bit BMP, so that the file's
// bytes never look like the decoded pixels.
std::string markedBmp(int width, int height, int seed)
{
    const auto colour = [seed](int x, int channel) {
        return static_cast<char>((x * (7 + 6 * channel) + seed * (31 - 7 * channel) + 11 + 45 * channel) & 0xff);
    };
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    const auto le32 = [](std::string& out, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>((value >> (8 * i)) & 0xff);
    };
    const auto le16 = [](std::string& out, std::uint16_t value) {
        out += static_cast<char>(value & 0xff);
        out += static_cast<char>(value >> 8);
    };
    std::string bmp = "BM";
    le32(bmp, static_cast<std::uint32_t>(54 + rowBytes * height));
    le32(bmp, 0);
    le32(bmp, 54);
    le32(bmp, 40);
    le32(bmp, static_cast<std::uint32_t>(width));
    le32(bmp, static_cast<std::uint32_t>(height));
    le16(bmp, 1);
    le16(bmp, 24);
    for (const std::uint32_t value : {0u, static_cast<std::uint32_t>(rowBytes * height), 2835u, 2835u, 0u, 0u})
        le32(bmp, value);
    std::string row;
    for (int x = 0; x < width; ++x)
        for (int channel = 0; channel < 3; ++channel)
            row += colour(x, channel);
    row.resize(static_cast<std::size_t>(rowBytes), '\0');
    for (int y = 0; y < height; ++y)
        bmp += row;
    return bmp;
}

// Sixteen pixels of that run as a decoded picture and a window's buffer hold
// them: blue, green, red and an opaque byte.
std::string decodedRun(int seed)
{
    const std::string bmp = markedBmp(32, 1, seed);
    std::string run;
    for (int x = 8; x < 24; ++x)
        run += bmp.substr(static_cast<std::size_t>(54 + 3 * x), 3) + '\xff';
    return run;
}

// An X server the test may end, and the program on it with the password
// typed into its first prompt.
class ProgramOnX : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = std::make_unique<TXvfb>();
        if (!server->Start())
            GTEST_SKIP() << "no X server: " << server->Problem();
        PrepareProgramFolder(dir.path());
    }

    // Started on File; true once the password is typed and File shows.
    bool start(const std::string& file, const std::string& title)
    {
        morvel = std::make_unique<TStartedProgram>(dir.path(), server->Display(), std::vector<std::string>{file});
        keys = std::make_unique<TXKeys>(server->Display());
        if (morvel->Pid() <= 0 || !keys->Connected() || !keys->FocusWindow(morvel->Pid(), "Enter Password", kWaitMs))
            return false;
        keys->Type(kMemoryPassword);
        keys->Press("Return");
        return keys->FocusWindow(morvel->Pid(), title, kWaitMs);
    }

    std::string block() const { return readFile(dir / "run/Morvel_MemShare"); }

    ScratchFolder dir;
    MemoryRuntimeFolder runtime{dir / "run"};
    std::unique_ptr<TXvfb> server;
    std::unique_ptr<TStartedProgram> morvel;
    std::unique_ptr<TXKeys> keys;
};

struct TKind {
    const char* name;
    std::string marker;
};

class Traces : public ProgramOnX {
protected:
    void SetUp() override
    {
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "the sanitizer's allocator keeps freed blocks in quarantine";
#endif
        ProgramOnX::SetUp();
    }

    // Copies of every kind after a step: those of Shown are expected, of no
    // other kind. False when the memory cannot be read.
    bool expectCopies(const char* step, const char* shown)
    {
        for (const TKind& kind : kinds) {
            std::string problem;
            const TPlaces places = CountInProcess(morvel->Pid(), kind.marker, &problem);
            if (places.Bytes < 0)
                return false;
            std::printf("%-44s %-16s %5d\n", step, kind.name, places.Total());
            if (shown != nullptr && std::string(kind.name) == shown)
                EXPECT_GT(places.Total(), 0) << step << ": the file shown is in memory, or the probe finds nothing";
            else
                EXPECT_EQ(places.Total(), 0) << step << ": " << kind.name << " outlived its view";
        }
        // The session's locked buffer and the shared block, no more (a
        // lazily bound call once left a register copy on a stack).
        const TPlaces password = CountInProcess(morvel->Pid(), kMemoryPassword);
        std::printf("%-44s %-16s %5d\n", step, "password", password.Total());
        EXPECT_LE(password.Total(), 2) << step;
        std::fflush(stdout);
        return true;
    }

    // The selections other clients read hold nothing of the rich text.
    void expectSelectionsWithoutRichText(const char* step)
    {
        for (const char* selection : {"primary", "clipboard"}) {
            const auto text = ReadSelection(server->Display(), selection);
            if (text) {
                EXPECT_EQ(text->find(kRichMarker), std::string::npos) << step << ": the " << selection << " selection";
            }
        }
    }

    const TKind kinds[3] = {
        {"rich text", kRichMarker}, {"page picture", decodedRun(1)}, {"shown picture", decodedRun(2)}};
};

TEST_F(Traces, NothingOfAFileStaysOnceItIsNoLongerShown)
{
    std::string rtf = "{\\rtf1\\ansi ";
    for (int i = 0; i < 2000; ++i)
        rtf += std::string(kRichMarker) + " " + std::to_string(i) + "\\par ";
    rtf += "}";
    const std::pair<const char*, std::string> files[] = {
        {"d.rtf", rtf},
        // The whole picture is the link.
        {"e.html", "<html><body><a href=\"f.html\"><img src=\"p1.bmp\" border=0></a></body></html>"},
        {"f.html", "<html><body>the second page</body></html>"},
        {"g.bmp", markedBmp(200, 100, 2)},
        {"p1.bmp", markedBmp(400, 200, 1)},
    };
    const char* encrypted[] = {"d.ctf", "e.chtml", "f.chtml", "g.cmp", "p1.cmp"};
    for (std::size_t i = 0; i < std::size(files); ++i) {
        writeFile(dir / ("files/" + std::string(files[i].first)), files[i].second);
        EncryptFile(dir / ("files/" + std::string(files[i].first)), dir / ("files/" + std::string(encrypted[i])));
    }
    ASSERT_TRUE(start(dir / "files/d.ctf", " - d.ctf")) << "the rich text did not come";

    const auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(500)); };
    keys->Press("a", true);
    settle();
    if (!expectCopies("an encrypted RTF, all selected (Ctrl+A)", "rich text"))
        GTEST_SKIP() << "the program is not dumpable: only a privileged reader sees its memory (run as root)";
    if (const auto primary = ReadSelection(server->Display(), "primary")) {
        EXPECT_EQ(primary->find(kRichMarker), std::string::npos) << "a selection alone offers the text to every client";
    }

    keys->Press("c", true);
    settle();
    if (const auto clipboard = ReadSelection(server->Display(), "clipboard")) {
        EXPECT_NE(clipboard->find(kRichMarker), std::string::npos) << "an explicit Copy still copies";
    }

    keys->Press("n", true);
    ASSERT_TRUE(keys->FocusWindow(morvel->Pid(), " - e.chtml", kWaitMs));
    settle();
    expectCopies("then a page with a picture (Ctrl+N)", "page picture");
    expectSelectionsWithoutRichText("then a page with a picture (Ctrl+N)");

    keys->Click(100, 120);
    ASSERT_TRUE(keys->FocusWindow(morvel->Pid(), " - f.chtml", kWaitMs)) << "the link was not followed";
    settle();
    expectCopies("then its link followed", nullptr);

    bool pictureShown = false;
    for (int press = 0; press < 4 && !pictureShown; ++press) {
        keys->Press("n", true);
        pictureShown = keys->FocusWindow(morvel->Pid(), " - g.cmp", 3000);
    }
    ASSERT_TRUE(pictureShown);
    settle();
    expectCopies("then a picture (Ctrl+N)", "shown picture");

    ASSERT_TRUE(keys->CloseWindow(morvel->Pid(), " - g.cmp", kWaitMs)) << "the window did not close";
    settle();
    expectCopies("then the window closed (lingering)", nullptr);
    expectSelectionsWithoutRichText("then the window closed (lingering)");
}

// The toolkit ends the program when its X connection breaks (a logout, a
// crashed server): the block must not keep the password in plain.
TEST_F(ProgramOnX, AKilledXServerLeavesNoPasswordInTheBlock)
{
    writeFile(dir / "files/a.txt", "a text\n");
    EncryptFile(dir / "files/a.txt", dir / "files/a.cxt");
    ASSERT_TRUE(start(dir / "files/a.cxt", " - a.cxt"));
    ASSERT_NE(block().find(std::string("PW=") + kMemoryPassword), std::string::npos) << "the password was shared";

    keys.reset();
    server.reset();
    ASSERT_TRUE(morvel->WaitForEnd(kWaitMs)) << "the program outlived its display";
    const std::string text = block();
    EXPECT_EQ(text.find("PW="), std::string::npos) << text.substr(0, text.find('\0'));
}

} // namespace
} // namespace morvel::test
