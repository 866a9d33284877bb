#pragma once
// The character-type table (one type word per code 0..255) and the three
// case maps (lower, upper, swapped case), filled once from the user's locale
// (LC_ALL, LC_CTYPE, LANG), and the routines that read them. Codes the
// locale gives no class (bytes 128..255 in a UTF-8 locale) have type 0 and
// map to themselves.

#include <array>
#include <cstdint>

namespace morvel {

// Bits of a type word.
inline constexpr uint16_t kCharUpper = 0x0001;
inline constexpr uint16_t kCharLower = 0x0002;
inline constexpr uint16_t kCharDigit = 0x0004;
inline constexpr uint16_t kCharSpace = 0x0008;
inline constexpr uint16_t kCharPunct = 0x0010;
inline constexpr uint16_t kCharControl = 0x0020;
inline constexpr uint16_t kCharBlank = 0x0040;
inline constexpr uint16_t kCharHexDigit = 0x0080;
inline constexpr uint16_t kCharAlpha = 0x0100;

struct TCharTables {
    std::array<uint16_t, 256> Types{};
    std::array<unsigned char, 256> Lower{};
    std::array<unsigned char, 256> Upper{};
    std::array<unsigned char, 256> Swapped{};
};

// The tables of a locale by name ("" the user's); the "C" locale's when the
// name names none installed.
TCharTables BuildCharTables(const char* localeName);

// The user's tables, built on first use.
const TCharTables& CharTables();

uint16_t CharType(char c);
// Whether c has any of the Mask bits.
bool CharIsType(char c, uint16_t mask);
char CharLower(char c);
char CharUpper(char c);
char CharToggleCase(char c);

} // namespace morvel
