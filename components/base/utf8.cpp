/*
 * Checks, decodes and encodes UTF-8. LeadOf classifies a lead byte into a sequence length and the
 * range allowed for its second byte. PrefixOf counts how many following bytes fit.
 * Utf8SequenceLength accepts only complete sequences, while Utf8PrefixLength reports how far a
 * sequence got. Utf8CodeAt decodes without checks, PutUtf8 and AppendUtf8 encode, and IsValidUtf8
 * walks a whole text.
 */
#include "components/base/utf8.h"

namespace morvel {

namespace {

// What a lead byte starts: the sequence's length (0: none) and the range of
// its second byte, which rules out overlong forms, surrogates and codes past
// U+10FFFF.
struct TLead {
    // The defaults 0x80..0xBF are the plain continuation range. LeadOf narrows them only for the
    // leads E0, ED, F0 and F4.
    int Length = 0;
    unsigned char Low = 0x80;
    unsigned char High = 0xBF;
};

// C0, C1, F5..FF and bare continuation bytes get Length 0. E0 needs A0..BF, which rules out
// overlong forms; ED stops at 9F, which excludes surrogates; F4 stops at 8F, which keeps codes at
// or below U+10FFFF.
TLead LeadOf(unsigned char lead)
{
    if (lead < 0x80)
        return {1};
    if (lead >= 0xC2 && lead <= 0xDF)
        return {2};
    if (lead >= 0xE0 && lead <= 0xEF)
        return {3, static_cast<unsigned char>(lead == 0xE0 ? 0xA0 : 0x80),
                static_cast<unsigned char>(lead == 0xED ? 0x9F : 0xBF)};
    if (lead >= 0xF0 && lead <= 0xF4)
        return {4, static_cast<unsigned char>(lead == 0xF0 ? 0x90 : 0x80),
                static_cast<unsigned char>(lead == 0xF4 ? 0x8F : 0xBF)};
    return {};
}

// How many bytes from pos on belong to the sequence lead starts (pos < size).
int PrefixOf(std::string_view text, std::size_t pos, const TLead& lead)
{
    if (lead.Length == 0)
        return 0;
    // The lead counts as 1. The second byte is checked against Low..High and later bytes only
    // against 10xxxxxx. Example: "E2 82" at the end of the text gives 2 of 3.
    int length = 1;
    for (; length < lead.Length && pos + std::size_t(length) < text.size(); ++length) {
        const auto next = static_cast<unsigned char>(text[pos + std::size_t(length)]);
        if (length == 1 ? next < lead.Low || next > lead.High : (next & 0xC0) != 0x80)
            break;
    }
    return length;
}

} // namespace

int Utf8SequenceLength(std::string_view text, std::size_t pos)
{
    if (pos >= text.size())
        return 0;
    const TLead lead = LeadOf(static_cast<unsigned char>(text[pos]));
    return lead.Length != 0 && PrefixOf(text, pos, lead) == lead.Length ? lead.Length : 0;
}

int Utf8PrefixLength(std::string_view text, std::size_t pos)
{
    if (pos >= text.size())
        return 0;
    // Example: F0 9F followed by 'A' gives 2.
    return PrefixOf(text, pos, LeadOf(static_cast<unsigned char>(text[pos])));
}

// No checks are made here; the length must come from Utf8SequenceLength. The mask 0x7F >> length
// keeps the lead's payload bits (length 3 gives 0x0F). Example: C3 A9 gives (0x03 << 6) | 0x29 =
// 0xE9.
char32_t Utf8CodeAt(std::string_view text, std::size_t pos, int length)
{
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (length <= 1)
        return lead;
    char32_t code = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i)
        code = (code << 6) | (static_cast<unsigned char>(text[pos + std::size_t(i)]) & 0x3F);
    return code;
}

// out needs room for four bytes.
char* PutUtf8(char* out, char32_t code)
{
    if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        code = 0xFFFD; // no character of its own
    if (code < 0x80) {
        *out++ = char(code);
    } else if (code < 0x800) {
        *out++ = char(0xC0 | (code >> 6));
        *out++ = char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *out++ = char(0xE0 | (code >> 12));
        *out++ = char(0x80 | ((code >> 6) & 0x3F));
        *out++ = char(0x80 | (code & 0x3F));
    } else {
        *out++ = char(0xF0 | (code >> 18));
        *out++ = char(0x80 | ((code >> 12) & 0x3F));
        *out++ = char(0x80 | ((code >> 6) & 0x3F));
        *out++ = char(0x80 | (code & 0x3F));
    }
    return out;
}

void AppendUtf8(std::string& text, char32_t code)
{
    // PutUtf8 returns the end pointer, so bytes up to it are exactly the encoded sequence.
    char bytes[4];
    text.append(bytes, PutUtf8(bytes, code));
}

bool IsValidUtf8(std::string_view text)
{
    // Returns false at the first position that starts no complete valid sequence; an empty text
    // counts as valid.
    for (std::size_t pos = 0; pos < text.size();) {
        const int length = Utf8SequenceLength(text, pos);
        if (length == 0)
            return false;
        pos += std::size_t(length);
    }
    return true;
}

} // namespace morvel
