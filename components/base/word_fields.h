#pragma once
// Words and fields of a text over a set of delimiter characters.

#include <bitset>
#include <string>
#include <string_view>

namespace morvel {

// A set of byte values; a character is a delimiter when its bit is set.
using TCharSet = std::bitset<256>;

TCharSet MakeCharSet(std::string_view chars);

// 1-based start of the n-th word (runs of non-delimiters); 0 when the text
// has fewer than n words.
int NthWordStart(int n, std::string_view text, const TCharSet& delimiters);
// The n-th word, empty when absent.
std::string NthWord(int n, std::string_view text, const TCharSet& delimiters);

// The field from the 1-based position up to the next delimiter (or the end);
// position then stands after that one delimiter, or at length + 1 at the
// end. Consecutive delimiters give empty fields.
std::string NextField(std::string_view text, int& position, const TCharSet& delimiters);

} // namespace morvel
