// Builds GIF files for tests, block by block, with LZW data either from
// pixels (root codes only, with clear codes before the code width grows) or
// from an explicit list of codes.
#pragma once

#include <QRgb>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace morvel::htmlview::test {

struct LzwCode {
    int Code;
    int Width;
};

// Root codes for every pixel, a clear code first and whenever the width
// would grow, and the end code.
std::vector<LzwCode> EncodeRootCodes(const std::vector<uint8_t>& pixels, int minCodeSize);

struct FrameSpec {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool Interlaced = false;
    std::vector<QRgb> LocalTable; // empty: use the global table
    int MinCodeSize = 2;
    std::vector<uint8_t> Pixels; // in the order they appear in the data
    std::vector<LzwCode> Codes;  // used instead of Pixels when not empty
};

class GifBuilder {
public:
    GifBuilder(int width, int height, std::vector<QRgb> globalTable, std::string signature = "GIF89a");

    GifBuilder& GraphicControl(int disposal, int delay, int transparentIndex = -1);
    GifBuilder& Application(const std::string& identifier, const std::string& code,
                            const std::vector<std::string>& blocks);
    GifBuilder& Netscape(int loops);
    GifBuilder& Comment(const std::string& text);
    GifBuilder& Raw(const std::vector<uint8_t>& bytes);
    GifBuilder& Frame(const FrameSpec& frame);
    std::vector<uint8_t> Finish(bool trailer = true) const;

private:
    void Word(int value);
    void Table(const std::vector<QRgb>& table);
    void SubBlocks(const std::vector<uint8_t>& data);

    std::vector<uint8_t> bytes_;
};

// A table of 2^n entries (n >= 1) holding the colours given, black after.
int TableBits(size_t entries);

} // namespace morvel::htmlview::test
