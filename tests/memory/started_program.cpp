/*
 * Sets up and runs the real program for the memory tests. EncryptFile encrypts a file with
 * "Blowfish" and "Message Digest 4" under kMemoryPassword and deletes the plain copy;
 * PrepareProgramFolder makes the prog, files and config subfolders and installs the program into
 * prog. TStartedProgram spawns that installed executable with the given arguments and an
 * environment built from the caller's plus the display, run and config folders and the xcb
 * platform. On destruction it kills the program with SIGKILL and reaps it, unless WaitForEnd has
 * reaped it already.
 */
#include "tests/common/installed_program.h"
#include "tests/common/program_environment.h"
#include "tests/memory/started_program.h"

#include "crypto/managers.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace morvel::test {

namespace fs = std::filesystem;

void EncryptFile(const std::string& plain, const std::string& out)
{
    THashManager hashes;
    TCipherManager ciphers;
    // The hash manager is attached and both algorithms are chosen before InitKey takes the
    // password.
    ciphers.SetHashManager(&hashes);
    hashes.SetAlgorithm("Message Digest 4"); // what a first start offers
    ciphers.SetAlgorithm("Blowfish");
    ciphers.InitKey(kMemoryPassword);
    ciphers.EncodeFileTo(plain, out);
    // Only the encrypted copy stays on disk for the program to open.
    fs::remove(plain);
}

std::string PrepareProgramFolder(const std::string& folder)
{
    for (const char* sub : {"prog", "files", "config"})
        fs::create_directories(folder + "/" + sub);
    return InstallProgram(folder + "/prog");
}

TStartedProgram::TStartedProgram(const std::string& folder, const std::string& display,
                                 const std::vector<std::string>& arguments)
{
    const std::string executable = folder + "/prog/morvel";
    // argv and envp point into executable, arguments and env, all of which stay alive until
    // posix_spawn has returned.
    std::vector<char*> argv{const_cast<char*>(executable.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    TEnvironmentValues values = TestPlace(display, folder + "/run", folder + "/config");
    values.emplace_back("QT_QPA_PLATFORM", "xcb");
    std::vector<std::string> env = ProgramEnvironment(CallersEnvironment(), values);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    // A failed spawn sets pid_ to -1, so Pid() shows it and the destructor kills nothing.
    if (posix_spawn(&pid_, executable.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
        pid_ = -1;
}

TStartedProgram::~TStartedProgram()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

bool TStartedProgram::WaitForEnd(int timeoutMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (pid_ > 0 && std::chrono::steady_clock::now() < until) {
        int status = 0;
        // WNOHANG lets the loop poll every 20 ms; once the program is reaped, pid_ is cleared so
        // the destructor neither kills nor waits on it again.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A program already reaped or never started counts as ended, even when no time was left to
    // wait.
    return pid_ <= 0;
}

} // namespace morvel::test
