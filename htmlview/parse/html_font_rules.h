// The parser's font rules: size steps 1 to 7, heading fonts, the monospace
// font, and the character set a META content type names.
#pragma once

#include <string_view>

namespace morvel::htmlview {

constexpr int DefaultSizeIndex = 3; // the base font size step
constexpr int DefaultPoints = 12;   // size step 3, the base font
constexpr int MonospacePoints = 10;

// Points of size step 1..7 (clamped), for normal or pre-formatted text.
int FontSizePoints(int sizeIndex, bool pre);
// The step (1..7) whose size is points, 0 when no step has that size.
int FontSizeIndexOf(int points, bool pre);

// Points of a heading level: 1 24, 2 18, 3 14, 5 10, 6 8, any other 12.
int HeadingPoints(int level);

// The charset of the first table row whose text occurs in the lower-cased
// CONTENT of a content-type META; fallback when no row matches.
int CharsetFromContent(std::string_view lowerContent, int fallback);

} // namespace morvel::htmlview
