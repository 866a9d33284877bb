#include "components/base/display_key.h"

#include "crypto/ascii_case.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace morvel {

namespace {

constexpr std::size_t kMaxKeyLength = 40;
constexpr std::size_t kMaxDisplayDigits = 9;

// Host names and socket paths as a part of a file name: ASCII letters in
// lower case (host names ignore case), anything that could leave the name
// or confuse a reader of the folder as '_', too long ones as their hash.
std::string keyText(std::string_view text)
{
    std::string key;
    for (const char c : text) {
        if (IsAsciiLetter(c) || IsAsciiDigit(c) || c == '.' || c == '-' || c == '_')
            key += AsciiLower(c);
        else
            key += '_';
    }
    if (key.size() <= kMaxKeyLength)
        return key;
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const unsigned char c : text)
        hash = (hash ^ c) * 0x100000001b3ULL;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return std::string("h") + hex;
}

// The display number of "N" or "N.S"; nothing when it is none.
bool displayNumber(std::string_view text, unsigned long& number)
{
    const std::string_view digits = text.substr(0, text.find('.'));
    if (digits.empty() || digits.size() > kMaxDisplayDigits)
        return false;
    number = 0;
    for (const char c : digits) {
        if (!IsAsciiDigit(c))
            return false;
        number = number * 10 + static_cast<unsigned long>(c - '0');
    }
    return true;
}

std::string x11Key(std::string_view display)
{
    const std::size_t colon = display.rfind(':');
    unsigned long number = 0;
    // A path to the server's socket, or no display number: the name is all
    // there is to tell the display by.
    if (display.front() == '/' || colon == std::string_view::npos || !displayNumber(display.substr(colon + 1), number))
        return "x-" + keyText(display);
    std::string_view host = display.substr(0, colon);
    std::string_view protocol;
    if (const std::size_t slash = host.find('/'); slash != std::string_view::npos) {
        protocol = host.substr(0, slash);
        host = host.substr(slash + 1);
    }
    const bool local = host.empty() || host == "unix" || protocol == "unix";
    const std::string key = "x" + std::to_string(number);
    return local ? key : keyText(key + "-" + std::string(host));
}

} // namespace

std::string DisplayKeyOf(std::string_view x11Display, std::string_view waylandDisplay)
{
    if (!x11Display.empty())
        return keyText(x11Key(x11Display));
    if (!waylandDisplay.empty())
        return keyText("wl-" + std::string(waylandDisplay));
    return "nodisplay";
}

std::string DisplayKey()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return DisplayKeyOf(x11 ? x11 : "", wayland ? wayland : "");
}

std::string PerDisplayName(std::string_view name)
{
    return std::string(name) + "@" + DisplayKey();
}

} // namespace morvel
