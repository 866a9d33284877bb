// Integer scaling shared by the viewer: a * b / c rounded to the nearest
// integer (halves away from zero) with a 64-bit intermediate, so that sizes
// computed from page attributes never overflow on the way.
#pragma once

#include <cstdint>
#include <limits>

namespace morvel::htmlview {

// Returns -1 when c is 0 or the result does not fit an int, as the
// platform's own multiply-divide does.
constexpr int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const int64_t product = int64_t(a) * int64_t(b);
    int64_t quotient = product / c;
    const int64_t remainder = product % c;
    const int64_t absRemainder = remainder < 0 ? -remainder : remainder;
    const int64_t absDivisor = c < 0 ? -int64_t(c) : int64_t(c);
    if (2 * absRemainder >= absDivisor)
        quotient += ((product < 0) != (c < 0)) ? -1 : 1;
    if (quotient > std::numeric_limits<int>::max() || quotient < std::numeric_limits<int>::min())
        return -1;
    return int(quotient);
}

} // namespace morvel::htmlview
