/*
 * Turns HTML character entities into Unicode code points, and code points into UTF-8 or single
 * Windows-1252 bytes. Named entities come from two tables: a positional one for 160 through 255
 * and a paired one for the rest. Numeric entities go through NumericEntityChar, which reads 128 to
 * 159 as Windows-1252. AnsiFromUtf16 and UnicodeOfAnsi use the same Cp1252High table in opposite
 * directions. CharsetHolds relies on AnsiFromUtf16 to decide whether a charset shows a code
 * without substitution.
 */
#include "htmlview/base/html_entities.h"

#include "htmlview/base/font_spec.h"
#include "htmlview/base/utf8_text.h"

#include <array>
#include <utility>

namespace morvel::htmlview {

namespace {

// clang-format off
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

// The rest of the HTML 4 set: markup characters, Latin extended, Greek,
// punctuation, letter-like symbols, arrows, mathematics, shapes.
constexpr std::array<std::pair<std::string_view, char32_t>, 156> OtherEntities{{
    {"quot", 34}, {"amp", 38}, {"lt", 60}, {"gt", 62},
    {"OElig", 338}, {"oelig", 339}, {"Scaron", 352}, {"scaron", 353}, {"Yuml", 376},
    {"fnof", 402}, {"circ", 710}, {"tilde", 732},
    {"Alpha", 913}, {"Beta", 914}, {"Gamma", 915}, {"Delta", 916}, {"Epsilon", 917},
    {"Zeta", 918}, {"Eta", 919}, {"Theta", 920}, {"Iota", 921}, {"Kappa", 922},
    {"Lambda", 923}, {"Mu", 924}, {"Nu", 925}, {"Xi", 926}, {"Omicron", 927}, {"Pi", 928},
    {"Rho", 929}, {"Sigma", 931}, {"Tau", 932}, {"Upsilon", 933}, {"Phi", 934},
    {"Chi", 935}, {"Psi", 936}, {"Omega", 937},
    {"alpha", 945}, {"beta", 946}, {"gamma", 947}, {"delta", 948}, {"epsilon", 949},
    {"zeta", 950}, {"eta", 951}, {"theta", 952}, {"iota", 953}, {"kappa", 954},
    {"lambda", 955}, {"mu", 956}, {"nu", 957}, {"xi", 958}, {"omicron", 959}, {"pi", 960},
    {"rho", 961}, {"sigmaf", 962}, {"sigma", 963}, {"tau", 964}, {"upsilon", 965},
    {"phi", 966}, {"chi", 967}, {"psi", 968}, {"omega", 969},
    {"thetasym", 977}, {"upsih", 978}, {"piv", 982},
    {"ensp", 8194}, {"emsp", 8195}, {"thinsp", 8201}, {"zwnj", 8204}, {"zwj", 8205},
    {"lrm", 8206}, {"rlm", 8207}, {"ndash", 8211}, {"mdash", 8212}, {"lsquo", 8216},
    {"rsquo", 8217}, {"sbquo", 8218}, {"ldquo", 8220}, {"rdquo", 8221}, {"bdquo", 8222},
    {"dagger", 8224}, {"Dagger", 8225}, {"bull", 8226}, {"hellip", 8230}, {"permil", 8240},
    {"prime", 8242}, {"Prime", 8243}, {"lsaquo", 8249}, {"rsaquo", 8250}, {"oline", 8254},
    {"frasl", 8260}, {"euro", 8364},
    {"image", 8465}, {"weierp", 8472}, {"real", 8476}, {"trade", 8482}, {"alefsym", 8501},
    {"larr", 8592}, {"uarr", 8593}, {"rarr", 8594}, {"darr", 8595}, {"harr", 8596},
    {"crarr", 8629}, {"lArr", 8656}, {"uArr", 8657}, {"rArr", 8658}, {"dArr", 8659},
    {"hArr", 8660},
    {"forall", 8704}, {"part", 8706}, {"exist", 8707}, {"empty", 8709}, {"nabla", 8711},
    {"isin", 8712}, {"notin", 8713}, {"ni", 8715}, {"prod", 8719}, {"sum", 8721},
    {"minus", 8722}, {"lowast", 8727}, {"radic", 8730}, {"prop", 8733}, {"infin", 8734},
    {"ang", 8736}, {"and", 8743}, {"or", 8744}, {"cap", 8745}, {"cup", 8746}, {"int", 8747},
    {"there4", 8756}, {"sim", 8764}, {"cong", 8773}, {"asymp", 8776}, {"ne", 8800},
    {"equiv", 8801}, {"le", 8804}, {"ge", 8805}, {"sub", 8834}, {"sup", 8835},
    {"nsub", 8836}, {"sube", 8838}, {"supe", 8839}, {"oplus", 8853}, {"otimes", 8855},
    {"perp", 8869}, {"sdot", 8901},
    {"lceil", 8968}, {"rceil", 8969}, {"lfloor", 8970}, {"rfloor", 8971}, {"lang", 9001},
    {"rang", 9002}, {"loz", 9674},
    {"spades", 9824}, {"clubs", 9827}, {"hearts", 9829}, {"diams", 9830},
}};

// Unicode of the Windows-1252 bytes 0x80 to 0x9F (0 where the byte is unused).
constexpr std::array<char16_t, 32> Cp1252High{
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};
// clang-format on

constexpr char32_t MaxCode = 0x10FFFF;
// Returned for values that are no Unicode character: surrogates and codes past MaxCode.
constexpr char32_t ReplacementChar = 0xFFFD;

// Takes long, so NumericEntityChar can test its value before any narrowing.
bool IsSurrogate(long value)
{
    return value >= 0xD800 && value <= 0xDFFF;
}

// Every charset not listed counts as western, including ANSI_CHARSET, DEFAULT_CHARSET and any
// unnamed number. UTF8_CHARSET is listed, so CharsetHolds treats it like the non-western charsets.
bool IsWesternCharset(int charset)
{
    switch (charset) {
    case GREEK_CHARSET:
    case TURKISH_CHARSET:
    case BALTIC_CHARSET:
    case RUSSIAN_CHARSET:
    case EASTEUROPE_CHARSET:
    case UTF8_CHARSET:
        return false;
    default:
        return true;
    }
}

} // namespace

// Names match case-sensitively, so "Agrave" and "agrave" give different codes. The result holds
// one code, three for "hellip", or nothing for an unknown name.
std::u32string NamedEntityChars(std::string_view name)
{
    // The ellipsis is written as three full stops.
    if (name == "hellip")
        return U"...";
    // The hellip test above must stay before the OtherEntities search, because that table also
    // lists hellip and would return its single code. A Latin-1 code is 160 plus the name's
    // position: "copy" at position 9 gives 169.
    for (size_t i = 0; i < Latin1Entities.size(); ++i)
        if (Latin1Entities[i] == name)
            return std::u32string(1, char32_t(160 + i));
    for (const auto& [entity, code] : OtherEntities)
        if (entity == name)
            return std::u32string(1, code);
    return std::u32string();
}

// Returns 0 where no character results: negative values, 0 to 8, and 11 to 31, so 13 is dropped.
// Examples: 9 becomes a space, 10 and 65 stay as they are, 233 is returned as is, and 0xD800 or
// 0x110000 give ReplacementChar.
char32_t NumericEntityChar(long value)
{
    if (value == 9)
        return U' ';
    if (value == 10 || (value >= 32 && value < 128))
        return char32_t(value);
    // Values 128 to 159 are read as Windows-1252 bytes. An unused byte comes back as its own
    // value.
    if (value >= 128 && value < 160)
        return UnicodeOfAnsi(static_cast<unsigned char>(value));
    if (value < 160)
        return 0;
    // Surrogates and codes past the last one are no character.
    return value > long(MaxCode) || IsSurrogate(value) ? ReplacementChar : char32_t(value);
}

// Latin-1 codes give the same byte. A code above 0xFF is found by searching the table, giving 0x80
// plus its index. A used C1 code matches no entry, since every entry is above 0x9F, so it gives
// '?'.
char AnsiFromUtf16(unsigned code)
{
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF))
        return char(code);
    // The C1 codes that Windows-1252 leaves unused stand for themselves.
    if (code >= 0x80 && code < 0xA0 && Cp1252High[code - 0x80] == 0)
        return char(code);
    for (size_t i = 0; i < Cp1252High.size(); ++i)
        if (Cp1252High[i] != 0 && Cp1252High[i] == code)
            return char(0x80 + i);
    // Any code outside Latin-1 and the table ends here, e.g. a Greek letter.
    return '?';
}

// A used byte from 0x80 to 0x9F gives its table code. Every other byte, including the unused ones,
// is its own code, so UnicodeOfAnsi(0x81) is 0x81.
char32_t UnicodeOfAnsi(unsigned char byte)
{
    if (byte >= 0x80 && byte < 0xA0 && Cp1252High[byte - 0x80] != 0)
        return Cp1252High[byte - 0x80];
    return byte;
}

// ASCII and the no-break space count as held by every charset. Any other code is held only under a
// western charset, and only when it maps to a byte other than '?'. Example: 0xE9 holds under
// ANSI_CHARSET but not under GREEK_CHARSET or UTF8_CHARSET. Codes above 0xFFFF never hold.
bool CharsetHolds(int charset, char32_t code)
{
    if (code < 0x80 || code == 0xA0)
        return true;
    return IsWesternCharset(charset) && code <= 0xFFFF && AnsiFromUtf16(unsigned(code)) != '?';
}

// Each code is encoded by AppendUtf8 in order; empty input gives an empty string.
std::string EntityUtf8(std::u32string_view chars)
{
    std::string text;
    for (const char32_t code : chars)
        AppendUtf8(text, code);
    return text;
}

std::string EntityAnsi(std::u32string_view chars)
{
    std::string text;
    // One byte per code, so the result is as long as the input. Codes above 0xFFFF become '?'
    // before any narrowing to unsigned.
    for (const char32_t code : chars)
        text += code <= 0xFFFF ? AnsiFromUtf16(unsigned(code)) : '?';
    return text;
}

} // namespace morvel::htmlview
