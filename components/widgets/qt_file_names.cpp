/*
 * Converts byte-string file names to QString and back without losing bytes. Each valid UTF-8
 * sequence becomes its code point, and every other byte b becomes the lone surrogate kEscapeBase +
 * b, which FromQtFileName turns back into b. Bytes below 0x80 always decode, so escapes only cover
 * 0x80 to 0xFF. For example, bytes 0x66 0xFF give "f" followed by U+DCFF, and converting back
 * gives 0x66 0xFF again.
 */
#include "components/widgets/qt_file_names.h"

#include <cstdint>

namespace morvel {

namespace {

constexpr char16_t kEscapeBase = 0xDC00; // + a byte of 0x80 to 0xFF

// The length of the valid UTF-8 sequence at Bytes[At] and its code point;
// 0 when the byte there starts none (overlong forms, encoded surrogates and
// code points beyond U+10FFFF are not valid).
std::size_t validSequence(const std::string& bytes, std::size_t at, char32_t& code)
{
    const auto byte = [&bytes](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    const std::uint8_t lead = byte(at);
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the string is invalid, so its lead byte is escaped.
    if (at + length > bytes.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        // For example, 0xC3 0xA9 gives (0x03 << 6) | 0x29 = 0xE9, which is at least 0x80, so the
        // length is 2.
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    // An overlong form fails the minimum test; for example, 0xC0 0x80 decodes to 0, which is below
    // 0x80. Encoded surrogates are rejected too, so no valid sequence can decode into the escape
    // range.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

void appendUtf8(std::string& out, char32_t code)
{
    // Encodes in one to four bytes by range. The callers pass only non-surrogate units, surrogate
    // pairs that combine to at most U+10FFFF, and U+FFFD.
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace

QString ToQtFileName(const std::string& name)
{
    QString text;
    text.reserve(static_cast<qsizetype>(name.size()));
    for (std::size_t at = 0; at < name.size();) {
        char32_t code = 0;
        const std::size_t length = validSequence(name, at, code);
        if (length == 0) {
            // Only the lead byte is escaped, and decoding resumes at the next byte, so a broken
            // sequence becomes one escape per byte that never starts a valid sequence.
            text += QChar(static_cast<char16_t>(kEscapeBase + static_cast<std::uint8_t>(name[at])));
            ++at;
        } else {
            // Code points above U+FFFF become a surrogate pair.
            text += QString::fromUcs4(&code, 1);
            at += length;
        }
    }
    return text;
}

std::string FromQtFileName(const QString& name)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(name.size()));
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name.at(i).unicode();
        // A proper surrogate pair becomes one code point, and i skips the second unit.
        if (QChar::isHighSurrogate(unit) && i + 1 < name.size() && QChar::isLowSurrogate(name.at(i + 1).unicode())) {
            appendUtf8(bytes, QChar::surrogateToUcs4(unit, name.at(i + 1).unicode()));
            ++i;
        } else if (unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF) {
            bytes += static_cast<char>(unit - kEscapeBase); // an escaped byte
        } else if (QChar::isSurrogate(unit)) {
            appendUtf8(bytes, 0xFFFD); // a lone surrogate no name decodes to
        } else {
            appendUtf8(bytes, unit);
        }
    }
    return bytes;
}

} // namespace morvel
