#include "htmlview/parse/html_font_rules.h"

#include "htmlview/layout/viewer_host.h"

#include <algorithm>
#include <array>
#include <utility>

namespace morvel::htmlview {

namespace {

// clang-format off
constexpr std::array<int, 7> NormalSizes{8, 10, 12, 14, 18, 24, 36};
constexpr std::array<int, 7> PreSizes{7, 8, 10, 12, 15, 20, 30};

// Only names whose letters sit at the same bytes as in the Windows code page
// of the font charset: KOI8-R, ISO-8859-2 and their kin are not their Windows
// neighbours (such pages are decoded before they are parsed).
constexpr std::array<std::pair<std::string_view, int>, 8> CharsetTable{{
    {"1252", ANSI_CHARSET}, {"8859-1", ANSI_CHARSET},
    {"1253", GREEK_CHARSET},
    {"1250", EASTEUROPE_CHARSET},
    {"1251", RUSSIAN_CHARSET},
    {"1254", TURKISH_CHARSET}, {"8859-9", TURKISH_CHARSET},
    {"1257", BALTIC_CHARSET},
}};
// clang-format on

} // namespace

int FontSizePoints(int sizeIndex, bool pre)
{
    const auto& sizes = pre ? PreSizes : NormalSizes;
    return sizes[size_t(std::clamp(sizeIndex, 1, 7) - 1)];
}

int FontSizeIndexOf(int points, bool pre)
{
    const auto& sizes = pre ? PreSizes : NormalSizes;
    for (size_t i = 0; i < sizes.size(); ++i)
        if (sizes[i] == points)
            return int(i) + 1;
    return 0;
}

int HeadingPoints(int level)
{
    switch (level) {
    case 1:
        return 24;
    case 2:
        return 18;
    case 3:
        return 14;
    case 5:
        return 10;
    case 6:
        return 8;
    default:
        return 12;
    }
}

int CharsetFromContent(std::string_view lowerContent, int fallback)
{
    for (const auto& [text, charset] : CharsetTable)
        if (lowerContent.find(text) != std::string_view::npos)
            return charset;
    return fallback;
}

} // namespace morvel::htmlview
