#pragma once
// Text of a page being viewed, held in a std::string: no copy of it is left
// behind, neither when the string grows (it would move by itself and leave
// its old storage as it was) nor when it goes.

#include <string.h>

#include <algorithm>
#include <cstddef>
#include <string>

namespace morvel::htmlview {

inline void WipeText(std::string& text)
{
    ::explicit_bzero(text.data(), text.capacity());
}

// Room in Text for More bytes, moved by us and the old storage wiped.
inline void ReserveWiped(std::string& text, std::size_t more)
{
    if (text.size() + more <= text.capacity())
        return;
    std::string grown;
    grown.reserve(std::max(text.size() + more, 2 * text.capacity()));
    grown = text;
    WipeText(text);
    text.swap(grown);
}

} // namespace morvel::htmlview
