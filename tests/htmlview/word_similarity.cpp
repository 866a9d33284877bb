#include "word_similarity.h"

#include "htmlview/base/utf8_text.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace morvel::htmlview::testing {

namespace {

bool IsWordChar(char32_t c)
{
    if (c < 0x80)
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    // Latin-1 signs, the multiplication and division signs, and the blocks
    // of punctuation, arrows, mathematics, shapes and symbols.
    if (c < 0xC0 || c == 0xD7 || c == 0xF7)
        return false;
    return !(c >= 0x2000 && c <= 0x2BFF) && c != 0xFFFD;
}

// Each word as a number, equal words alike.
std::pair<std::vector<int>, std::vector<int>> Numbered(const std::vector<std::u32string>& a,
                                                       const std::vector<std::u32string>& b)
{
    std::map<std::u32string, int> ids;
    const auto number = [&ids](const std::vector<std::u32string>& words) {
        std::vector<int> numbers;
        numbers.reserve(words.size());
        for (const std::u32string& word : words)
            numbers.push_back(ids.emplace(word, int(ids.size())).first->second);
        return numbers;
    };
    auto first = number(a);
    return {std::move(first), number(b)};
}

// The fewest insertions and deletions that turn a into b (the greedy
// shortest edit script), or limit + 1 when more are needed: the work grows
// with the length times the distance, so near-equal texts are quick.
long EditDistance(const std::vector<int>& a, const std::vector<int>& b, long limit)
{
    const long n = long(a.size());
    const long m = long(b.size());
    const long max = std::min(limit, n + m);
    // furthest[k + offset]: the furthest x on diagonal k = x - y.
    const long offset = max + 1;
    std::vector<long> furthest(size_t(2 * max + 3), 0);
    for (long d = 0; d <= max; ++d) {
        for (long k = -d; k <= d; k += 2) {
            long x = k == -d || (k != d && furthest[size_t(offset + k - 1)] < furthest[size_t(offset + k + 1)])
                         ? furthest[size_t(offset + k + 1)]
                         : furthest[size_t(offset + k - 1)] + 1;
            long y = x - k;
            while (x < n && y < m && a[size_t(x)] == b[size_t(y)]) {
                ++x;
                ++y;
            }
            furthest[size_t(offset + k)] = x;
            if (x >= n && y >= m)
                return d;
        }
    }
    return limit + 1;
}

} // namespace

std::vector<std::u32string> WordsOf(std::string_view utf8)
{
    std::vector<std::u32string> words;
    std::u32string word;
    for (size_t pos = 0; pos < utf8.size();) {
        const char32_t c = DecodeUtf8Char(utf8, pos);
        if (IsWordChar(c)) {
            word += c;
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            word.clear();
        }
    }
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}

double WordSimilarity(const std::vector<std::u32string>& a, const std::vector<std::u32string>& b, double floor)
{
    const long total = long(a.size() + b.size());
    if (total == 0)
        return 1.0;
    // similarity = 1 - distance / total, so a floor bounds the distance.
    const long limit = long(std::ceil((1.0 - std::clamp(floor, 0.0, 1.0)) * double(total)));
    const auto [numbersA, numbersB] = Numbered(a, b);
    const long distance = EditDistance(numbersA, numbersB, limit);
    return 1.0 - double(std::min(distance, total)) / double(total);
}

} // namespace morvel::htmlview::testing
