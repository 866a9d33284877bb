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

// Room for More bytes written straight at the end of Text: the text grows by
// More and the start of the room is returned; the writer cuts the text back
// to where it stopped.
inline char* GrowWiped(std::string& text, std::size_t more)
{
    ReserveWiped(text, more);
    const std::size_t size = text.size();
    text.resize(size + more);
    return text.data() + size;
}

} // namespace morvel::htmlview
