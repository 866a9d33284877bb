#pragma once
// The real program as the memory suites start it: a copy in a program folder
// of the test's own, started as from a shell on a display, ended with the
// test; and the files it shows, encrypted as a first start offers.

#include <sys/types.h>

#include <string>
#include <vector>

namespace morvel::test {

inline constexpr const char* kMemoryPassword = "pw7unusualsecret";

// Plain to Out under kMemoryPassword; Plain is removed.
void EncryptFile(const std::string& plain, const std::string& out);

// The built program linked (or copied) into Folder/prog, beside a runtime,
// a files and a config folder; its path.
std::string PrepareProgramFolder(const std::string& folder);

class TStartedProgram {
public:
    // Folder as PrepareProgramFolder made it; the program runs on Display
    // with its runtime and config folders there.
    TStartedProgram(const std::string& folder, const std::string& display, const std::vector<std::string>& arguments);
    ~TStartedProgram();
    TStartedProgram(const TStartedProgram&) = delete;
    TStartedProgram& operator=(const TStartedProgram&) = delete;

    pid_t Pid() const { return pid_; }
    // True once it ended, within TimeoutMs.
    bool WaitForEnd(int timeoutMs);

private:
    pid_t pid_ = -1;
};

} // namespace morvel::test
