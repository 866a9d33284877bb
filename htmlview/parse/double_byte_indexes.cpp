#include "htmlview/parse/double_byte_indexes.h"

#include <QStringDecoder>

#include <array>
#include <string_view>

namespace morvel::htmlview {

namespace {

struct TIndexShape {
    const char* Converter;
    uint8_t LeadFirst;
    uint8_t LeadCount;
    // The trail bytes in pointer order: two ranges.
    uint8_t TrailFirst[2];
    uint8_t TrailLast[2];
    // The index holds no private-use character (the converter's
    // user-defined areas are unmapped bytes in browsers).
    bool NoPrivateUse;
};

constexpr TIndexShape Shapes[] = {
    {"gb18030", 0x81, 126, {0x40, 0x80}, {0x7E, 0xFE}, false},
    {"big5-hkscs", 0x81, 126, {0x40, 0xA1}, {0x7E, 0xFE}, true},
    {"windows-949", 0x81, 126, {0x41, 0x41}, {0xFE, 0x40}, true},
    // Leads 0x81-0x9F then 0xE0-0xFC, each 188 pointers.
    {"windows-31j", 0x81, 60, {0x40, 0x80}, {0x7E, 0xFC}, true},
};

bool IsPrivateUse(char32_t code)
{
    return (code >= 0xE000 && code <= 0xF8FF) || code >= 0xF0000;
}

// The one character the bytes decode to, 0 when they are invalid, unmapped
// or more than one character.
char32_t DecodeOne(QStringDecoder& decoder, const char* converter, const char* bytes, qsizetype length)
{
    decoder.resetState();
    const QString text = decoder.decode(QByteArrayView(bytes, length));
    if (decoder.hasError()) {
        // The error outlives a reset: a new decoder for the next bytes.
        decoder = QStringDecoder(converter, QStringDecoder::Flag::Stateless);
        return 0;
    }
    char32_t code = 0;
    if (text.size() == 1 && !text[0].isSurrogate())
        code = text[0].unicode();
    else if (text.size() == 2 && text[0].isHighSurrogate() && text[1].isLowSurrogate())
        code = QChar::surrogateToUcs4(text[0], text[1]);
    // Some converters substitute U+001A for what they cannot map.
    if (code < 0x80 || code == 0xFFFD)
        return 0;
    return code;
}

uint8_t LeadByte(const TIndexShape& shape, unsigned row)
{
    // Shift_JIS leaves 0xA0-0xDF to single bytes.
    if (shape.LeadCount == 60 && row >= 0x1F)
        return uint8_t(0xE0 + row - 0x1F);
    return uint8_t(shape.LeadFirst + row);
}

std::vector<char32_t> BuildIndex(const TIndexShape& shape)
{
    QStringDecoder decoder(shape.Converter, QStringDecoder::Flag::Stateless);
    const unsigned perRow =
        unsigned(shape.TrailLast[0] - shape.TrailFirst[0] + 1) +
        (shape.TrailLast[1] >= shape.TrailFirst[1] ? unsigned(shape.TrailLast[1] - shape.TrailFirst[1] + 1) : 0);
    std::vector<char32_t> index(size_t(shape.LeadCount) * perRow, 0);
    if (!decoder.isValid())
        return index;
    size_t pointer = 0;
    for (unsigned row = 0; row < shape.LeadCount; ++row) {
        for (int range = 0; range < 2; ++range) {
            if (shape.TrailLast[range] < shape.TrailFirst[range])
                continue;
            for (unsigned trail = shape.TrailFirst[range]; trail <= shape.TrailLast[range]; ++trail, ++pointer) {
                const char pair[2] = {char(LeadByte(shape, row)), char(trail)};
                const char32_t code = DecodeOne(decoder, shape.Converter, pair, 2);
                if (!(shape.NoPrivateUse && IsPrivateUse(code)))
                    index[pointer] = code;
            }
        }
    }
    return index;
}

std::vector<char16_t> BuildGb18030Ranges()
{
    std::vector<char16_t> codes(Gb18030RangesEnd, 0);
    QStringDecoder decoder("gb18030", QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        return codes;
    for (uint32_t pointer = 0; pointer < Gb18030RangesEnd; ++pointer) {
        const char bytes[4] = {char(0x81 + pointer / 12600), char(0x30 + pointer / 1260 % 10),
                               char(0x81 + pointer / 10 % 126), char(0x30 + pointer % 10)};
        const char32_t code = DecodeOne(decoder, "gb18030", bytes, 4);
        codes[pointer] = code <= 0xFFFF ? char16_t(code) : 0;
    }
    return codes;
}

template <int Shape>
const std::vector<char32_t>& Built()
{
    static const std::vector<char32_t> index = BuildIndex(Shapes[Shape]);
    return index;
}

} // namespace

const std::vector<char32_t>& DoubleByteIndex(EDoubleByteIndex which)
{
    // Each is built once, on the first page that needs it (thread-safe).
    switch (which) {
    case EDoubleByteIndex::Gb18030:
        return Built<0>();
    case EDoubleByteIndex::Big5:
        return Built<1>();
    case EDoubleByteIndex::EucKr:
        return Built<2>();
    case EDoubleByteIndex::Jis0208:
        break;
    }
    return Built<3>();
}

char32_t Gb18030RangesCodePoint(uint32_t pointer)
{
    static const std::vector<char16_t> ranges = BuildGb18030Ranges();
    return pointer < ranges.size() ? ranges[pointer] : 0;
}

} // namespace morvel::htmlview
