/*
 * Parses a page's colour value. It tries the sixteen colour names first, then hexadecimal digits.
 * Both results are flagged PaletteRelative.
 */
#include "htmlview/base/html_color.h"

#include "components/base/string_utils.h"
#include "crypto/ascii_case.h"

#include <array>
#include <string_view>
#include <utility>

namespace morvel::htmlview {

namespace {

// clang-format off
constexpr std::array<std::pair<std::string_view, TColor>, 16> ColorNames{{
    {"BLACK", 0x000000}, {"MAROON", 0x000080}, {"GREEN", 0x008000}, {"OLIVE", 0x008080},
    {"NAVY", 0x800000}, {"PURPLE", 0x800080}, {"TEAL", 0x808000}, {"GRAY", 0x808080},
    {"SILVER", 0xC0C0C0}, {"RED", 0x0000FF}, {"LIME", 0x00FF00}, {"YELLOW", 0x00FFFF},
    {"BLUE", 0xFF0000}, {"FUCHSIA", 0xFF00FF}, {"AQUA", 0xFFFF00}, {"WHITE", 0xFFFFFF},
}};
// clang-format on

} // namespace

bool ParseHtmlColor(const std::string& value, TColor& color)
{
    // SameText matches in any ASCII case, so "navy" finds NAVY. A matched name never reaches the
    // hex path.
    for (const auto& [name, named] : ColorNames)
        if (SameText(name, value)) {
            color = named | PaletteRelative;
            return true;
        }
    std::string hex = value;
    // Only the first "#" is removed: "##12" keeps one "#", which is no digit and gives false.
    if (const size_t hash = hex.find('#'); hash != std::string::npos)
        hex.erase(hash, 1);
    // Empty text, a lone "#", or more than six characters after removal is no colour.
    if (hex.empty() || hex.size() > 6)
        return false;
    // Example: "#ABC" becomes "ABC" and then "ABC000", which is read as 0xABC000.
    hex.append(6 - hex.size(), '0');
    uint32_t rgb = 0;
    for (char c : hex) {
        const int digit = HexDigitValue(c);
        if (digit < 0)
            return false;
        rgb = rgb << 4 | uint32_t(digit);
    }
    // rgb >> 16 yields the first two digits, e.g. 0xAB for "ABC000".
    color = RGBToColor(int(rgb >> 16), int(rgb >> 8), int(rgb)) | PaletteRelative;
    return true;
}

} // namespace morvel::htmlview
