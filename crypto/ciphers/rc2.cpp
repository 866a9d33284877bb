// RC2 (Rivest; RFC 2268). Block and key words are little-endian 16-bit words.

#include "crypto/ciphers/rc2.h"

#include <cstring>

#include "crypto/bit_ops.h"
#include "crypto/chain_run.h"
#include "crypto/ciphers/byte_permutation.h"
#include "crypto/secure_buffer.h"

namespace morvel {

namespace rc2 {

namespace {

// The permutation of 0..255 "based on the digits of pi" from RFC 2268.
// clang-format off
constexpr uint8_t kPiTable[256] = {
    0xD9, 0x78, 0xF9, 0xC4, 0x19, 0xDD, 0xB5, 0xED, 0x28, 0xE9, 0xFD, 0x79, 0x4A, 0xA0, 0xD8, 0x9D,
    0xC6, 0x7E, 0x37, 0x83, 0x2B, 0x76, 0x53, 0x8E, 0x62, 0x4C, 0x64, 0x88, 0x44, 0x8B, 0xFB, 0xA2,
    0x17, 0x9A, 0x59, 0xF5, 0x87, 0xB3, 0x4F, 0x13, 0x61, 0x45, 0x6D, 0x8D, 0x09, 0x81, 0x7D, 0x32,
    0xBD, 0x8F, 0x40, 0xEB, 0x86, 0xB7, 0x7B, 0x0B, 0xF0, 0x95, 0x21, 0x22, 0x5C, 0x6B, 0x4E, 0x82,
    0x54, 0xD6, 0x65, 0x93, 0xCE, 0x60, 0xB2, 0x1C, 0x73, 0x56, 0xC0, 0x14, 0xA7, 0x8C, 0xF1, 0xDC,
    0x12, 0x75, 0xCA, 0x1F, 0x3B, 0xBE, 0xE4, 0xD1, 0x42, 0x3D, 0xD4, 0x30, 0xA3, 0x3C, 0xB6, 0x26,
    0x6F, 0xBF, 0x0E, 0xDA, 0x46, 0x69, 0x07, 0x57, 0x27, 0xF2, 0x1D, 0x9B, 0xBC, 0x94, 0x43, 0x03,
    0xF8, 0x11, 0xC7, 0xF6, 0x90, 0xEF, 0x3E, 0xE7, 0x06, 0xC3, 0xD5, 0x2F, 0xC8, 0x66, 0x1E, 0xD7,
    0x08, 0xE8, 0xEA, 0xDE, 0x80, 0x52, 0xEE, 0xF7, 0x84, 0xAA, 0x72, 0xAC, 0x35, 0x4D, 0x6A, 0x2A,
    0x96, 0x1A, 0xD2, 0x71, 0x5A, 0x15, 0x49, 0x74, 0x4B, 0x9F, 0xD0, 0x5E, 0x04, 0x18, 0xA4, 0xEC,
    0xC2, 0xE0, 0x41, 0x6E, 0x0F, 0x51, 0xCB, 0xCC, 0x24, 0x91, 0xAF, 0x50, 0xA1, 0xF4, 0x70, 0x39,
    0x99, 0x7C, 0x3A, 0x85, 0x23, 0xB8, 0xB4, 0x7A, 0xFC, 0x02, 0x36, 0x5B, 0x25, 0x55, 0x97, 0x31,
    0x2D, 0x5D, 0xFA, 0x98, 0xE3, 0x8A, 0x92, 0xAE, 0x05, 0xDF, 0x29, 0x10, 0x67, 0x6C, 0xBA, 0xC9,
    0xD3, 0x00, 0xE6, 0xCF, 0xE1, 0x9E, 0xA8, 0x2C, 0x63, 0x16, 0x01, 0x3F, 0x58, 0xE2, 0x89, 0xA9,
    0x0D, 0x38, 0x34, 0x1B, 0xAB, 0x33, 0xFF, 0xB0, 0xBB, 0x48, 0x0C, 0x5F, 0xB9, 0xB1, 0xCD, 0x2E,
    0xC5, 0xF3, 0xDB, 0x47, 0xE5, 0xA5, 0x9C, 0x77, 0x0A, 0xA6, 0x20, 0x68, 0xFE, 0x7F, 0xC1, 0xAD,
};
// clang-format on

static_assert(IsBytePermutation(kPiTable));

constexpr int kShifts[4] = {1, 2, 3, 5};

inline uint16_t Rol16(uint32_t x, int n) noexcept
{
    const auto w = static_cast<uint16_t>(x);
    return static_cast<uint16_t>((w << n) | (w >> (16 - n)));
}

inline uint16_t Ror16(uint16_t x, int n) noexcept
{
    return static_cast<uint16_t>((x >> n) | (x << (16 - n)));
}

// (D and C) + (not D and B): the two terms share no bit, so the sum is the
// bitwise choice of C or B by D, one operation shorter.
inline uint32_t Choose(uint16_t d, uint16_t c, uint16_t b) noexcept
{
    return ((c ^ b) & d) ^ b;
}

// The block as four words, fully unrolled so that they stay in registers.
struct Words {
    uint16_t R0, R1, R2, R3;

    static Words Load(const uint8_t* block) noexcept
    {
        const uint32_t a = LoadLE32(block), b = LoadLE32(block + 4);
        return {uint16_t(a), uint16_t(a >> 16), uint16_t(b), uint16_t(b >> 16)};
    }
    // Two 32-bit stores, so that a chain reading the block back in words
    // is forwarded from them.
    void Store(uint8_t* block) const noexcept
    {
        StoreLE32(block, R0 | uint32_t(R1) << 16);
        StoreLE32(block + 4, R2 | uint32_t(R3) << 16);
    }
};

inline void EncryptWords(const uint16_t* k, Words& w) noexcept
{
    uint16_t r0 = w.R0, r1 = w.R1, r2 = w.R2, r3 = w.R3;
#pragma GCC unroll 16
    for (int round = 0; round < 16; ++round, k += 4) {
        r0 = Rol16(r0 + k[0] + Choose(r3, r2, r1), 1);
        r1 = Rol16(r1 + k[1] + Choose(r0, r3, r2), 2);
        r2 = Rol16(r2 + k[2] + Choose(r1, r0, r3), 3);
        r3 = Rol16(r3 + k[3] + Choose(r2, r1, r0), 5);
        // Mashing after the fifth and the eleventh mixing round.
        if (round == 4 || round == 10) {
            const uint16_t* base = k - 4 * round;
            r0 = static_cast<uint16_t>(r0 + base[r3 & 63]);
            r1 = static_cast<uint16_t>(r1 + base[r0 & 63]);
            r2 = static_cast<uint16_t>(r2 + base[r1 & 63]);
            r3 = static_cast<uint16_t>(r3 + base[r2 & 63]);
        }
    }
    w = {r0, r1, r2, r3};
}

// Lanes blocks side by side: decryption does not chain, and one block's
// steps depend on each other, so interleaving independent blocks fills the
// processor's idle slots.
template <int Lanes>
inline void DecryptWords(const uint16_t* k, Words* w) noexcept
{
    uint16_t r0[Lanes], r1[Lanes], r2[Lanes], r3[Lanes];
    for (int l = 0; l < Lanes; ++l) {
        r0[l] = w[l].R0;
        r1[l] = w[l].R1;
        r2[l] = w[l].R2;
        r3[l] = w[l].R3;
    }
#pragma GCC unroll 16
    for (int round = 15; round >= 0; --round) {
        const uint16_t* key = k + 4 * round;
        for (int l = 0; l < Lanes; ++l) {
            r3[l] = static_cast<uint16_t>(Ror16(r3[l], 5) - key[3] - Choose(r2[l], r1[l], r0[l]));
            r2[l] = static_cast<uint16_t>(Ror16(r2[l], 3) - key[2] - Choose(r1[l], r0[l], r3[l]));
            r1[l] = static_cast<uint16_t>(Ror16(r1[l], 2) - key[1] - Choose(r0[l], r3[l], r2[l]));
            r0[l] = static_cast<uint16_t>(Ror16(r0[l], 1) - key[0] - Choose(r3[l], r2[l], r1[l]));
            if (round == 5 || round == 11) {
                r3[l] = static_cast<uint16_t>(r3[l] - k[r2[l] & 63]);
                r2[l] = static_cast<uint16_t>(r2[l] - k[r1[l] & 63]);
                r1[l] = static_cast<uint16_t>(r1[l] - k[r0[l] & 63]);
                r0[l] = static_cast<uint16_t>(r0[l] - k[r3[l] & 63]);
            }
        }
    }
    for (int l = 0; l < Lanes; ++l)
        w[l] = {r0[l], r1[l], r2[l], r3[l]};
}

// One block handed over as the chain's words.
template <bool Decrypting>
inline void CodeWords(const uint16_t* k, TChainWords<8>& x) noexcept
{
    const uint32_t a = x.LE(0), b = x.LE(1);
    Words w{uint16_t(a), uint16_t(a >> 16), uint16_t(b), uint16_t(b >> 16)};
    if (Decrypting)
        DecryptWords<1>(k, &w);
    else
        EncryptWords(k, w);
    x.SetLE(0, w.R0 | uint32_t(w.R1) << 16);
    x.SetLE(1, w.R2 | uint32_t(w.R3) << 16);
}

inline void EncryptBlockAt(const uint16_t* k, uint8_t* block) noexcept
{
    Words w = Words::Load(block);
    EncryptWords(k, w);
    w.Store(block);
}

// Lanes consecutive blocks in place.
template <int Lanes>
inline void DecryptBlocksAt(const uint16_t* k, uint8_t* blocks) noexcept
{
    Words w[Lanes];
    for (int l = 0; l < Lanes; ++l)
        w[l] = Words::Load(blocks + 8 * l);
    DecryptWords<Lanes>(k, w);
    for (int l = 0; l < Lanes; ++l)
        w[l].Store(blocks + 8 * l);
}

} // namespace

void ExpandKey(const uint8_t* key, int size, int effectiveBits, uint16_t* words) noexcept
{
    uint8_t l[128];
    std::memcpy(l, key, static_cast<std::size_t>(size));
    for (int i = size; i < 128; ++i)
        l[i] = kPiTable[(l[i - 1] + l[i - size]) & 0xFF];
    const int t8 = (effectiveBits + 7) / 8;
    const uint8_t tm = static_cast<uint8_t>(0xFF >> (8 * t8 - effectiveBits));
    l[128 - t8] = kPiTable[l[128 - t8] & tm];
    for (int i = 127 - t8; i >= 0; --i)
        l[i] = kPiTable[l[i + 1] ^ l[i + t8]];
    for (int i = 0; i < 64; ++i)
        words[i] = static_cast<uint16_t>(l[2 * i] | (l[2 * i + 1] << 8));
    SecureWipe(l, sizeof l);
}

void Encrypt(const uint16_t* k, uint8_t* block) noexcept
{
    EncryptBlockAt(k, block);
}

void Decrypt(const uint16_t* k, uint8_t* block) noexcept
{
    DecryptBlocksAt<1>(k, block);
}

} // namespace rc2

namespace {

// Init with key bytes 0, 1, 2, ... (32) and no vector, then cmCTS encryption
// of the bytes 0..31.
// clang-format off
constexpr uint8_t kSelfTest[32] = {
    0x96, 0x81, 0x81, 0x22, 0x70, 0xBE, 0x48, 0x99,
    0x96, 0x26, 0xE2, 0xA8, 0xFE, 0xB7, 0x5E, 0xD4,
    0x7D, 0xF9, 0x3D, 0xC1, 0x05, 0xE4, 0xD2, 0xCD,
    0x54, 0xF8, 0xDC, 0xDE, 0x34, 0xF8, 0x29, 0xBD,
};
// clang-format on

} // namespace

const uint8_t* TCipher_RC2::SelfTestData() noexcept
{
    return kSelfTest;
}

void TCipher_RC2::Init(const void* key, int32_t size, const void* iv)
{
    BeginInit(size);
    // The expansion reads the byte before each new one, so an empty key
    // would read outside the key: it counts as a single zero byte.
    const uint8_t zero = 0;
    if (size == 0)
        rc2::ExpandKey(&zero, 1, 1024, &ScheduleAs<uint16_t>());
    else
        rc2::ExpandKey(static_cast<const uint8_t*>(key), size, 1024, &ScheduleAs<uint16_t>());
    EndInit(iv);
}

void TCipher_RC2::EncryptBlock(void* block)
{
    rc2::Encrypt(&ScheduleAs<uint16_t>(), static_cast<uint8_t*>(block));
}

void TCipher_RC2::DecryptBlock(void* block)
{
    rc2::Decrypt(&ScheduleAs<uint16_t>(), static_cast<uint8_t*>(block));
}

bool TCipher_RC2::EncryptChain(uint8_t* data, int64_t count, bool cts)
{
    const uint16_t* k = &ScheduleAs<uint16_t>();
    EncryptChainRun<8>(data, count, cts, ChainRegister(), [k](TChainWords<8>& w) { rc2::CodeWords<false>(k, w); });
    return true;
}

bool TCipher_RC2::DecryptChain(uint8_t* data, int64_t count, bool cts)
{
    const uint16_t* k = &ScheduleAs<uint16_t>();
    DecryptChainRunLanes<8, 2>(
        data, count, cts, ChainRegister(), [k](uint8_t* b) { rc2::DecryptBlocksAt<2>(k, b); },
        [k](TChainWords<8>& w) { rc2::CodeWords<true>(k, w); });
    return true;
}

} // namespace morvel
