#include "htmlview/layout/ideograph_breaks.h"

#include "htmlview/base/utf8_text.h"

#include <QString>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cstdint>

namespace morvel::htmlview {

namespace {

// The first code point of the scripts that are written without spaces
// between words: CJK radicals, punctuation, kana, hangul, ideographs and
// the full-width forms all lie above it.
constexpr char32_t FirstIdeographic = 0x2E80;

bool IsIdeographic(char32_t c)
{
    return c >= FirstIdeographic && !(c >= 0xD800 && c <= 0xDFFF);
}

} // namespace

std::vector<int> IdeographBreaks(std::string_view text, int first, int end)
{
    std::vector<int> breaks;
    if (first < 0 || end > int(text.size()) || end - first < 2)
        return breaks;
    // Every such character is encoded from a lead byte E2 up: text without
    // one (most of any Latin page) needs no finder.
    const auto piece = text.substr(size_t(first), size_t(end - first));
    if (std::none_of(piece.begin(), piece.end(), [](char c) { return uint8_t(c) >= 0xE2; }))
        return breaks;
    // The characters with the byte offset of each UTF-16 unit, so that a
    // place the finder names maps back to the byte it stands for.
    QString units;
    std::vector<int> offsets;
    std::vector<char32_t> characters;
    for (size_t pos = size_t(first); pos < size_t(end);) {
        const int at = int(pos);
        const char32_t c = DecodeUtf8Char(text.substr(0, size_t(end)), pos);
        const QString unit = QString::fromUcs4(&c, 1);
        for (qsizetype i = 0; i < unit.size(); ++i) {
            units += unit[i];
            offsets.push_back(at);
            characters.push_back(c);
        }
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, units);
    for (qsizetype k = finder.toNextBoundary(); k > 0 && k < units.size(); k = finder.toNextBoundary()) {
        const char32_t before = characters[size_t(k) - 1];
        const char32_t after = characters[size_t(k)];
        // Blanks and the engine's marker bytes keep their own rules.
        if (before < 0x21 || after < 0x21)
            continue;
        if (IsIdeographic(before) || IsIdeographic(after))
            breaks.push_back(offsets[size_t(k)]);
    }
    return breaks;
}

} // namespace morvel::htmlview
