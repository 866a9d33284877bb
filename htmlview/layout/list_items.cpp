// List items and the markers of ordered items.
#include "htmlview/layout/block_sections.h"
#include "crypto/ascii_case.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace morvel::htmlview {

namespace {

// clang-format off
constexpr std::array<std::string_view, 20> RomanNumerals{
    "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X",
    "XI", "XII", "XIII", "XIV", "XV", "XVI", "XVII", "XVIII", "XIX", "XX"};
// clang-format on

constexpr int LastLetter = 26;

} // namespace

// Builds the marker text followed by a period. Letters and Roman numerals clamp the number to
// their range, so 30 in style 'A' gives "Z." and in style 'I' gives "XX."; any other style writes
// the number in decimal, negatives included.
std::string OrderedListMarker(int number, char style)
{
    std::string marker;
    // For letters, the style character is itself the first letter: style 'a' with number 3 gives
    // 'a' + 2 = 'c'.
    switch (style) {
    case 'A':
    case 'a':
        // Numbers below 1 (START=0) would index before the alphabet.
        marker = char(style + std::clamp(number, 1, LastLetter) - 1);
        break;
    case 'I':
    case 'i':
        marker = RomanNumerals[size_t(std::clamp(number, 1, int(RomanNumerals.size())) - 1)];
        // The lower-case form comes from the upper-case table, so 4 in style 'i' gives "iv.".
        if (style == 'i')
            marker = AsciiLower(marker);
        break;
    default:
        marker = std::to_string(number);
        break;
    }
    return marker + ".";
}

TUListItem::TUListItem(TSectionList* document, int listLevel, const TUrlTarget& link, const TMyFont& font,
                       int styleBits)
    : TSection(document, jLeft, link, font, listLevel, styleBits)
{
    // TDListItem and TOListItem run this constructor and then overwrite ListType, so the derived
    // type wins.
    ListType = ltUnordered;
}

TDListItem::TDListItem(TSectionList* document, int listLevel, const TUrlTarget& link, const TMyFont& font,
                       int styleBits)
    : TUListItem(document, listLevel, link, font, styleBits)
{
    ListType = ltDefinition;
}

TOListItem::TOListItem(TSectionList* document, int listLevel, int listNumber, char style, const TUrlTarget& link,
                       const TMyFont& font, int styleBits)
    : TUListItem(document, listLevel, link, font, styleBits)
{
    ListType = ltOrdered;
    // The number and style are not checked here; OrderedListMarker clamps numbers that are out of
    // range.
    ListNumber = listNumber;
    NumberStyle = style;
}

} // namespace morvel::htmlview
