#pragma once
// Small GIF files assembled byte by byte for the reader and writer tests.

#include "gif_test_support.h"

#include <QByteArray>
#include <initializer_list>

namespace morvel::gifcodec::test {

inline QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

inline QByteArray Word(int v)
{
    return Bytes({v & 0xFF, (v >> 8) & 0xFF});
}

// Signature, logical screen and a global table of `colors` grey entries
// (0 colours: no table).
inline QByteArray Header(int width, int height, int colors, const char* signature = "GIF89a")
{
    QByteArray out(signature);
    out += Word(width) + Word(height);
    int bits = 0;
    while (colors > 0 && (1 << (bits + 1)) < colors)
        ++bits;
    out += Bytes({colors > 0 ? (0x80 | bits << 4 | bits) : 0, 0, 0});
    for (int i = 0; colors > 0 && i < (2 << bits); ++i)
        out += Bytes({i * 16 & 0xFF, i * 16 & 0xFF, i * 16 & 0xFF});
    return out;
}

// Descriptor and LZW data of a frame of the given indices.
inline QByteArray Frame(int left, int top, int width, int height, const std::vector<uint8_t>& pixels, int bits = 2,
                        int flags = 0)
{
    QByteArray out = Bytes({','}) + Word(left) + Word(top) + Word(width) + Word(height) + Bytes({flags});
    return out + Encode(pixels, width, height, bits, 0, flags & 0x40);
}

inline QByteArray GraphicControl(int packed, int delay, int transparent)
{
    return Bytes({'!', 0xF9, 4, packed}) + Word(delay) + Bytes({transparent, 0});
}

inline QByteArray Comment(const QByteArray& text)
{
    return Bytes({'!', 0xFE, int(text.size())}) + text + Bytes({0});
}

inline QByteArray Application(const QByteArray& identifier, const QByteArray& data)
{
    return Bytes({'!', 0xFF, int(identifier.size())}) + identifier + data;
}

inline QByteArray Looping(const char* identifier, int loops)
{
    return Application(identifier, Bytes({3, 1}) + Word(loops) + Bytes({0}));
}

} // namespace morvel::gifcodec::test
