// NewDES (Scott, 1985). Eight rounds of seven key bytes each and a final half
// round of four; both half rounds are involutions, so decryption is the same
// function with the key bytes re-ordered.

#include "crypto/ciphers/newdes.h"

#include <cstring>

#include "crypto/ciphers/byte_permutation.h"
#include "crypto/secure_buffer.h"

namespace morvel {

namespace {

// The published rotor (a permutation of 0..255).
// clang-format off
constexpr uint8_t kRotor[256] = {
     32, 137, 239, 188, 102, 125, 221,  72, 212,  68,  81,  37,  86, 237, 147, 149,
     70, 229,  17, 124, 115, 207,  33,  20, 122, 143,  25, 215,  51, 183, 138, 142,
    146, 211, 110, 173,   1, 228, 189,  14, 103,  78, 162,  36, 253, 167, 116, 255,
    158,  45, 185,  50,  98, 168, 250, 235,  54, 141, 195, 247, 240,  63, 148,   2,
    224, 169, 214, 180,  62,  22, 117, 108,  19, 172, 161, 159, 160,  47,  43, 171,
    194, 175, 178,  56, 196, 112,  23, 220,  89,  21, 164, 130, 157,   8,  85, 251,
    216,  44,  94, 179, 226,  38,  90, 119,  40, 202,  34, 206,  35,  69, 231, 246,
     29, 109,  74,  71, 176,   6,  60, 145,  65,  13,  77, 151,  12, 127,  95, 199,
     57, 101,   5, 232, 150, 210, 129,  24, 181,  10, 121, 187,  48, 193, 139, 252,
    219,  64,  88, 233,  96, 128,  80,  53, 191, 144, 218,  11, 106, 132, 155, 104,
     91, 136,  31,  42, 243,  66, 126, 135,  30,  26,  87, 186, 182, 154, 242, 123,
     82, 166, 208,  39, 152, 190, 113, 205, 114, 105, 225,  84,  73, 163,  99, 111,
    204,  61, 200, 217, 170,  15, 198,  28, 192, 254, 134, 234, 222,   7, 236, 248,
    201,  41, 177, 156,  92, 131,  67, 249, 245, 184, 203,   9, 241,   0,  27,  46,
    133, 174,  75,  18,  93, 209, 100, 120,  76, 213,  16,  83,   4, 107, 140,  52,
     58,  55,   3, 244,  97, 197, 238, 227, 118,  49,  79, 230, 223, 165, 153,  59,
};
// clang-format on

static_assert(IsBytePermutation(kRotor));

constexpr int kKeyBytes = 15;
constexpr int kScheduleBytes = 60; // 8 rounds of 7 bytes and the final 4

// Eight rounds, then the first half round again with the last four bytes.
void Code(const uint8_t* k, uint8_t* b) noexcept
{
    for (int round = 0; round < 8; ++round, k += 7) {
        b[4] ^= kRotor[b[0] ^ k[0]];
        b[5] ^= kRotor[b[1] ^ k[1]];
        b[6] ^= kRotor[b[2] ^ k[2]];
        b[7] ^= kRotor[b[3] ^ k[3]];
        b[1] ^= kRotor[b[4] ^ k[4]];
        b[2] ^= kRotor[b[4] ^ b[5]];
        b[3] ^= kRotor[b[6] ^ k[5]];
        b[0] ^= kRotor[b[7] ^ k[6]];
    }
    b[4] ^= kRotor[b[0] ^ k[0]];
    b[5] ^= kRotor[b[1] ^ k[1]];
    b[6] ^= kRotor[b[2] ^ k[2]];
    b[7] ^= kRotor[b[3] ^ k[3]];
}

// Init with key bytes 0, 1, 2, ... (15) and no vector, then cmCTS encryption
// of the bytes 0..31.
// clang-format off
constexpr uint8_t kSelfTest[32] = {
    0xF2, 0xA3, 0x1C, 0xF6, 0xB1, 0x54, 0xEE, 0xB1,
    0xB6, 0xC8, 0x8A, 0x94, 0x23, 0x1C, 0x82, 0x5D,
    0x4A, 0xC7, 0x84, 0x75, 0x74, 0x08, 0xC2, 0x5C,
    0x82, 0xE1, 0x67, 0x91, 0x9B, 0x27, 0x07, 0xAC,
};
// clang-format on

} // namespace

const uint8_t* TCipher_NewDES::SelfTestData() noexcept
{
    return kSelfTest;
}

void TCipher_NewDES::Init(const void* key, int32_t size, const void* iv)
{
    BeginInit(size);
    uint8_t padded[kKeyBytes] = {};
    if (size > 0)
        std::memcpy(padded, key, static_cast<std::size_t>(size));
    uint8_t* enc = KeySchedule();
    uint8_t* dec = enc + kScheduleBytes;
    for (int i = 0; i < kScheduleBytes; ++i)
        enc[i] = padded[i % kKeyBytes];
    // Decryption runs the half rounds backwards: its round j takes the four
    // bytes of encryption half round 8 - j and the three of round 7 - j.
    for (int j = 0; j < 8; ++j) {
        std::memcpy(dec + 7 * j, enc + 7 * (8 - j), 4);
        std::memcpy(dec + 7 * j + 4, enc + 7 * (7 - j) + 4, 3);
    }
    std::memcpy(dec + 56, enc, 4);
    SecureWipe(padded, sizeof padded);
    EndInit(iv);
}

void TCipher_NewDES::EncryptBlock(void* block)
{
    Code(KeySchedule(), static_cast<uint8_t*>(block));
}

void TCipher_NewDES::DecryptBlock(void* block)
{
    Code(KeySchedule() + kScheduleBytes, static_cast<uint8_t*>(block));
}

} // namespace morvel
