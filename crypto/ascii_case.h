// Case of the words of formats and protocols: names, extensions, tags,
// attributes, keys. They fold ASCII letters only. The C library's folds
// follow the process locale, which a Qt program takes from the user: under
// a Turkish one 'I' does not lower to 'i'. Bytes above 127 stay as they are.
#pragma once

#include <string>
#include <string_view>

namespace morvel {

constexpr bool IsAsciiUpper(char c) noexcept
{
    return c >= 'A' && c <= 'Z';
}

constexpr bool IsAsciiLower(char c) noexcept
{
    return c >= 'a' && c <= 'z';
}

constexpr bool IsAsciiLetter(char c) noexcept
{
    return IsAsciiUpper(c) || IsAsciiLower(c);
}

constexpr bool IsAsciiDigit(char c) noexcept
{
    return c >= '0' && c <= '9';
}

constexpr bool IsAsciiHexDigit(char c) noexcept
{
    return IsAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The blanks of text formats: space, tab, line feed, vertical tab, form
// feed, carriage return.
constexpr bool IsAsciiSpace(char c) noexcept
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

constexpr char AsciiLower(char c) noexcept
{
    return IsAsciiUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char AsciiUpper(char c) noexcept
{
    return IsAsciiLower(c) ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string AsciiLower(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = AsciiLower(c);
    return result;
}

inline std::string AsciiUpper(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = AsciiUpper(c);
    return result;
}

constexpr bool SameText(std::string_view a, std::string_view b) noexcept
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

} // namespace morvel
