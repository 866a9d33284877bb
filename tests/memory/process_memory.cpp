/*
 * Counts a text in another process's readable memory, both as its raw bytes and as the same bytes
 * each followed by a zero byte. CountInProcess walks /proc/PID/maps and reads each readable region
 * through /proc/PID/mem in 1 MiB chunks, carrying the tail of one chunk into the next so a match
 * across the boundary counts once. WaitForText repeats the count every 100 ms until something is
 * found, the memory cannot be read or the deadline passes.
 */
#include "tests/memory/process_memory.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

namespace morvel::test {

namespace {

constexpr std::size_t kChunk = 1 << 20;

// Appends a zero after each byte, e.g. "ab" becomes "a\0b\0", which is the UTF-16LE form only for
// characters below 128.
std::string widened(const std::string& text)
{
    std::string wide;
    for (const char c : text) {
        wide += c;
        wide += '\0';
    }
    return wide;
}

} // namespace

TPlaces CountInProcess(pid_t pid, const std::string& text, std::string* problem)
{
    TPlaces places;
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    const int mem = ::open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY);
    if (!maps || mem < 0) {
        if (problem)
            *problem = "cannot open the memory of process " + std::to_string(pid);
        if (mem >= 0)
            ::close(mem);
        return {-1, -1};
    }
    const std::string wide = widened(text);
    // Overlap between chunks so that a text across a chunk's end is found once.
    const std::size_t overlap = wide.size() - 1;
    std::string line;
    while (std::getline(maps, line)) {
        unsigned long start = 0, end = 0;
        char perms[5] = {};
        // Only mappings whose permissions start with 'r' are read; a line that does not parse into
        // start, end and permissions is skipped.
        if (std::sscanf(line.c_str(), "%lx-%lx %4s", &start, &end, perms) != 3 || perms[0] != 'r')
            continue;
        if (line.find("[vvar]") != std::string::npos || line.find("[vsyscall]") != std::string::npos)
            continue;
        std::string carry;
        for (unsigned long at = start; at < end; at += kChunk) {
            std::string chunk(std::min<unsigned long>(kChunk, end - at), '\0');
            const ssize_t got = ::pread(mem, chunk.data(), chunk.size(), static_cast<off_t>(at));
            // An unreadable chunk drops the carry, since the bytes before it no longer adjoin the
            // next chunk read.
            if (got <= 0) {
                carry.clear();
                continue;
            }
            chunk.resize(static_cast<std::size_t>(got));
            const std::string window = carry + chunk;
            // Only finds that end inside this chunk: those before were counted.
            const auto countNew = [&](const std::string& needle) {
                // A hit that ends beyond the carry is new; one lying wholly inside the carry ended
                // in the previous chunk and was counted then.
                int count = 0;
                for (std::size_t hit = window.find(needle); hit != std::string::npos;
                     hit = window.find(needle, hit + 1))
                    if (hit + needle.size() > carry.size())
                        ++count;
                return count;
            };
            places.Bytes += countNew(text);
            places.Utf16 += countNew(wide);
            // Keeps wide.size()-1 bytes, e.g. 3 for "pw" (wide "p\0w\0"), one short of the longer
            // needle, so no wide match fits wholly inside the carry.
            carry = window.size() > overlap ? window.substr(window.size() - overlap) : window;
        }
    }
    ::close(mem);
    return places;
}

TPlaces WaitForText(pid_t pid, const std::string& text, int timeoutMs, std::string* problem)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const TPlaces places = CountInProcess(pid, text, problem);
        // Stops at the first non-zero count, at Bytes -1 for unreadable memory, or after the
        // deadline; one count is always taken, even with a timeout of 0.
        if (places.Bytes < 0 || places.Total() > 0 || std::chrono::steady_clock::now() >= until)
            return places;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

} // namespace morvel::test
