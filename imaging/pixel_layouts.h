#pragma once
// The true-colour pixel layouts that the fast resize modes work on, each
// taken apart into three fields (blue, green, red) and put back.

#include <QtGlobal>
#include <cstdint>
#include <cstring>

namespace morvel::pixel_layouts {

struct Bgr24 {
    static constexpr int kBytes = 3;
    static constexpr int32_t kMax[3] = {255, 255, 255};
    static void Load(const uchar* p, int32_t f[3])
    {
        f[0] = p[0];
        f[1] = p[1];
        f[2] = p[2];
    }
    static void Store(uchar* p, const int32_t f[3])
    {
        p[0] = uchar(f[0]);
        p[1] = uchar(f[1]);
        p[2] = uchar(f[2]);
    }
};

// The fourth byte belongs to the destination and is left as it was.
struct Bgrx32 : Bgr24 {
    static constexpr int kBytes = 4;
};

template <int GreenBits>
struct Packed16 {
    static constexpr int kBytes = 2;
    static constexpr int32_t kMax[3] = {31, (1 << GreenBits) - 1, 31};
    static void Load(const uchar* p, int32_t f[3])
    {
        uint16_t v;
        std::memcpy(&v, p, 2);
        f[0] = v & 0x1F;
        f[1] = (v >> 5) & ((1 << GreenBits) - 1);
        f[2] = (v >> (5 + GreenBits)) & 0x1F;
    }
    static void Store(uchar* p, const int32_t f[3])
    {
        const uint16_t v = uint16_t(f[0] | (f[1] << 5) | (f[2] << (5 + GreenBits)));
        std::memcpy(p, &v, 2);
    }
};

using Rgb555 = Packed16<5>;
using Rgb565 = Packed16<6>;

// Calls body.template operator()<Layout>() for the layout of a depth of 15,
// 16, 24 or 32 bits.
template <class Body>
void WithLayout(int depth, Body&& body)
{
    switch (depth) {
    case 15:
        body.template operator()<Rgb555>();
        break;
    case 16:
        body.template operator()<Rgb565>();
        break;
    case 32:
        body.template operator()<Bgrx32>();
        break;
    default:
        body.template operator()<Bgr24>();
        break;
    }
}

} // namespace morvel::pixel_layouts
