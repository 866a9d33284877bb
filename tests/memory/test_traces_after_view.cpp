// What a file leaves outside its pane once it is no longer shown: the
// selections other X clients read, the pictures a page had cached, the
// pixels in the hidden window's buffers; and the password in the shared
// block when the X server goes. The real program under its own X server,
// driven as a user drives it, its memory read through /proc/PID/mem.

#include "components/base/display_key.h"
#include "tests/common/pdf_objects.h"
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
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>

namespace morvel::test {
namespace {

// Only a bound for a program that hangs: every wait ends as soon as what it
// waits for comes, and on a busy machine it comes late.
constexpr int kWaitMs = 120000;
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
        blockName = "run/Morvel_MemShare@" + DisplayKeyOf(server->Display(), "");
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

    // The block of the server's display, also once the server is gone.
    std::string block() const { return readFile(dir / blockName); }

    ScratchFolder dir;
    MemoryRuntimeFolder runtime{dir / "run"};
    std::unique_ptr<TXvfb> server;
    std::unique_ptr<TStartedProgram> morvel;
    std::unique_ptr<TXKeys> keys;
    std::string blockName;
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
        // The view is done once its file lies in memory; then no other may.
        for (const TKind& kind : kinds)
            if (shown != nullptr && std::string(kind.name) == shown)
                WaitForText(morvel->Pid(), kind.marker, kWaitMs);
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
        // The whole picture is the link; its target sorts last (see the step
        // to the picture).
        {"e.html", "<html><body><a href=\"q.html\"><img src=\"p1.bmp\" border=0></a></body></html>"},
        {"q.html", "<html><body>the second page</body></html>"},
        {"g.bmp", markedBmp(200, 100, 2)},
        {"p1.bmp", markedBmp(400, 200, 1)},
    };
    const char* encrypted[] = {"d.ctf", "e.chtml", "q.chtml", "g.cmp", "p1.cmp"};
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
    ASSERT_TRUE(keys->FocusWindow(morvel->Pid(), " - q.chtml", kWaitMs)) << "the link was not followed";
    settle();
    expectCopies("then its link followed", nullptr);

    // Stepping goes on from the file the link was followed from: one press
    // reaches the picture, however long it takes to come. (A second press
    // while a busy machine was slow to show it went on to p1.cmp, whose
    // pixels are the page picture's.)
    keys->Press("n", true);
    ASSERT_TRUE(keys->FocusWindow(morvel->Pid(), " - g.cmp", kWaitMs)) << "the picture did not come";
    settle();
    expectCopies("then a picture (Ctrl+N)", "shown picture");

    ASSERT_TRUE(keys->CloseWindow(morvel->Pid(), " - g.cmp", kWaitMs)) << "the window did not close";
    settle();
    expectCopies("then the window closed (lingering)", nullptr);
    expectSelectionsWithoutRichText("then the window closed (lingering)");
}

// A PDF of one page whose text stream is not compressed, so that the
// document's bytes hold Marker as they stand.
std::string markedPdf(const std::string& marker)
{
    const std::string content = "BT /F1 24 Tf 72 700 Td (" + marker + ") Tj ET";
    return PdfOfObjects({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
        "/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
    });
}

// The child of Parent running Name, or 0.
pid_t childNamed(pid_t parent, const std::string& name)
{
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string id = entry.path().filename().string();
        if (id.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream file(entry.path() / "stat");
        const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const std::size_t open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos || stat.substr(open + 1, close - open - 1) != name)
            continue;
        int ppid = 0;
        char state = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == parent)
            return static_cast<pid_t>(std::stoi(id));
    }
    return 0;
}

// A PDF is never in the program: its helper holds it while it is shown, and
// the helper and all it held go once it is not.
TEST_F(Traces, APdfLivesInItsHelperAloneAndGoesWithIt)
{
    constexpr const char* kPdfMarker = "Qx7PdfMarkerWord";
    writeFile(dir / "files/d.pdf", markedPdf(kPdfMarker));
    EncryptFile(dir / "files/d.pdf", dir / "files/d.cdf");
    writeFile(dir / "files/e.txt", "the next file\n");
    EncryptFile(dir / "files/e.txt", dir / "files/e.cxt");
    ASSERT_TRUE(start(dir / "files/d.cdf", " - d.cdf")) << "the PDF did not come";

    pid_t helper = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (helper == 0 && std::chrono::steady_clock::now() < until) {
        helper = childNamed(morvel->Pid(), "morvel-pdf");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_NE(helper, 0) << "no helper shows the PDF";
    std::string problem;
    const TPlaces inHelper = WaitForText(helper, kPdfMarker, kWaitMs, &problem);
    if (inHelper.Bytes < 0)
        GTEST_SKIP() << problem << " (run as root)";
    const TPlaces inProgram = CountInProcess(morvel->Pid(), kPdfMarker);
    std::printf("%-44s %-16s program %5d  helper %5d\n", "an encrypted PDF shown", "PDF", inProgram.Total(),
                inHelper.Total());
    EXPECT_GT(inHelper.Total(), 0) << "the helper holds the document, or the probe finds nothing";
    EXPECT_EQ(inProgram.Total(), 0) << "the program itself holds no copy of the document";

    keys->Press("n", true);
    ASSERT_TRUE(keys->FocusWindow(morvel->Pid(), " - e.cxt", kWaitMs));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_NE(::kill(helper, 0), 0) << "the helper outlived its document";
    EXPECT_EQ(childNamed(morvel->Pid(), "morvel-pdf"), 0);
    const TPlaces after = CountInProcess(morvel->Pid(), kPdfMarker);
    std::printf("%-44s %-16s program %5d  helper gone\n", "then a text (Ctrl+N)", "PDF", after.Total());
    EXPECT_EQ(after.Total(), 0);
    EXPECT_LE(CountInProcess(morvel->Pid(), kMemoryPassword).Total(), 2);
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
