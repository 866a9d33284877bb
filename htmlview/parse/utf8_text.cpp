/*
 * Checks, measures, steps through, decodes and encodes UTF-8 by the strict rules, where each
 * sequence's second byte range excludes overlong forms, surrogates and codes past U+10FFFF.
 * Utf8SequenceLength is the single test of validity that the boundary, decode and whole-text
 * checks all build on. Boundary search treats a stray continuation byte as a boundary of its own,
 * so it never walks into the middle of a valid sequence.
 */
#include "htmlview/parse/utf8_text.h"

#include "htmlview/parse/html_entities.h"

#include <algorithm>

namespace morvel::htmlview {

namespace {

bool IsContinuation(unsigned char byte)
{
    // Continuation bytes are 10xxxxxx, 0x80 through 0xBF.
    return (byte & 0xC0) == 0x80;
}

} // namespace

// Returns 0 past the end, for a byte that starts no sequence, and for a sequence that is broken or
// cut off by the end of text. For example, E0 A0 80 gives 3 while E0 9F 80 gives 0, and ED A0 80
// (a surrogate) gives 0.
int Utf8SequenceLength(std::string_view text, size_t pos)
{
    if (pos >= text.size())
        return 0;
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80)
        return 1;
    // The second byte's range rules out overlong forms, surrogates and
    // codes past U+10FFFF.
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (text.size() - pos < size_t(length))
        return 0;
    const auto second = static_cast<unsigned char>(text[pos + 1]);
    if (second < low || second > high)
        return 0;
    for (int i = 2; i < length; ++i)
        if (!IsContinuation(static_cast<unsigned char>(text[pos + size_t(i)])))
            return 0;
    return length;
}

bool IsUtf8Boundary(std::string_view text, size_t pos)
{
    // A position at the start, at or past the end, or on a non-continuation byte is always a
    // boundary.
    if (pos == 0 || pos >= text.size() || !IsContinuation(static_cast<unsigned char>(text[pos])))
        return true;
    // A valid sequence is a lead byte and continuation bytes only, so at most
    // one can cover pos: the one whose lead is the nearest non-continuation.
    for (size_t back = 1; back <= 3 && back <= pos; ++back) {
        const size_t start = pos - back;
        if (!IsContinuation(static_cast<unsigned char>(text[start])))
            return size_t(Utf8SequenceLength(text, start)) <= back;
    }
    // Three continuation bytes before pos leave no lead that could reach it, so pos is a boundary.
    return true;
}

size_t NextUtf8Boundary(std::string_view text, size_t pos)
{
    // This stops at the latest at text.size(), which always counts as a boundary.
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
                // Only the lead's range is used here, not its second-byte range. For example, text
                // ending E2 82 finds lead E2 at back 2, wants 3 and returns pos - 2.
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
    // An invalid or cut-off sequence at pos yields 0 and takes the one-byte path below.
    const int length = Utf8SequenceLength(text, pos);
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (length <= 1) {
        ++pos;
        return length == 1 ? char32_t(lead) : UnicodeOfAnsi(lead);
    }
    // The lead keeps 7 - length payload bits. For example, C3 A9 gives (0x03 << 6) | 0x29 =
    // U+00E9.
    char32_t code = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i)
        code = (code << 6) | (static_cast<unsigned char>(text[pos + size_t(i)]) & 0x3F);
    pos += size_t(length);
    return code;
}

void AppendUtf8(std::string& text, char32_t code)
{
    // For example, U+20AC encodes to E2 82 AC.
    if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        code = 0xFFFD; // no character of its own
    if (code < 0x80) {
        text += char(code);
    } else if (code < 0x800) {
        text += char(0xC0 | (code >> 6));
        text += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += char(0xE0 | (code >> 12));
        text += char(0x80 | ((code >> 6) & 0x3F));
        text += char(0x80 | (code & 0x3F));
    } else {
        text += char(0xF0 | (code >> 18));
        text += char(0x80 | ((code >> 12) & 0x3F));
        text += char(0x80 | ((code >> 6) & 0x3F));
        text += char(0x80 | (code & 0x3F));
    }
}

bool IsValidUtf8(std::string_view text)
{
    // Empty text counts as valid.
    for (size_t pos = 0; pos < text.size();) {
        const int length = Utf8SequenceLength(text, pos);
        if (length == 0)
            return false;
        pos += size_t(length);
    }
    return true;
}

} // namespace morvel::htmlview
