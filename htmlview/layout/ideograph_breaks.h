// Where a line of UTF-8 text may end without a blank: between two
// characters of which one belongs to the scripts written without spaces
// (CJK ideographs, kana, hangul, their punctuation and full-width forms),
// where Qt's line-break finder allows a break.
#pragma once

#include <string_view>
#include <vector>

namespace morvel::htmlview {

// The byte offsets b, First < b < End, at which a line may end (the next
// line starting at b) inside Text[First, End). A break at a place depends
// on the character after it, so End should lie one character past the last
// place that matters.
std::vector<int> IdeographBreaks(std::string_view text, int first, int end);

} // namespace morvel::htmlview
