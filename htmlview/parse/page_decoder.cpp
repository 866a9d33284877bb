#include "htmlview/parse/page_decoder.h"

#include "components/base/utf8.h"
#include "htmlview/base/wiped_text.h"

#include <string.h>

#include <utility>
#include <vector>

namespace morvel::htmlview {

namespace {

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit < 0xDC00;
}

bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit < 0xE000;
}

} // namespace

TPageDecoder::TPageDecoder(const std::string& encoding) : encoding_(encoding), decoder_(encoding_.c_str())
{}

TPageDecoder::~TPageDecoder()
{
    WipeText(text_);
}

void TPageDecoder::AppendUtf16(std::string& text, const QChar* begin, const QChar* end, char16_t& pending)
{
    // Three bytes per unit hold any character (a pair takes four).
    ReserveWiped(text, 3 * (size_t(end - begin) + 1));
    for (const QChar* at = begin; at != end; ++at) {
        const char16_t unit = at->unicode();
        if (pending != 0) {
            const char16_t high = std::exchange(pending, 0);
            if (IsLowSurrogate(unit)) {
                AppendUtf8(text, 0x10000 + ((char32_t(high) - 0xD800) << 10) + (char32_t(unit) - 0xDC00));
                continue;
            }
            AppendUtf8(text, high); // a lone surrogate: the replacement character
        }
        if (IsHighSurrogate(unit))
            pending = unit;
        else
            AppendUtf8(text, unit);
    }
}

void TPageDecoder::Decode(QStringDecoder& decoder, std::string_view bytes, std::string& text, char16_t& pending)
{
    if (bytes.empty() || !decoder.isValid())
        return;
    std::vector<QChar> units(size_t(decoder.requiredSpace(qsizetype(bytes.size()))));
    const QChar* end = decoder.appendToBuffer(units.data(), QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    AppendUtf16(text, units.data(), end, pending);
    ::explicit_bzero(units.data(), units.size() * sizeof(QChar));
}

void TPageDecoder::Decode(std::string_view bytes)
{
    Decode(decoder_, bytes, text_, pending_);
}

std::string TPageDecoder::DecodeWhole(std::string_view bytes) const
{
    QStringDecoder decoder(encoding_.c_str());
    std::string text;
    char16_t pending = 0;
    Decode(decoder, bytes, text, pending);
    if (pending != 0)
        AppendUtf8(text, pending); // a lone surrogate: the replacement character
    return text;
}

} // namespace morvel::htmlview
