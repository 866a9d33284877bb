// IDEA (Lai, Massey, 1991). Key and block are read as big-endian 16-bit words.

#include "crypto/ciphers/idea.h"

#include <cstring>

#include "crypto/bit_ops.h"
#include "crypto/chain_run.h"
#include "crypto/secure_buffer.h"

namespace morvel {

namespace {

constexpr int kSubkeys = 52;

struct IdeaState {
    uint16_t Enc[kSubkeys];
    uint16_t Dec[kSubkeys];
};
static_assert(sizeof(IdeaState) == TCipher_IDEA::ClassSizes().KeyScheduleSize);

// Multiplication modulo 65537, where 0 stands for 65536. The product of
// two 16-bit values is 0 only when one of them is, and then the result is
// 1 - a - b (65536 * b = -b, and 65536 * 65536 = 1): one rarely taken test
// where one per factor would sit on every multiplication's path.
inline uint16_t Mul(uint32_t a, uint32_t b) noexcept
{
    const uint32_t p = a * b;
    if (p == 0)
        return static_cast<uint16_t>(1 - a - b);
    // lo - hi, plus 1 when it borrows: a borrow leaves the top half all
    // ones, so subtracting that half's value (0xFFFF) adds the 1 mod 2^16.
    const uint32_t t = (p & 0xFFFF) - (p >> 16);
    return static_cast<uint16_t>(t - (t >> 16));
}

uint16_t MulInverse(uint16_t x) noexcept
{
    // x^65535 mod 65537; 0 (65536) and 1 are their own inverses.
    if (x <= 1)
        return x;
    uint16_t result = 1, base = x;
    for (uint32_t e = 65535; e; e >>= 1) {
        if (e & 1)
            result = Mul(result, base);
        base = Mul(base, base);
    }
    return result;
}

inline uint16_t Neg(uint16_t x) noexcept
{
    return static_cast<uint16_t>(0 - x);
}

// One block over its big-endian words (two 16-bit words in each), the
// rounds unrolled.
inline void CipherWords(const uint16_t* key, TChainWords<8>& w) noexcept
{
    const uint32_t a = w.BE(0), b = w.BE(1);
    uint16_t x1 = uint16_t(a >> 16), x2 = uint16_t(a), x3 = uint16_t(b >> 16), x4 = uint16_t(b);
#pragma GCC unroll 8
    for (int round = 0; round < 8; ++round, key += 6) {
        x1 = Mul(x1, key[0]);
        x2 = static_cast<uint16_t>(x2 + key[1]);
        x3 = static_cast<uint16_t>(x3 + key[2]);
        x4 = Mul(x4, key[3]);
        const uint16_t s3 = x3, s2 = x2;
        x3 = Mul(x3 ^ x1, key[4]);
        x2 = Mul(static_cast<uint16_t>((x2 ^ x4) + x3), key[5]);
        x3 = static_cast<uint16_t>(x3 + x2);
        x1 ^= x2;
        x4 ^= x3;
        x2 ^= s3;
        x3 ^= s2;
    }
    w.SetBE(0, uint32_t(Mul(x1, key[0])) << 16 | static_cast<uint16_t>(x3 + key[1]));
    w.SetBE(1, uint32_t(static_cast<uint16_t>(x2 + key[2])) << 16 | Mul(x4, key[3]));
}

inline void Cipher(const uint16_t* key, void* block) noexcept
{
    TChainWords<8> w;
    w.Load(static_cast<uint8_t*>(block));
    CipherWords(key, w);
    w.Store(static_cast<uint8_t*>(block));
}

// Init with key bytes 0, 1, 2, ... (32 or the maximum, if smaller) and no
// vector, then cmCTS encryption of the bytes 0..31.
// clang-format off
constexpr uint8_t kSelfTest[32] = {
    0x81, 0xF8, 0xC8, 0xC3, 0x73, 0x2F, 0x21, 0x6A,
    0xF7, 0x94, 0xDA, 0xE1, 0x38, 0x04, 0xB0, 0xB2,
    0x79, 0x70, 0x6E, 0x4E, 0x8A, 0xC1, 0x60, 0x2D,
    0x3E, 0x33, 0x6B, 0xBD, 0x83, 0x82, 0xAE, 0xC7,
};
// clang-format on

} // namespace

const uint8_t* TCipher_IDEA::SelfTestData() noexcept
{
    return kSelfTest;
}

void TCipher_IDEA::Init(const void* key, int32_t size, const void* iv)
{
    BeginInit(size);
    uint8_t padded[16] = {};
    if (size > 0)
        std::memcpy(padded, key, static_cast<std::size_t>(size));
    auto& st = ScheduleAs<IdeaState>();
    // Subkeys are the 128-bit key read eight words at a time, rotated left by
    // 25 bits between each group of eight.
    uint64_t hi = LoadBE64(padded), lo = LoadBE64(padded + 8);
    for (int i = 0; i < kSubkeys; ++i) {
        if (i > 0 && i % 8 == 0) {
            const uint64_t h = (hi << 25) | (lo >> 39);
            lo = (lo << 25) | (hi >> 39);
            hi = h;
        }
        const int w = i % 8;
        st.Enc[i] = static_cast<uint16_t>((w < 4 ? hi >> (48 - 16 * w) : lo >> (48 - 16 * (w - 4))) & 0xFFFF);
    }
    SecureWipe(padded, sizeof padded);
    SecureWipe(&hi, sizeof hi);
    SecureWipe(&lo, sizeof lo);

    // Decryption subkeys: inverses in reverse round order; the two additive
    // keys of the middle rounds trade places.
    const uint16_t* e = st.Enc;
    uint16_t* d = st.Dec;
    for (int round = 0; round <= 8; ++round) {
        const int src = 6 * round;      // keys of round `round` (8: output transform)
        const int dst = 48 - 6 * round; // used by decryption round 8 - round
        const bool swap = round != 0 && round != 8;
        d[dst] = MulInverse(e[src]);
        d[dst + 1] = Neg(e[src + (swap ? 2 : 1)]);
        d[dst + 2] = Neg(e[src + (swap ? 1 : 2)]);
        d[dst + 3] = MulInverse(e[src + 3]);
        if (round < 8) {
            d[dst - 2] = e[src + 4];
            d[dst - 1] = e[src + 5];
        }
    }
    EndInit(iv);
}

void TCipher_IDEA::EncryptBlock(void* block)
{
    Cipher(ScheduleAs<IdeaState>().Enc, static_cast<uint8_t*>(block));
}

void TCipher_IDEA::DecryptBlock(void* block)
{
    Cipher(ScheduleAs<IdeaState>().Dec, static_cast<uint8_t*>(block));
}

bool TCipher_IDEA::EncryptChain(uint8_t* data, int64_t count, bool cts)
{
    const uint16_t* k = ScheduleAs<IdeaState>().Enc;
    EncryptChainRun<8>(data, count, cts, ChainRegister(), [k](TChainWords<8>& w) { CipherWords(k, w); });
    return true;
}

bool TCipher_IDEA::DecryptChain(uint8_t* data, int64_t count, bool cts)
{
    const uint16_t* k = ScheduleAs<IdeaState>().Dec;
    DecryptChainRun<8>(data, count, cts, ChainRegister(), [k](TChainWords<8>& w) { CipherWords(k, w); });
    return true;
}

} // namespace morvel
