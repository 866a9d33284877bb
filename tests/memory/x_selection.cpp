#include "tests/memory/x_selection.h"

#include <cstdio>
#include <cstdlib>

namespace morvel::test {

std::optional<std::string> ReadSelection(const std::string& display, const std::string& selection)
{
    if (std::system("command -v xclip >/dev/null 2>&1") != 0)
        return std::nullopt;
    // The owner answers from its event loop: a hung one must not hang the test.
    const std::string command = "timeout 10 xclip -display " + display + " -o -selection " + selection + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return std::nullopt;
    std::string text;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, got);
    ::pclose(pipe);
    return text;
}

} // namespace morvel::test
