#include "crypto/formats/rfc1760_codec.h"

#include "crypto/ascii_case.h"
#include "crypto/formats/bit_string.h"

namespace morvel::formats {

// Odd-sized data is padded with one zero byte before coding, and the decoder
// drops a final zero byte again (except from eight bytes, the RFC's size).
// That alone would lose the length of even-sized data ending in a zero byte
// and of seven-byte data. Those two kinds are written with the checksum
// complemented, which tells the decoder which reading is meant; every other
// text is unchanged.
namespace {

bool HasMarkedLength(std::string_view data)
{
    constexpr size_t kRfcSize = 8;
    if (data.size() % 2 == 1)
        return data.size() + 1 == kRfcSize;
    return !data.empty() && data.size() != kRfcSize && data.back() == '\0';
}

uint32_t LowMask(unsigned bits)
{
    return bits >= 32 ? 0xFFFFFFFFu : (uint32_t(1) << bits) - 1;
}

} // namespace

bool IsWordSeparator(char c)
{
    switch (c) {
    case '\0':
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '"':
    case '$':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case '-':
    case '/':
    case ':':
    case ';':
    case '[':
    case '\\':
    case ']':
    case '{':
    case '}':
        return true;
    default:
        return false;
    }
}

std::string WordsFromData(std::string_view data, const WordDictionary& dict)
{
    const unsigned w = dict.BitsPerWord();
    std::string padded(data);
    if (padded.size() % 2 == 1)
        padded.push_back('\0');
    const uint64_t n = uint64_t(padded.size()) * 8;
    const unsigned checkBits = unsigned(w - n % w);
    uint32_t checksum = GroupChecksum(padded, n, checkBits);
    if (HasMarkedLength(data))
        checksum = ~checksum & LowMask(checkBits);

    std::string text;
    for (uint64_t pos = 0; pos <= n; pos += w) {
        uint32_t v = ReadBits(padded, pos, w);
        if (pos + w > n)
            v |= checksum;
        if (!text.empty())
            text.push_back(' ');
        text.append(dict.Word(v));
    }
    return text;
}

std::optional<std::string> DataFromWords(std::string_view text, const WordDictionary& dict)
{
    const unsigned w = dict.BitsPerWord();
    std::string bits;
    uint64_t s = 0;
    std::string key;
    size_t i = 0;
    for (;;) {
        while (i < text.size() && IsWordSeparator(text[i]))
            ++i;
        if (i == text.size())
            return std::nullopt;
        const size_t start = i;
        while (i < text.size() && !IsWordSeparator(text[i]))
            ++i;
        const auto token = text.substr(start, i - start);
        if (token.size() > dict.WordBytes())
            return std::nullopt;
        key.assign(dict.WordBytes(), '\0');
        for (size_t k = 0; k < token.size(); ++k)
            key[k] = AsciiUpper(token[k]);
        const auto index = dict.Find(key);
        if (!index)
            return std::nullopt;
        WriteBits(bits, s, w, *index);
        s += w;
        if (i == text.size())
            break;
    }

    const unsigned d = s % 16 != 0 ? unsigned(s % 16) : w;
    const uint64_t b = s - d;
    const uint32_t stored = ReadBits(bits, b, d);
    const uint32_t computed = GroupChecksum(bits, b, d);
    std::string data = bits.substr(0, size_t(b / 8));
    const bool endsInZero = !data.empty() && data.back() == '\0';
    if (stored == computed) {
        if (endsInZero && data.size() != 8)
            data.pop_back();
    } else if (stored == (~computed & LowMask(d)) && endsInZero) {
        if (data.size() == 8)
            data.pop_back();
    } else {
        return std::nullopt;
    }
    return data;
}

} // namespace morvel::formats
