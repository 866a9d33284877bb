/*
 * Assembles GIF files byte by byte for tests: the constructor writes the signature, the screen
 * descriptor and an optional global colour table, and each chainable method then appends one block
 * to the same byte vector, in the order it is called. Frame packs its LZW codes into bytes least
 * significant bit first, taking them as given or from EncodeRootCodes, and SubBlocks splits the
 * result into length-prefixed pieces. Finish returns a copy, with or without the trailer, so one
 * builder can yield both a complete file and a cut-short one.
 */
#include "gif_builder.h"

#include <algorithm>

namespace morvel::htmlview::test {

int TableBits(size_t entries)
{
    // Starts at 1, so an empty or one-colour table still gets two entries; 5 entries give 3 bits,
    // which is a table of 8.
    int bits = 1;
    while ((size_t(1) << bits) < entries)
        ++bits;
    return bits;
}

std::vector<LzwCode> EncodeRootCodes(const std::vector<uint8_t>& pixels, int minCodeSize)
{
    const int clear = 1 << minCodeSize;
    const int width = minCodeSize + 1;
    // After a clear code, the first code adds no entry and each later one
    // adds one; the width grows once 2^min - 2 entries were added.
    const size_t run = size_t(clear) - 2;
    std::vector<LzwCode> codes;
    for (size_t i = 0; i < pixels.size(); ++i) {
        // With minCodeSize 2, clear is 4, width 3 and run 2, so a clear code goes before pixels 0,
        // 2, 4 and so on.
        if (i % run == 0)
            codes.push_back({clear, width});
        codes.push_back({pixels[i], width});
    }
    // An empty frame still gets one clear code before the end code.
    if (pixels.empty())
        codes.push_back({clear, width});
    codes.push_back({clear + 1, width});
    return codes;
}

GifBuilder::GifBuilder(int width, int height, std::vector<QRgb> globalTable, std::string signature)
{
    bytes_.assign(signature.begin(), signature.end());
    Word(width);
    Word(height);
    // 0x80 flags a global table, 0x70 sets the colour resolution bits to 7, and the low bits hold
    // the table's size exponent minus one.
    bytes_.push_back(globalTable.empty() ? 0 : uint8_t(0x80 | 0x70 | (TableBits(globalTable.size()) - 1)));
    // Background colour index and pixel aspect ratio, both zero.
    bytes_.push_back(0);
    bytes_.push_back(0);
    if (!globalTable.empty())
        Table(globalTable);
}

void GifBuilder::Word(int value)
{
    // Low byte first: 300 is written as 0x2C, 0x01.
    bytes_.push_back(uint8_t(value & 0xFF));
    bytes_.push_back(uint8_t(value >> 8 & 0xFF));
}

void GifBuilder::Table(const std::vector<QRgb>& table)
{
    // Pads the table to a power of two with black: three colours write four entries, which is 12
    // bytes.
    const size_t entries = size_t(1) << TableBits(table.size());
    for (size_t i = 0; i < entries; ++i) {
        const QRgb c = i < table.size() ? table[i] : qRgb(0, 0, 0);
        bytes_.push_back(uint8_t(qRed(c)));
        bytes_.push_back(uint8_t(qGreen(c)));
        bytes_.push_back(uint8_t(qBlue(c)));
    }
}

void GifBuilder::SubBlocks(const std::vector<uint8_t>& data)
{
    // 300 bytes become a 255-byte block, a 45-byte block and the zero terminator; empty data
    // writes only the terminator.
    for (size_t i = 0; i < data.size(); i += 255) {
        const size_t n = std::min<size_t>(255, data.size() - i);
        bytes_.push_back(uint8_t(n));
        bytes_.insert(bytes_.end(), data.begin() + long(i), data.begin() + long(i + n));
    }
    bytes_.push_back(0);
}

GifBuilder& GifBuilder::GraphicControl(int disposal, int delay, int transparentIndex)
{
    // Block size 4; the packed byte holds the disposal method from bit 2 up and sets bit 0 only
    // when a transparent index is given.
    Raw({0x21, 0xF9, 4, uint8_t(disposal << 2 | (transparentIndex >= 0 ? 1 : 0))});
    Word(delay);
    Raw({uint8_t(transparentIndex >= 0 ? transparentIndex : 0), 0});
    return *this;
}

GifBuilder& GifBuilder::Application(const std::string& identifier, const std::string& code,
                                    const std::vector<std::string>& blocks)
{
    Raw({0x21, 0xFF, 11});
    bytes_.insert(bytes_.end(), identifier.begin(), identifier.end());
    bytes_.insert(bytes_.end(), code.begin(), code.end());
    for (const std::string& block : blocks) {
        bytes_.push_back(uint8_t(block.size()));
        bytes_.insert(bytes_.end(), block.begin(), block.end());
    }
    bytes_.push_back(0);
    return *this;
}

GifBuilder& GifBuilder::Netscape(int loops)
{
    return Application("NETSCAPE", "2.0", {std::string{char(1), char(loops & 0xFF), char(loops >> 8 & 0xFF)}});
}

GifBuilder& GifBuilder::Comment(const std::string& text)
{
    Raw({0x21, 0xFE});
    SubBlocks(std::vector<uint8_t>(text.begin(), text.end()));
    return *this;
}

GifBuilder& GifBuilder::Raw(const std::vector<uint8_t>& bytes)
{
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

GifBuilder& GifBuilder::Frame(const FrameSpec& frame)
{
    bytes_.push_back(',');
    Word(frame.Left);
    Word(frame.Top);
    Word(frame.Width);
    Word(frame.Height);
    uint8_t packed = frame.Interlaced ? 0x40 : 0;
    if (!frame.LocalTable.empty())
        packed |= uint8_t(0x80 | (TableBits(frame.LocalTable.size()) - 1));
    bytes_.push_back(packed);
    if (!frame.LocalTable.empty())
        Table(frame.LocalTable);
    bytes_.push_back(uint8_t(frame.MinCodeSize));
    const std::vector<LzwCode> codes =
        frame.Codes.empty() ? EncodeRootCodes(frame.Pixels, frame.MinCodeSize) : frame.Codes;
    std::vector<uint8_t> data;
    uint32_t accumulator = 0;
    int count = 0;
    for (const LzwCode& code : codes) {
        // Codes fill the accumulator from its low end: min size 2 with pixel {1} gives codes 4, 1,
        // 5 at width 3, so 332 after nine bits, written as 0x4C and then 0x01.
        accumulator |= uint32_t(code.Code) << count;
        count += code.Width;
        while (count >= 8) {
            data.push_back(uint8_t(accumulator & 0xFF));
            accumulator >>= 8;
            count -= 8;
        }
    }
    if (count > 0)
        data.push_back(uint8_t(accumulator & 0xFF));
    SubBlocks(data);
    return *this;
}

std::vector<uint8_t> GifBuilder::Finish(bool trailer) const
{
    std::vector<uint8_t> bytes = bytes_;
    if (trailer)
        bytes.push_back(';');
    return bytes;
}

} // namespace morvel::htmlview::test
