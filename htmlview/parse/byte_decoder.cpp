#include "htmlview/parse/byte_decoder.h"

#include "components/base/utf8.h"
#include "crypto/ascii_case.h"
#include "htmlview/base/wiped_text.h"
#include "htmlview/parse/double_byte_decoders.h"
#include "htmlview/parse/encoding_labels.h"
#include "htmlview/parse/single_byte_tables.h"

#include <QStringDecoder>

#include <string.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace morvel::htmlview {

namespace {

constexpr char16_t ReplacementChar = 0xFFFD;

// Bytes 0x80-0xFF through a table of their UTF-8, ASCII as it stands.
class TSingleByteDecoder final : public TByteDecoder {
public:
    explicit TSingleByteDecoder(const char16_t* high)
    {
        for (size_t i = 0; i < 128; ++i) {
            std::string utf8;
            AppendUtf8(utf8, high[i]);
            utf8_[i].Length = uint8_t(utf8.size());
            ::memcpy(utf8_[i].Bytes, utf8.data(), utf8.size());
        }
    }
    void Decode(std::string_view bytes, std::string& text) override
    {
        char* out = GrowWiped(text, 3 * bytes.size());
        for (const char c : bytes) {
            const uint8_t byte = uint8_t(c);
            if (byte < 0x80) {
                *out++ = c;
            } else {
                // Three bytes copied whatever the length: room was made.
                const TUtf8& utf8 = utf8_[byte - 0x80];
                ::memcpy(out, utf8.Bytes, 3);
                out += utf8.Length;
            }
        }
        text.resize(size_t(out - text.data()));
    }
    void Finish(std::string&) override {}

private:
    struct TUtf8 {
        char Bytes[3];
        uint8_t Length;
    };
    TUtf8 utf8_[128] = {};
};

// A label for an encoding that reads ISO-2022-KR, HZ and the like as
// one replacement character: never the script they would smuggle.
class TReplacementDecoder final : public TByteDecoder {
public:
    void Decode(std::string_view bytes, std::string& text) override
    {
        if (bytes.empty() || done_)
            return;
        done_ = true;
        ReserveWiped(text, 3);
        AppendUtf8(text, ReplacementChar);
    }
    void Finish(std::string&) override {}

private:
    bool done_ = false;
};

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit < 0xDC00;
}

bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit < 0xE000;
}

// Whether bytes below 0x80 are ASCII in the converter: asked once, of the
// line end its flush relies on.
bool IsAsciiBased(const char* name)
{
    QStringDecoder probe(name, QStringDecoder::Flag::Stateless);
    return probe.isValid() && probe.decode(QByteArrayView("\n", 1)) == QStringLiteral("\n");
}

// Encodings whose decoders Qt's converters give as browsers read them:
// EUC-JP, ISO-2022-JP and the two- and four-byte ones a byte-order mark
// names.
class TQtDecoder final : public TByteDecoder {
public:
    explicit TQtDecoder(const std::string& name)
        : asciiBased_(IsAsciiBased(name.c_str())),
          // Some converters put U+001A where a byte is invalid, the
          // character that ends a page's text; asked to, they all put a NUL
          // there instead.
          decoder_(name.c_str(),
                   asciiBased_ ? QStringDecoder::Flag::ConvertInvalidToNull : QStringDecoder::Flag::Default)
    {}

    void Decode(std::string_view bytes, std::string& text) override
    {
        if (!decoder_.isValid() || finished_)
            return;
        if (!asciiBased_) {
            DecodeRun(bytes, text, false);
            return;
        }
        // A NUL byte of the page is no character of any sequence in these
        // encodings: it stays a NUL, told apart from the invalid bytes' NULs.
        while (!bytes.empty()) {
            const size_t nul = std::min(bytes.find('\0'), bytes.size());
            DecodeRun(bytes.substr(0, nul), text, true);
            if (nul == bytes.size())
                break;
            const QChar zero(char16_t(0));
            AppendUtf16(text, &zero, &zero + 1, false);
            bytes.remove_prefix(nul + 1);
        }
    }

    // The converters offer no flush: a sequence the page's end cuts off
    // would stay in the decoder, unseen. A line end after it ends the
    // sequence (its bytes then give a replacement character) and is taken
    // away again. Only once, and only where a line end is one.
    void Finish(std::string& text) override
    {
        if (finished_)
            return;
        if (decoder_.isValid() && asciiBased_) {
            const size_t before = text.size();
            Decode("\n", text);
            if (text.size() > before && text.back() == '\n')
                text.pop_back();
        }
        finished_ = true;
        if (pending_ != 0) {
            ReserveWiped(text, 3);
            AppendUtf8(text, std::exchange(pending_, 0)); // a lone surrogate: the replacement character
        }
    }

private:
    void AppendUtf16(std::string& text, const QChar* begin, const QChar* end, bool invalidIsNull)
    {
        // Three bytes per unit hold any character (a pair takes four).
        ReserveWiped(text, 3 * (size_t(end - begin) + 1));
        for (const QChar* at = begin; at != end; ++at) {
            char16_t unit = at->unicode();
            if (unit == 0 && invalidIsNull)
                unit = ReplacementChar;
            if (pending_ != 0) {
                const char16_t high = std::exchange(pending_, 0);
                if (IsLowSurrogate(unit)) {
                    AppendUtf8(text, 0x10000 + ((char32_t(high) - 0xD800) << 10) + (char32_t(unit) - 0xDC00));
                    continue;
                }
                AppendUtf8(text, high); // a lone surrogate: the replacement character
            }
            if (IsHighSurrogate(unit))
                pending_ = unit;
            else
                AppendUtf8(text, unit);
        }
    }

    void DecodeRun(std::string_view bytes, std::string& text, bool invalidIsNull)
    {
        if (bytes.empty())
            return;
        std::vector<QChar> units(size_t(decoder_.requiredSpace(qsizetype(bytes.size()))));
        const QChar* end = decoder_.appendToBuffer(units.data(), QByteArrayView(bytes.data(), qsizetype(bytes.size())));
        AppendUtf16(text, units.data(), end, invalidIsNull);
        ::explicit_bzero(units.data(), units.size() * sizeof(QChar));
    }

    const bool asciiBased_;
    QStringDecoder decoder_;
    char16_t pending_ = 0;
    bool finished_ = false;
};

std::unique_ptr<TByteDecoder> XUserDefinedDecoder()
{
    // Bytes 0x80-0xFF are U+F780-U+F7FF.
    char16_t high[128];
    for (char16_t i = 0; i < 128; ++i)
        high[i] = char16_t(0xF780 + i);
    return std::make_unique<TSingleByteDecoder>(high);
}

} // namespace

std::unique_ptr<TByteDecoder> MakeByteDecoder(std::string_view name)
{
    const std::optional<std::string_view> standard = EncodingOfLabel(name);
    if (!standard)
        return std::make_unique<TQtDecoder>(std::string(name)); // a byte-order mark's UTF-32
    const std::string_view encoding = *standard;
    if (const char16_t* table = SingleByteTable(encoding))
        return std::make_unique<TSingleByteDecoder>(table);
    if (std::unique_ptr<TByteDecoder> decoder = MakeDoubleByteDecoder(encoding))
        return decoder;
    if (encoding == "replacement")
        return std::make_unique<TReplacementDecoder>();
    if (encoding == "x-user-defined")
        return XUserDefinedDecoder();
    return std::make_unique<TQtDecoder>(std::string(encoding));
}

} // namespace morvel::htmlview
