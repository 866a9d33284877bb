/*
 * Helpers that split a document dump into lines and check expected lines against it.
 */
#include "parser_fixture.h"

#include <sstream>

namespace morvel::htmlview::testing {

// getline drops each newline, and a trailing newline adds no empty last line.
std::vector<std::string> DumpLines(const std::string& dump)
{
    std::vector<std::string> lines;
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool HasLinesInOrder(const std::string& dump, const std::vector<std::string>& expected, std::string& missing)
{
    const std::vector<std::string> lines = DumpLines(dump);
    size_t at = 0;
    for (const std::string& want : expected) {
        // Each match uses up its line, so a line expected twice must occur twice, and the search
        // never goes back.
        while (at < lines.size() && lines[at] != want)
            ++at;
        if (at == lines.size()) {
            missing = want;
            return false;
        }
        ++at;
    }
    return true;
}

} // namespace morvel::htmlview::testing
