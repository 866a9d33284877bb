/*
 * Builds a byte type table and three case maps from a locale's LC_CTYPE, classing each code 0..255
 * with the ctype functions that take a locale. CharTables builds the user's set once, in a
 * function-local static, and the Char* readers look a byte up by its unsigned value.
 */
#include "components/base/char_tables.h"

#include <ctype.h>
#include <locale.h>

namespace morvel {

namespace {

uint16_t TypeWord(int c, locale_t locale)
{
    struct Test {
        int (*Is)(int, locale_t);
        uint16_t Bit;
    };
    // clang-format off
    static constexpr Test kTests[] = {
        {isupper_l, kCharUpper}, {islower_l, kCharLower}, {isdigit_l, kCharDigit},
        {isspace_l, kCharSpace}, {ispunct_l, kCharPunct}, {iscntrl_l, kCharControl},
        {isblank_l, kCharBlank}, {isxdigit_l, kCharHexDigit}, {isalpha_l, kCharAlpha},
    };
    // clang-format on
    uint16_t word = 0;
    // A code can get several bits; 'A' in the C locale is upper, hex digit and alpha.
    for (const Test& test : kTests)
        if (test.Is(c, locale))
            word |= test.Bit;
    return word;
}

unsigned char Index(char c)
{
    // char may be signed, so byte 0xFF must be read as index 255, not −1.
    return static_cast<unsigned char>(c);
}

} // namespace

TCharTables BuildCharTables(const char* localeName)
{
    locale_t locale = newlocale(LC_CTYPE_MASK, localeName, static_cast<locale_t>(0));
    if (!locale)
        locale = newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
    TCharTables tables;
    for (int c = 0; c < 256; ++c) {
        const auto code = static_cast<std::size_t>(c);
        tables.Types[code] = TypeWord(c, locale);
        const int lower = tolower_l(c, locale);
        const int upper = toupper_l(c, locale);
        // A case partner outside one byte has no place in the maps.
        tables.Lower[code] = static_cast<unsigned char>(lower >= 0 && lower < 256 ? lower : c);
        tables.Upper[code] = static_cast<unsigned char>(upper >= 0 && upper < 256 ? upper : c);
        // Built from the limited maps, so a swap never leaves one byte.
        tables.Swapped[code] = (tables.Types[code] & kCharUpper)   ? tables.Lower[code]
                               : (tables.Types[code] & kCharLower) ? tables.Upper[code]
                                                                   : static_cast<unsigned char>(c);
    }
    if (locale)
        freelocale(locale);
    return tables;
}

const TCharTables& CharTables()
{
    // "" takes the locale from the environment; the static is built once, on first call.
    static const TCharTables tables = BuildCharTables("");
    return tables;
}

uint16_t CharType(char c)
{
    return CharTables().Types[Index(c)];
}

bool CharIsType(char c, uint16_t mask)
{
    return (CharType(c) & mask) != 0;
}

char CharLower(char c)
{
    return static_cast<char>(CharTables().Lower[Index(c)]);
}

char CharUpper(char c)
{
    return static_cast<char>(CharTables().Upper[Index(c)]);
}

char CharToggleCase(char c)
{
    return static_cast<char>(CharTables().Swapped[Index(c)]);
}

} // namespace morvel
