// The Unicode bidirectional algorithm for one paragraph of text without
// explicit embeddings: the paragraph level (P2, P3), the weak and neutral
// types (W1-W7, N1, N2), the implicit levels (I1, I2), the reset of
// separators and trailing blanks (L1) and the visual order of a line's
// pieces (L2); paired brackets take one direction (N0). Explicit formatting characters are passed over as X9 says,
// so a page's text reads as it would with no such characters.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace morvel::htmlview {

// clang-format off
enum class TBidiClass : uint8_t {
    L, R, AL, EN, ES, ET, AN, CS, NSM, BN, B, S, WS, ON,
    LRE, LRO, RLE, RLO, PDF, LRI, RLI, FSI, PDI,
};
// clang-format on

// The class of a character (the Unicode character database's).
TBidiClass BidiClassOf(char32_t code);

// Of a paired bracket: its pair's number, positive when it opens and
// negative when it closes; 0 for other characters.
int BracketOf(char32_t code);

// P2, P3: 1 when the first strong character is R or AL, else 0.
int FirstStrongLevel(const std::vector<TBidiClass>& classes);

// The level of every character (paragraphLevel 0 or 1). Segment and
// paragraph separators and the blanks before them and at the end take the
// paragraph level (L1); characters X9 removes take the level before them.
// brackets, when given, holds BracketOf of each character.
std::vector<uint8_t> ResolveBidiLevels(const std::vector<TBidiClass>& classes, int paragraphLevel,
                                       const std::vector<int>& brackets = {});

// L2: the indices of the pieces in visual order (left to right) from their
// levels in logical order.
std::vector<int> VisualOrder(const std::vector<uint8_t>& levels);

} // namespace morvel::htmlview
