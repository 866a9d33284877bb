#pragma once
// The DES block function (FIPS 46) shared by every DES variant: single,
// two- and three-key triple DES, their wide forms and DESX.

#include <cstdint>

namespace morvel {

// One DES key schedule in the order it is applied: 16 round subkeys of
// eight 6-bit groups each. A decryption schedule is the encryption
// schedule in reverse round order.
struct DesSchedule {
    uint8_t Subkey[16][8];
};
static_assert(sizeof(DesSchedule) == 128);

// The schedule of an 8-byte key (parity bits ignored); Decrypt reverses the
// round order.
void MakeDesSchedule(const uint8_t* key, bool decrypt, DesSchedule& schedule) noexcept;

// DES of one 8-byte block in place; the block is two big-endian words.
void DesCryptBlock(const DesSchedule& schedule, uint8_t* block) noexcept;

} // namespace morvel
