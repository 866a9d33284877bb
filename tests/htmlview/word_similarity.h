// The words of a shown text and how far two texts agree on them in order:
// what the real-page check compares between the viewer and a text browser.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace morvel::htmlview::testing {

// Runs of letters and digits of UTF-8 text (a byte that starts no valid
// sequence reads as its Windows-1252 character). Punctuation, quotes,
// dashes, arrows, bullets and mathematical signs separate words, so that
// typographic choices (a curly or a straight quote) do not count.
std::vector<std::u32string> WordsOf(std::string_view utf8);

// 2 x (the longest common subsequence of words) / (the words of both): 1
// for the same words in the same order, 0 for nothing in common. A word
// missing, added or out of its place costs the same. Below floor the exact
// value is not worked out, and a value below floor is returned.
double WordSimilarity(const std::vector<std::u32string>& a, const std::vector<std::u32string>& b, double floor);

} // namespace morvel::htmlview::testing
