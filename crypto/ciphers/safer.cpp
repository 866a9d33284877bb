// SAFER K-64, K-128, SK-64, SK-128 (Massey, 1993-1995) and the 40-bit
// variants, after the published reference: subkeys K2, K4, ... come from the
// first key half rotated by 5 bits, K1, K3, ... from the second half; SK
// takes the subkey bytes from a rotating window over the 9-byte key register
// (8 key bytes and their parity).

#include "crypto/ciphers/safer.h"

#include <cstring>

#include "crypto/secure_buffer.h"

namespace morvel {

namespace {

// SetRounds keeps only round counts from 4 to 13.
constexpr int kMaxRounds = 13;

// Exp and Log are rebuilt on every Init together with the subkeys.
struct SaferSchedule {
    uint8_t Exp[256]; // 45^i mod 257, 256 stored as 0
    uint8_t Log[256];
    uint8_t Keys[256]; // 8 bytes, then 16 per round
};
static_assert(sizeof(SaferSchedule) == TCipher_SAFER::ClassSizes().KeyScheduleSize);
static_assert(8 * (1 + 2 * kMaxRounds) <= sizeof(SaferSchedule::Keys));
// The largest bias index belongs to round 13, byte 7 of its second subkey: 18 * 13 + 7 + 10 = 251.
static_assert(18 * kMaxRounds + 7 + 10 < 256, "bias indices stay in the table");

inline uint8_t Rol8(uint8_t x, int n) noexcept
{
    return static_cast<uint8_t>((x << n) | (x >> (8 - n)));
}

// The forward and inverse 2-point pseudo-Hadamard transforms.
inline void Pht(uint8_t& x, uint8_t& y) noexcept
{
    // Maps (x, y) to (2x + y, x + y) mod 256.
    y = static_cast<uint8_t>(y + x);
    x = static_cast<uint8_t>(x + y);
}

inline void Ipht(uint8_t& x, uint8_t& y) noexcept
{
    // Undoes Pht: x - y gives back x, then y - x gives back y.
    x = static_cast<uint8_t>(x - y);
    y = static_cast<uint8_t>(y - x);
}

int KeyBits(uint8_t variant) noexcept
{
    // Only the low two bits select the key length; 0 and 3 both mean 128 bits.
    switch (variant & 3) {
    case 1:
        return 40;
    case 2:
        return 64;
    default:
        return 128;
    }
}

// The 9-byte key register of the 40-bit variants: the key and four bytes
// derived from it.
void ExtendKey40(const uint8_t* k, uint8_t* reg) noexcept
{
    std::memcpy(reg, k, 5);
    // Bytes 5 to 8 are xors of key bytes with fixed constants. The 40-bit variants take both key
    // registers from this one.
    reg[5] = k[0] ^ k[2] ^ 0x81;
    reg[6] = k[0] ^ k[3] ^ k[4] ^ 0x42;
    reg[7] = k[1] ^ k[2] ^ k[4] ^ 0x24;
    reg[8] = k[1] ^ k[3] ^ 0x18;
}

// Eight key bytes and their parity.
void Register(const uint8_t* k, uint8_t* reg) noexcept
{
    std::memcpy(reg, k, 8);
    // The ninth byte is the xor of all eight; only SK's rotating window reaches it.
    reg[8] = 0;
    for (int j = 0; j < 8; ++j)
        reg[8] ^= k[j];
}

// Key holds Size bytes, zero-padded to 16. A 128-bit key of 8 bytes or fewer
// (every checksum key hash gives one) uses its first 8 bytes for both halves.
void ExpandKey(const uint8_t* key, int32_t size, uint8_t variant, int rounds, SaferSchedule& s) noexcept
{
    const bool strong = variant >= kSaferSK;
    uint8_t ka[9], kb[9];
    if (KeyBits(variant) == 40) {
        ExtendKey40(key, kb);
    } else {
        // The second half is bytes 8..15 only for a 128-bit variant with more than 8 key bytes.
        // Otherwise both registers come from the first 8 bytes.
        Register(KeyBits(variant) == 128 && size > 8 ? key + 8 : key, kb);
        Register(key, ka);
    }
    if (KeyBits(variant) == 40)
        std::memcpy(ka, kb, sizeof ka);
    // Only ka is rotated by 5 bits; kb enters unrotated.
    for (uint8_t& b : ka)
        b = Rol8(b, 5);

    uint8_t* out = s.Keys;
    // The schedule begins with the 8 raw kb bytes, followed per round by 8 bytes from ka and 8
    // from kb. Round j of EncryptBlock reads bytes 16j to 16j+15, a kb subkey and then a ka
    // subkey. The output transform reads the kb subkey of round r. 13 rounds use 8 + 16 * 13 = 216
    // bytes.
    std::memcpy(out, kb, 8);
    out += 8;
    for (int i = 1; i <= rounds; ++i) {
        for (int j = 0; j < 9; ++j) {
            // All 9 bytes of both registers, parity included, rotate 6 more bits each round.
            ka[j] = Rol8(ka[j], 6);
            kb[j] = Rol8(kb[j], 6);
        }
        for (int j = 0; j < 8; ++j)
            *out++ = static_cast<uint8_t>((strong ? ka[(j + 2 * i - 1) % 9] : ka[j]) + s.Exp[s.Exp[18 * i + j + 1]]);
        for (int j = 0; j < 8; ++j)
            *out++ = static_cast<uint8_t>((strong ? kb[(j + 2 * i) % 9] : kb[j]) + s.Exp[s.Exp[18 * i + j + 10]]);
    }
    // The registers held key material.
    SecureWipe(ka, sizeof ka);
    SecureWipe(kb, sizeof kb);
}

// Init with key bytes 0, 1, 2, ... (the maximum key size) and no vector, then
// cmCTS encryption of the bytes 0..31.
// clang-format off
constexpr uint8_t kSelfTest[7][32] = {
    { // SAFER (SK, 128 bits)
        0x77, 0xB2, 0x1B, 0xC7, 0xCF, 0x09, 0xE8, 0xF4, 0xC7, 0x78, 0x10, 0xB9, 0xC7, 0x23, 0x29, 0x9A,
        0xA1, 0x13, 0x23, 0x73, 0x7A, 0x2E, 0xAB, 0x6B, 0xC9, 0xF2, 0x19, 0xC5, 0x63, 0x9E, 0x2C, 0xCA,
    },
    { // K-40
        0x56, 0x6D, 0x2C, 0xBF, 0x47, 0x88, 0xD7, 0x90, 0x48, 0x86, 0x68, 0x2C, 0x47, 0xC9, 0x84, 0x16,
        0xCE, 0xBE, 0x4E, 0xA5, 0xF8, 0x4F, 0x17, 0x2D, 0x39, 0x06, 0xDD, 0x7F, 0x97, 0x2A, 0x14, 0x53,
    },
    { // SK-40
        0x83, 0xD1, 0x52, 0x61, 0x31, 0xB4, 0x69, 0x9D, 0x40, 0x75, 0x9C, 0x20, 0x8E, 0xD3, 0x83, 0x6C,
        0xFF, 0xA5, 0xEE, 0x9C, 0x10, 0x75, 0xE9, 0x16, 0x96, 0xBB, 0x71, 0xF0, 0x5A, 0xBA, 0xB4, 0x6D,
    },
    { // K-64
        0x6B, 0x3C, 0xD3, 0xF6, 0x2E, 0x66, 0x7F, 0xC8, 0x96, 0x45, 0x0E, 0x6B, 0x3E, 0xFC, 0xDB, 0x0E,
        0x69, 0x39, 0x23, 0x33, 0x98, 0x5E, 0x37, 0x3F, 0xA1, 0x84, 0xCA, 0xA3, 0x0E, 0xC6, 0x31, 0x9A,
    },
    { // SK-64
        0xCA, 0xC7, 0x7C, 0xF8, 0xCE, 0xE6, 0xC0, 0x15, 0x03, 0xDE, 0xA6, 0xE7, 0x99, 0xC4, 0xFD, 0xE2,
        0x1C, 0x4C, 0x07, 0x5D, 0x20, 0xCA, 0x2A, 0x25, 0x84, 0xDC, 0xBF, 0x6E, 0x9D, 0x7B, 0xFD, 0x7D,
    },
    { // K-128
        0x4C, 0xCF, 0x32, 0xB4, 0x47, 0xA8, 0x1C, 0xDB, 0x28, 0x54, 0x0F, 0xD1, 0xC6, 0x22, 0xB2, 0x85,
        0x4D, 0xA7, 0x22, 0x06, 0xF4, 0xBC, 0x51, 0x60, 0x4F, 0x70, 0x1D, 0x88, 0x2E, 0xDF, 0xA5, 0x7D,
    },
    { // SK-128
        0x77, 0xB2, 0x1B, 0xC7, 0xCF, 0x09, 0xE8, 0xF4, 0xC7, 0x78, 0x10, 0xB9, 0xC7, 0x23, 0x29, 0x9A,
        0xA1, 0x13, 0x23, 0x73, 0x7A, 0x2E, 0xAB, 0x6B, 0xC9, 0xF2, 0x19, 0xC5, 0x63, 0x9E, 0x2C, 0xCA,
    },
};
// clang-format on

} // namespace

const uint8_t* TCipher_SAFER::SelfTestData() noexcept
{
    return kSelfTest[0];
}
const uint8_t* TCipher_SAFER_K40::SelfTestData() noexcept
{
    return kSelfTest[1];
}
const uint8_t* TCipher_SAFER_SK40::SelfTestData() noexcept
{
    return kSelfTest[2];
}
const uint8_t* TCipher_SAFER_K64::SelfTestData() noexcept
{
    return kSelfTest[3];
}
const uint8_t* TCipher_SAFER_SK64::SelfTestData() noexcept
{
    return kSelfTest[4];
}
const uint8_t* TCipher_SAFER_K128::SelfTestData() noexcept
{
    return kSelfTest[5];
}
const uint8_t* TCipher_SAFER_SK128::SelfTestData() noexcept
{
    return kSelfTest[6];
}

void TCipher_SAFER::SetRounds(int32_t rounds) noexcept
{
    // Counts from 4 to 13 are kept. Otherwise the still-generic K and SK variants get 8, and the
    // others get 5, 6 or 10 by key length.
    if (rounds >= 4 && rounds <= kMaxRounds)
        rounds_ = rounds;
    else if (variant_ == kSaferK || variant_ == kSaferSK)
        rounds_ = 8;
    else
        rounds_ = KeyBits(variant_) == 40 ? 5 : KeyBits(variant_) == 64 ? 6 : 10;
}

void TCipher_SAFER::Init(const void* key, int32_t size, const void* iv)
{
    BeginInit(size);
    variant_ = initVariant_;
    if (variant_ == kSaferK || variant_ == kSaferSK)
        variant_ = static_cast<uint8_t>(variant_ + (size > 8 ? 3 : size > 5 ? 2 : 1));
    // Runs after the variant is resolved, so an out-of-range count gets the default for that key
    // length.
    SetRounds(rounds_);

    auto& s = ScheduleAs<SaferSchedule>();
    // Exp[i] = 45^i mod 257. 45^128 mod 257 is 256, stored as 0, so Exp[128] = 0 and Log[0] = 128.
    // Log is Exp's inverse, which decryption relies on.
    unsigned power = 1;
    for (int i = 0; i < 256; ++i) {
        s.Exp[i] = static_cast<uint8_t>(power); // 256 becomes 0
        s.Log[s.Exp[i]] = static_cast<uint8_t>(i);
        power = power * 45 % 257;
    }
    // Padded to 16 bytes so that ExpandKey can read bytes 8..15, and the 40-bit variants their 5
    // bytes, even from a shorter key.
    uint8_t padded[16] = {};
    if (size > 0)
        std::memcpy(padded, key, static_cast<std::size_t>(size));
    ExpandKey(padded, size, variant_, rounds_, s);
    SecureWipe(padded, sizeof padded);
    EndInit(iv);
}

void TCipher_SAFER::EncryptBlock(void* block)
{
    const auto& s = ScheduleAs<SaferSchedule>();
    auto* p = static_cast<uint8_t*>(block);
    uint8_t a = p[0], b = p[1], c = p[2], d = p[3], e = p[4], f = p[5], g = p[6], h = p[7];
    const uint8_t* k = s.Keys;
    auto exp = [&](uint8_t x) { return s.Exp[x]; };
    auto log = [&](uint8_t x) { return s.Log[x]; };
    for (int round = 0; round < rounds_; ++round, k += 16) {
        // First subkey: xor into bytes 0, 3, 4 and 7, add into bytes 1, 2, 5 and 6.
        a ^= k[0], b += k[1], c += k[2], d ^= k[3], e ^= k[4], f += k[5], g += k[6], h ^= k[7];
        // Exp on the xor positions and log on the add positions, then the second subkey mixed the
        // opposite way.
        a = exp(a) + k[8], b = log(b) ^ k[9], c = log(c) ^ k[10], d = exp(d) + k[11];
        e = exp(e) + k[12], f = log(f) ^ k[13], g = log(g) ^ k[14], h = exp(h) + k[15];
        // Three layers of pairwise transforms spread every byte over all eight.
        Pht(a, b), Pht(c, d), Pht(e, f), Pht(g, h);
        Pht(a, c), Pht(e, g), Pht(b, d), Pht(f, h);
        Pht(a, e), Pht(b, f), Pht(c, g), Pht(d, h);
        // Leaves the bytes in the order a, e, b, f, c, g, d, h.
        uint8_t t = b;
        b = e, e = c, c = t;
        t = d;
        d = f, f = g, g = t;
    }
    // Output transform with the first 8 bytes of the slot after the last round, the final kb
    // subkey.
    a ^= k[0], b += k[1], c += k[2], d ^= k[3], e ^= k[4], f += k[5], g += k[6], h ^= k[7];
    p[0] = a, p[1] = b, p[2] = c, p[3] = d, p[4] = e, p[5] = f, p[6] = g, p[7] = h;
}

void TCipher_SAFER::DecryptBlock(void* block)
{
    const auto& s = ScheduleAs<SaferSchedule>();
    auto* p = static_cast<uint8_t*>(block);
    uint8_t a = p[0], b = p[1], c = p[2], d = p[3], e = p[4], f = p[5], g = p[6], h = p[7];
    // Starts at the output subkey at offset 16 * rounds and steps back 16 bytes per round.
    const uint8_t* k = s.Keys + 16 * rounds_;
    auto exp = [&](uint8_t x) { return s.Exp[x]; };
    auto log = [&](uint8_t x) { return s.Log[x]; };
    // Xor positions are undone by xor and add positions by subtraction.
    a ^= k[0], b -= k[1], c -= k[2], d ^= k[3], e ^= k[4], f -= k[5], g -= k[6], h ^= k[7];
    for (int round = 0; round < rounds_; ++round) {
        k -= 16;
        // Undoes the byte order of the encryption round before the transforms.
        uint8_t t = e;
        e = b, b = c, c = t;
        t = f;
        f = d, d = g, g = t;
        Ipht(a, e), Ipht(b, f), Ipht(c, g), Ipht(d, h);
        Ipht(a, c), Ipht(e, g), Ipht(b, d), Ipht(f, h);
        Ipht(a, b), Ipht(c, d), Ipht(e, f), Ipht(g, h);
        // Removes the second subkey. Then log undoes exp and exp undoes log, and the first subkey
        // is taken out in the same statements.
        a -= k[8], b ^= k[9], c ^= k[10], d -= k[11], e -= k[12], f ^= k[13], g ^= k[14], h -= k[15];
        a = log(a) ^ k[0], b = exp(b) - k[1], c = exp(c) - k[2], d = log(d) ^ k[3];
        e = log(e) ^ k[4], f = exp(f) - k[5], g = exp(g) - k[6], h = log(h) ^ k[7];
    }
    p[0] = a, p[1] = b, p[2] = c, p[3] = d, p[4] = e, p[5] = f, p[6] = g, p[7] = h;
}

} // namespace morvel
