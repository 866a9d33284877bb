// What a running program keeps of the files it showed: a real instance
// under its own X server, driven by the keys a user presses (the password
// typed into the prompt, Ctrl+N to the next file), its memory read through
// /proc/PID/mem after each step. The file shown may be there; no earlier one
// may, nor any once the window is closed (the instance lingers with the
// password); the typed password lies in at most two places (the session's
// locked buffer and the shared block).

#include "tests/components/scratch_folder.h"
#include "tests/journey/x_server.h"
#include "tests/memory/process_memory.h"
#include "tests/memory/started_program.h"
#include "tests/memory/x_keys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace morvel::test {
namespace {

namespace fs = std::filesystem;

// Only a bound for a program that hangs: every wait ends as soon as what it
// waits for comes, and on a busy machine it comes late.
constexpr int kWaitMs = 120000;
constexpr const char* kPassword = kMemoryPassword;
constexpr int kMarkers = 2000;

// Marker words no library holds by itself.
constexpr const char* kTextMarker = "Qx7TextMarkerLine";
constexpr const char* kPageMarker = "Qx7PageMarkerWord";
constexpr const char* kPlainMarker = "Qx7PlainMarkerLine";

struct TStep {
    const char* what;
    const char* shownMarker; // may be in memory; the others may not
};

TEST(PlaintextMemory, OnlyTheShownFileAndThePasswordTwice)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps freed blocks in quarantine";
#endif
    TXvfb server;
    if (!server.Start())
        GTEST_SKIP() << "no X server: " << server.Problem();
    ScratchFolder dir;
    MemoryRuntimeFolder runtime(dir / "run");
    PrepareProgramFolder(dir.path());

    std::string text, page = "<html><body><p>", plain;
    for (int i = 0; i < kMarkers; ++i) {
        text += std::string(kTextMarker) + " " + std::to_string(i) + "\n";
        page += std::string(kPageMarker) + " ";
        plain += std::string(kPlainMarker) + " " + std::to_string(i) + "\n";
    }
    page += "</p></body></html>\n";
    writeFile(dir / "files/a.txt", text);
    EncryptFile(dir / "files/a.txt", dir / "files/a.cxt");
    writeFile(dir / "files/b.html", page);
    EncryptFile(dir / "files/b.html", dir / "files/b.chtml");
    writeFile(dir / "files/c.txt", plain);

    TStartedProgram morvel(dir.path(), server.Display(), {dir / "files/a.cxt"});
    ASSERT_GT(morvel.Pid(), 0);
    TXKeys keys(server.Display());
    ASSERT_TRUE(keys.Connected());

    // The prompt of the first view: the password typed, then Enter.
    ASSERT_TRUE(keys.FocusWindow(morvel.Pid(), "Enter Password", kWaitMs));
    keys.Type(kPassword);
    keys.Press("Return");

    const TStep steps[] = {
        {"an encrypted text", kTextMarker},
        {"then an encrypted page (Ctrl+N)", kPageMarker},
        {"then a plain file (Ctrl+N)", kPlainMarker},
        {"then the window closed (lingering)", nullptr},
    };
    const char* titles[] = {" - a.cxt", " - b.chtml", " - c.txt"};
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(steps[i].what);
        if (i < std::size(titles))
            ASSERT_TRUE(keys.FocusWindow(morvel.Pid(), titles[i], kWaitMs)) << "the view did not come";
        else
            ASSERT_TRUE(keys.CloseWindow(morvel.Pid(), titles[i - 1], kWaitMs)) << "the window did not close";
        std::string problem;
        // The view is done once its file lies in memory; then no other may.
        if (steps[i].shownMarker != nullptr)
            WaitForText(morvel.Pid(), steps[i].shownMarker, kWaitMs);
        for (const char* marker : {kTextMarker, kPageMarker, kPlainMarker}) {
            const TPlaces places = CountInProcess(morvel.Pid(), marker, &problem);
            // The program is not dumpable: only a privileged reader sees its memory.
            if (places.Bytes < 0)
                GTEST_SKIP() << problem << " (run as root)";
            std::printf("%-36s %-20s 8-bit %5d  UTF-16 %5d\n", steps[i].what, marker, places.Bytes, places.Utf16);
            if (marker == steps[i].shownMarker)
                EXPECT_GT(places.Total(), 0) << "the file shown is in memory, or the probe finds nothing";
            else
                EXPECT_EQ(places.Total(), 0) << marker << " outlived its view";
        }
        const TPlaces password = CountInProcess(morvel.Pid(), kPassword, &problem);
        std::printf("%-36s %-20s 8-bit %5d  UTF-16 %5d\n", steps[i].what, "password", password.Bytes, password.Utf16);
        EXPECT_LE(password.Total(), 2) << "the session's buffer and the shared block, no more";
        std::fflush(stdout);
        if (i + 1 < std::size(titles))
            keys.Press("n", true);
    }
}

} // namespace
} // namespace morvel::test
