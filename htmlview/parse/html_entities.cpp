/*
 * Turns HTML character entities into text in two forms: bytes of the 8-bit Windows-1252 text, and
 * UTF-8. A named entity is looked up in a short fixed table and then in the Latin-1 name list,
 * where a name's position gives its byte. A numeric entity goes through NumericEntityChar. The
 * UTF-8 functions reuse these 8-bit results and widen each byte with UnicodeOfAnsi, so both forms
 * agree for every name. AnsiFromUtf16 and UnicodeOfAnsi are reverse and forward lookups in the
 * same 32-entry table for bytes 0x80 to 0x9F.
 */
#include "htmlview/parse/html_entities.h"

#include "htmlview/parse/utf8_text.h"

#include <array>
#include <utility>

namespace morvel::htmlview {

namespace {

// clang-format off
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> FixedEntities{{
    {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"rsquo", "'"}, {"ndash", "-"},
    {"trade", "\x99"}, {"hellip", "..."},
}};

// The entities of the characters 160 through 255, in order.
constexpr std::array<std::string_view, 96> Latin1Entities{
    "nbsp", "iexcl", "cent", "pound", "curren", "yen", "brvbar", "sect", "uml", "copy", "ordf",
    "laquo", "not", "shy", "reg", "macr", "deg", "plusmn", "sup2", "sup3", "acute", "micro",
    "para", "middot", "cedil", "sup1", "ordm", "raquo", "frac14", "frac12", "frac34", "iquest",
    "Agrave", "Aacute", "Acirc", "Atilde", "Auml", "Aring", "AElig", "Ccedil", "Egrave",
    "Eacute", "Ecirc", "Euml", "Igrave", "Iacute", "Icirc", "Iuml", "ETH", "Ntilde", "Ograve",
    "Oacute", "Ocirc", "Otilde", "Ouml", "times", "Oslash", "Ugrave", "Uacute", "Ucirc", "Uuml",
    "Yacute", "THORN", "szlig", "agrave", "aacute", "acirc", "atilde", "auml", "aring", "aelig",
    "ccedil", "egrave", "eacute", "ecirc", "euml", "igrave", "iacute", "icirc", "iuml", "eth",
    "ntilde", "ograve", "oacute", "ocirc", "otilde", "ouml", "divide", "oslash", "ugrave",
    "uacute", "ucirc", "uuml", "yacute", "thorn", "yuml",
};

// Unicode of the Windows-1252 bytes 0x80 to 0x9F (0 where the byte is unused).
constexpr std::array<char16_t, 32> Cp1252High{
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};
// clang-format on

} // namespace

// Linear search: the fixed table is checked first, then the Latin-1 list. Comparison is exact, so
// "AMP" is unknown and "Eacute" and "eacute" are different entities.
bool LookupNamedEntity(std::string_view name, std::string& text)
{
    for (const auto& [entity, value] : FixedEntities)
        if (entity == name) {
            text = value;
            return true;
        }
    for (size_t i = 0; i < Latin1Entities.size(); ++i)
        if (Latin1Entities[i] == name) {
            // The name's index is the byte's offset from 160: "copy" sits at index 9, so it gives
            // byte 169.
            text.assign(1, char(160 + i));
            return true;
        }
    return false;
}

char AnsiFromUtf16(unsigned code)
{
    // Windows-1252 equals Latin-1 for ASCII and 0xA0-0xFF, so these pass through. A C1 code such
    // as 0x85 is not in Cp1252High, so the search below fails and it becomes '?'.
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF))
        return char(code);
    // Reverse search: 0x2122 is found at index 25, giving byte 0x99.
    for (size_t i = 0; i < Cp1252High.size(); ++i)
        if (Cp1252High[i] != 0 && Cp1252High[i] == code)
            return char(0x80 + i);
    return '?';
}

char32_t UnicodeOfAnsi(unsigned char byte)
{
    // Only the 27 used bytes of 0x80-0x9F change. Every other byte, including the unused 0x81,
    // 0x8D, 0x8F, 0x90 and 0x9D, comes back as its own code.
    if (byte >= 0x80 && byte < 0xA0 && Cp1252High[byte - 0x80] != 0)
        return Cp1252High[byte - 0x80];
    return byte;
}

bool LookupNamedEntityUtf8(std::string_view name, std::string& text)
{
    std::string ansi;
    if (!LookupNamedEntity(name, ansi))
        return false;
    text.clear();
    // Each byte is widened on its own. For example, "trade" gives byte 0x99, then U+2122, then
    // three UTF-8 bytes.
    for (const char c : ansi)
        AppendUtf8(text, UnicodeOfAnsi(static_cast<unsigned char>(c)));
    return true;
}

bool NumericEntityUtf8(int value, std::string& text)
{
    text.clear();
    // Above 255 the value is written as its own code point, with no 16-bit limit. A value from 128
    // to 159 is read as a Windows-1252 byte: 150 gives U+2013.
    if (value > 255 || (value >= 128 && value < 160)) {
        AppendUtf8(text, value > 255 ? char32_t(value) : UnicodeOfAnsi(static_cast<unsigned char>(value)));
        return true;
    }
    char c = 0;
    // Values 0-127 and 160-255 follow the 8-bit rules, so negative values and control codes other
    // than 9 and 10 fail here.
    if (!NumericEntityChar(value, c))
        return false;
    // A byte from 160 to 255 is negative as a char, so it is cast before widening.
    AppendUtf8(text, static_cast<unsigned char>(c));
    return true;
}

bool NumericEntityChar(int value, char& c)
{
    if (value > 255) {
        // Codes beyond 16 bits are no UTF-16 code unit.
        c = value <= 0xFFFF ? AnsiFromUtf16(unsigned(value)) : '?';
        return true;
    }
    if (value == 9) {
        c = ' ';
        return true;
    }
    // This range also covers 128-159, which the 8-bit text keeps as raw bytes.
    if (value == 10 || value >= 32) {
        c = char(value);
        return true;
    }
    return false;
}

} // namespace morvel::htmlview
