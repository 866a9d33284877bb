#include "htmlview/base/utf8_text.h"

#include "htmlview/base/html_entities.h"

#include <algorithm>

namespace morvel::htmlview {

namespace {

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

} // namespace

bool IsUtf8Boundary(std::string_view text, size_t pos)
{
    if (pos == 0 || pos >= text.size() || !IsContinuation(static_cast<unsigned char>(text[pos])))
        return true;
    // A valid sequence is a lead byte and continuation bytes only, so at most
    // one can cover pos: the one whose lead is the nearest non-continuation.
    for (size_t back = 1; back <= 3 && back <= pos; ++back) {
        const size_t start = pos - back;
        if (!IsContinuation(static_cast<unsigned char>(text[start])))
            return size_t(Utf8SequenceLength(text, start)) <= back;
    }
    return true;
}

size_t NextUtf8Boundary(std::string_view text, size_t pos)
{
    while (!IsUtf8Boundary(text, pos))
        ++pos;
    return pos;
}

size_t Utf8BoundaryAtOrBefore(std::string_view text, size_t pos)
{
    pos = std::min(pos, text.size());
    if (pos == text.size()) {
        // A lead byte with too few continuation bytes after it ends the text.
        for (size_t back = 1; back <= 3 && back <= pos; ++back) {
            const auto byte = static_cast<unsigned char>(text[pos - back]);
            if (!IsContinuation(byte)) {
                const size_t wanted = byte >= 0xF5 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 1;
                return wanted > back ? pos - back : pos;
            }
        }
        return pos;
    }
    while (!IsUtf8Boundary(text, pos))
        --pos;
    return pos;
}

char32_t DecodeUtf8Char(std::string_view text, size_t& pos)
{
    const int length = Utf8SequenceLength(text, pos);
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (length <= 1) {
        ++pos;
        return length == 1 ? char32_t(lead) : UnicodeOfAnsi(lead);
    }
    const char32_t code = Utf8CodeAt(text, pos, length);
    pos += size_t(length);
    return code;
}

} // namespace morvel::htmlview
