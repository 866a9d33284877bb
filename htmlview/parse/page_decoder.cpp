#include "htmlview/parse/page_decoder.h"

#include "components/base/utf8.h"
#include "htmlview/base/wiped_text.h"
#include "crypto/ascii_case.h"

#include <string.h>

#include <algorithm>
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

bool IsUtf16Or32(std::string_view encoding)
{
    const std::string name = AsciiLower(std::string(encoding));
    return name.starts_with("utf-16") || name.starts_with("utf-32");
}

bool IsUtf8(std::string_view encoding)
{
    const std::string name = AsciiLower(std::string(encoding));
    return name == "utf-8" || name == "utf8";
}

constexpr char16_t ReplacementChar = 0xFFFD;

} // namespace

TPageDecoder::TPageDecoder(const std::string& encoding)
    : encoding_(encoding), utf8_(IsUtf8(encoding)), asciiBased_(!IsUtf16Or32(encoding)), decoder_(MakeDecoder())
{}

TPageDecoder::~TPageDecoder()
{
    WipeText(text_);
}

QStringDecoder TPageDecoder::MakeDecoder() const
{
    if (utf8_)
        return QStringDecoder();
    // Some converters put U+001A where a byte is invalid, the character
    // that ends a page's text; asked to, they all put a NUL there instead.
    return QStringDecoder(encoding_.c_str(),
                          asciiBased_ ? QStringDecoder::Flag::ConvertInvalidToNull : QStringDecoder::Flag::Default);
}

void TPageDecoder::AppendUtf16(std::string& text, const QChar* begin, const QChar* end, char16_t& pending,
                               bool invalidIsNull)
{
    // Three bytes per unit hold any character (a pair takes four).
    ReserveWiped(text, 3 * (size_t(end - begin) + 1));
    for (const QChar* at = begin; at != end; ++at) {
        char16_t unit = at->unicode();
        if (unit == 0 && invalidIsNull)
            unit = ReplacementChar;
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

void TPageDecoder::DecodeRun(QStringDecoder& decoder, std::string_view bytes, std::string& text, char16_t& pending,
                             bool invalidIsNull)
{
    if (bytes.empty())
        return;
    std::vector<QChar> units(size_t(decoder.requiredSpace(qsizetype(bytes.size()))));
    const QChar* end = decoder.appendToBuffer(units.data(), QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    AppendUtf16(text, units.data(), end, pending, invalidIsNull);
    ::explicit_bzero(units.data(), units.size() * sizeof(QChar));
}

void TPageDecoder::Decode(QStringDecoder& decoder, std::string_view bytes, std::string& text, char16_t& pending) const
{
    if (!decoder.isValid())
        return;
    if (!asciiBased_) {
        DecodeRun(decoder, bytes, text, pending, false);
        return;
    }
    // A NUL byte of the page is no character of any sequence in these
    // encodings: it stays a NUL, told apart from the invalid bytes' NULs.
    while (!bytes.empty()) {
        const size_t nul = std::min(bytes.find('\0'), bytes.size());
        DecodeRun(decoder, bytes.substr(0, nul), text, pending, true);
        if (nul == bytes.size())
            break;
        const QChar zero(char16_t(0));
        AppendUtf16(text, &zero, &zero + 1, pending, false);
        bytes.remove_prefix(nul + 1);
    }
}

void TPageDecoder::Decode(std::string_view bytes)
{
    if (utf8_)
        repair_.Append(text_, bytes);
    else
        Decode(decoder_, bytes, text_, pending_);
}

void TPageDecoder::Finish()
{
    if (utf8_)
        repair_.Finish(text_);
    else
        FinishDecoder(decoder_, text_, pending_);
}

// The converters offer no flush: a sequence the page's end cuts off would
// stay in the decoder, unseen. A line end after it ends the sequence (its
// bytes then give a replacement character) and is taken away again.
void TPageDecoder::FinishDecoder(QStringDecoder& decoder, std::string& text, char16_t& pending) const
{
    if (decoder.isValid() && asciiBased_) {
        Decode(decoder, "\n", text, pending);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
    }
    if (pending != 0)
        AppendUtf8(text, std::exchange(pending, 0)); // a lone surrogate: the replacement character
}

std::string TPageDecoder::DecodeWhole(std::string_view bytes) const
{
    if (utf8_) {
        std::string text;
        TUtf8Repair repair;
        repair.Append(text, bytes);
        repair.Finish(text);
        return text;
    }
    QStringDecoder decoder = MakeDecoder();
    std::string text;
    char16_t pending = 0;
    Decode(decoder, bytes, text, pending);
    FinishDecoder(decoder, text, pending);
    return text;
}

} // namespace morvel::htmlview
