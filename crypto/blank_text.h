// Blanks: the space and the control characters below it. Bytes above 127
// are text, whatever the code page.
#pragma once

#include <string_view>

namespace morvel {

constexpr bool IsBlank(char c) noexcept
{
    return static_cast<unsigned char>(c) <= ' ';
}

// Text without the blanks at both ends. A format whose blanks are fewer
// names them with isBlank.
constexpr std::string_view TrimBlanks(std::string_view text, bool (*isBlank)(char) = IsBlank) noexcept
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace morvel
