/*
 * Helpers whose positions are 1-based: LastPos returns 1 for a match at the start and 0 for none,
 * and MatchWildcard counts startIndex from 1.
 */
#include "components/base/string_utils.h"

namespace morvel {

int LastPos(std::string_view subStr, std::string_view s)
{
    // An empty substring counts as not found.
    if (subStr.empty())
        return 0;
    const std::size_t at = s.rfind(subStr);
    // Example: LastPos("b", "abcb") finds offset 3 and returns 4.
    return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

void SplitToStrings(std::string_view s, std::string_view separator, std::vector<std::string>& list, bool allowEmpty)
{
    list.clear();
    if (separator.empty()) {
        // Nothing to split at; an empty separator would otherwise never advance.
        if (!s.empty())
            list.emplace_back(s);
        return;
    }
    std::size_t start = 0;
    for (std::size_t at; (at = s.find(separator, start)) != std::string_view::npos;) {
        // Without allowEmpty, ",a,,b" gives "a" and "b". With allowEmpty it gives "", "a", "" and
        // "b".
        if (at > start || allowEmpty)
            list.emplace_back(s.substr(start, at - start));
        start = at + separator.size();
    }
    // A trailing separator adds no empty entry, even with allowEmpty: "a," gives just "a".
    if (start < s.size())
        list.emplace_back(s.substr(start));
}

bool MatchWildcard(std::string_view pattern, std::string_view s, int startIndex)
{
    // startIndex 0 and 1 both start at the first character. A start past the end leaves s empty.
    const std::size_t first = startIndex > 1 ? static_cast<std::size_t>(startIndex - 1) : 0;
    s.remove_prefix(first < s.size() ? first : s.size());

    std::size_t p = 0;
    std::size_t i = 0;
    std::size_t star = std::string_view::npos;
    std::size_t resume = 0;
    // star keeps the last '*' seen and resume the position where its match began. Example: "a*c"
    // on "abbc" has the '*' absorb "bb" before 'c' matches.
    while (i < s.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = i;
        } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == s[i])) {
            ++p;
            ++i;
        } else if (star != std::string_view::npos) {
            // Let the last '*' swallow one more character and try again.
            p = star + 1;
            i = ++resume;
        } else {
            return false;
        }
    }
    // Stars left at the end of the pattern match an empty rest.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // -1 marks a character that is not a hexadecimal digit.
    return -1;
}

} // namespace morvel
