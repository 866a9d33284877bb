/*
 * Converts between byte file names and Qt strings so that every byte name survives the round trip.
 * ToQtFileName walks the bytes with the UTF-8 helpers and escapes each byte outside a valid
 * sequence as a lone surrogate; FromQtFileName reverses that, and ShownFileNameText replaces lone
 * surrogates for display.
 */
#include "components/widgets/encoding/qt_file_names.h"

#include "components/base/utf8.h"

#include <cstdint>

namespace morvel {

namespace {

constexpr char16_t kEscapeBase = 0xDC00; // + a byte of 0x80 to 0xFF

} // namespace

QString ToQtFileName(const std::string& name)
{
    QString text;
    text.reserve(static_cast<qsizetype>(name.size()));
    for (std::size_t at = 0; at < name.size();) {
        const int length = Utf8SequenceLength(name, at);
        // Length 0 means no valid sequence starts here: only this byte is escaped and decoding
        // resumes at the next one, so a stray byte 0xE9 becomes U+DCE9.
        if (length == 0) {
            text += QChar(static_cast<char16_t>(kEscapeBase + static_cast<std::uint8_t>(name[at])));
            ++at;
        } else {
            const char32_t code = Utf8CodeAt(name, at, length);
            text += QString::fromUcs4(&code, 1);
            at += std::size_t(length);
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
        if (QChar::isHighSurrogate(unit) && i + 1 < name.size() && QChar::isLowSurrogate(name.at(i + 1).unicode())) {
            AppendUtf8(bytes, QChar::surrogateToUcs4(unit, name.at(i + 1).unicode()));
            ++i;
        } else if (unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF) {
            bytes += static_cast<char>(unit - kEscapeBase); // an escaped byte
        } else if (QChar::isSurrogate(unit)) {
            AppendUtf8(bytes, 0xFFFD); // a lone surrogate no name decodes to
        } else {
            AppendUtf8(bytes, unit);
        }
    }
    return bytes;
}

QString ShownFileNameText(const QString& text)
{
    QString shown = text;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const char16_t unit = shown.at(i).unicode();
        // Valid pairs are stepped over as one unit; only lone units, escapes included, are
        // replaced.
        if (QChar::isHighSurrogate(unit) && i + 1 < shown.size() && QChar::isLowSurrogate(shown.at(i + 1).unicode()))
            ++i;
        else if (QChar::isSurrogate(unit))
            shown[i] = QChar::ReplacementCharacter;
    }
    return shown;
}

} // namespace morvel
