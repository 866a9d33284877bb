// What a running program keeps of the files it showed: a real instance
// under its own X server, driven by the keys a user presses (the password
// typed into the prompt, Ctrl+N to the next file), its memory read through
// /proc/PID/mem after each step. The file shown may be there; no earlier one
// may, nor any once the window is closed (the instance lingers with the
// password); the typed password lies in at most two places (the session's
// locked buffer and the shared block).

#include "crypto/managers.h"
#include "tests/components/scratch_folder.h"
#include "tests/journey/x_server.h"
#include "tests/memory/process_memory.h"
#include "tests/memory/x_keys.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace morvel::test {
namespace {

namespace fs = std::filesystem;

constexpr int kWaitMs = 30000;
constexpr const char* kPassword = "pw7unusualsecret";
constexpr int kMarkers = 2000;

// Marker words no library holds by itself.
constexpr const char* kTextMarker = "Qx7TextMarkerLine";
constexpr const char* kPageMarker = "Qx7PageMarkerWord";
constexpr const char* kPlainMarker = "Qx7PlainMarkerLine";

void encryptFile(const std::string& plain, const std::string& out)
{
    THashManager hashes;
    TCipherManager ciphers;
    ciphers.SetHashManager(&hashes);
    hashes.SetAlgorithm("Message Digest 4"); // what a first start offers
    ciphers.SetAlgorithm("Blowfish");
    ciphers.InitKey(kPassword);
    ciphers.EncodeFileTo(plain, out);
    fs::remove(plain);
}

// The program, started as from a shell, ended with its test.
class Program {
public:
    Program(const std::string& executable, const std::vector<std::string>& arguments,
            const std::vector<std::string>& environment)
    {
        std::vector<char*> argv{const_cast<char*>(executable.c_str())};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e)
            if (!std::string(*e).starts_with("MORVEL_") && !std::string(*e).starts_with("QT_QPA_PLATFORM="))
                env.emplace_back(*e);
        env.insert(env.end(), environment.begin(), environment.end());
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        if (posix_spawn(&pid_, executable.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
            pid_ = -1;
    }
    ~Program()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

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
    fs::create_directories(dir / "prog");
    fs::create_directories(dir / "files");
    fs::create_directories(dir / "config");
    const std::string program = dir / "prog/morvel";
    std::error_code linkError;
    fs::create_hard_link(MORVEL_BIN_DIR "/morvel", program, linkError);
    if (linkError)
        fs::copy_file(MORVEL_BIN_DIR "/morvel", program);

    std::string text, page = "<html><body><p>", plain;
    for (int i = 0; i < kMarkers; ++i) {
        text += std::string(kTextMarker) + " " + std::to_string(i) + "\n";
        page += std::string(kPageMarker) + " ";
        plain += std::string(kPlainMarker) + " " + std::to_string(i) + "\n";
    }
    page += "</p></body></html>\n";
    writeFile(dir / "files/a.txt", text);
    encryptFile(dir / "files/a.txt", dir / "files/a.cxt");
    writeFile(dir / "files/b.html", page);
    encryptFile(dir / "files/b.html", dir / "files/b.chtml");
    writeFile(dir / "files/c.txt", plain);

    Program morvel(program, {dir / "files/a.cxt"},
                   {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.Display(), "XDG_RUNTIME_DIR=" + dir / "run",
                    "XDG_CONFIG_HOME=" + dir / "config"});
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
