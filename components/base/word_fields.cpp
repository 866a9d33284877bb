/*
 * Splits text into words and fields over a 256-bit set of delimiter bytes. NthWordStart
 * alternately skips runs of delimiters and runs of other characters. NthWord extends that start up
 * to the next delimiter. NextField works as a cursor that callers call repeatedly: it crosses
 * exactly one delimiter per call, so adjacent delimiters yield empty fields.
 */
#include "components/base/word_fields.h"

namespace morvel {

namespace {

bool isDelimiter(char c, const TCharSet& delimiters)
{
    // The cast to unsigned char sends bytes above 0x7F to bits 128..255 instead of a negative
    // index.
    return delimiters.test(static_cast<unsigned char>(c));
}

} // namespace

TCharSet MakeCharSet(std::string_view chars)
{
    TCharSet set;
    for (char c : chars)
        set.set(static_cast<unsigned char>(c));
    return set;
}

int NthWordStart(int n, std::string_view text, const TCharSet& delimiters)
{
    std::size_t i = 0;
    // When n < 1 the loop never runs, and the result is 0. Example: n = 2 in ",ab,,cd" with ',' as
    // the delimiter returns 5.
    for (int word = 1; n >= 1; ++word) {
        while (i < text.size() && isDelimiter(text[i], delimiters))
            ++i;
        if (i >= text.size())
            return 0;
        if (word == n)
            return static_cast<int>(i) + 1;
        while (i < text.size() && !isDelimiter(text[i], delimiters))
            ++i;
    }
    return 0;
}

std::string NthWord(int n, std::string_view text, const TCharSet& delimiters)
{
    const int start = NthWordStart(n, text, delimiters);
    if (start == 0)
        return {};
    std::size_t end = static_cast<std::size_t>(start) - 1;
    while (end < text.size() && !isDelimiter(text[end], delimiters))
        ++end;
    return std::string(text.substr(static_cast<std::size_t>(start) - 1, end - (static_cast<std::size_t>(start) - 1)));
}

std::string NextField(std::string_view text, int& position, const TCharSet& delimiters)
{
    const int length = static_cast<int>(text.size());
    if (position < 1)
        position = 1;
    if (position > length) {
        position = length + 1;
        return {};
    }
    std::size_t end = static_cast<std::size_t>(position) - 1;
    while (end < text.size() && !isDelimiter(text[end], delimiters))
        ++end;
    const std::size_t start = static_cast<std::size_t>(position) - 1;
    std::string field(text.substr(start, end - start));
    // Example: in "a,,b" the calls give "a" (position 3), "" (position 4) and "b" (position 5 =
    // length + 1). Further calls give empty strings.
    position = end < text.size() ? static_cast<int>(end) + 2 : length + 1;
    return field;
}

} // namespace morvel
