#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace morvel {

// 1-based position of the last occurrence of subStr in s (occurrences may
// overlap); 0 when there is none or subStr is empty.
int LastPos(std::string_view subStr, std::string_view s);

// Clears list, then adds the pieces of s between separators from left to
// right. An empty piece before a separator is kept only with allowEmpty; the
// rest after the last separator is added only when it is not empty.
void SplitToStrings(std::string_view s, std::string_view separator, std::vector<std::string>& list, bool allowEmpty);

// s from startIndex (1-based) matches pattern: '*' any run of characters,
// '?' exactly one, anything else itself, case-sensitive.
bool MatchWildcard(std::string_view pattern, std::string_view s, int startIndex = 1);

// The value of a hexadecimal digit (either case); -1 for any other character.
int HexDigitValue(char c);

} // namespace morvel
