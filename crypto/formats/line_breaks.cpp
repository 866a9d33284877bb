/*
 * Breaks text into CR LF separated lines of a fixed width.
 */
#include "crypto/formats/line_breaks.h"

namespace morvel {

std::string InsertLineBreaks(std::string_view text, int64_t width)
{
    if (width <= 0 || uint64_t(width) >= text.size())
        return std::string(text);
    const size_t w = size_t(width);
    std::string out;
    out.reserve(text.size() + (text.size() / w) * 2);
    // For example, ten characters at width 4 give "abcd", CR LF, "efgh", CR LF, "ij".
    for (size_t i = 0; i < text.size(); i += w) {
        if (i != 0)
            out += "\r\n";
        out.append(text.substr(i, w));
    }
    return out;
}

} // namespace morvel
