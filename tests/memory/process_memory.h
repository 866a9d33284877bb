#pragma once
// Reads another process's memory the way a debugger does (/proc/PID/maps and
// /proc/PID/mem) and counts where a text lies in it.

#include <sys/types.h>

#include <string>

namespace morvel::test {

// Places of Text in every readable mapping of process Pid, as 8-bit bytes
// and as UTF-16 (little-endian, each byte widened). -1 when the memory
// cannot be read.
struct TPlaces {
    int Bytes = 0;
    int Utf16 = 0;
    int Total() const { return Bytes + Utf16; }
};
TPlaces CountInProcess(pid_t pid, const std::string& text, std::string* problem = nullptr);

// The places of Text once it lies in process Pid's memory, waiting at most
// TimeoutMs: a program on a busy machine gets to its work late, so a test
// asks for what it waits for, not for a time it guessed. Nothing found at
// the end, or unreadable memory, is returned as it is.
TPlaces WaitForText(pid_t pid, const std::string& text, int timeoutMs, std::string* problem = nullptr);

} // namespace morvel::test
