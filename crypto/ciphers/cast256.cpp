// CAST-256 (RFC 2612): 12 quad-rounds, six forward and six reverse. Words are
// big-endian.

#include "crypto/ciphers/cast256.h"

#include <cstring>

#include "crypto/bit_ops.h"
#include "crypto/chain_run.h"
#include "crypto/ciphers/cast_sboxes.h"
#include "crypto/secure_buffer.h"

namespace morvel {

namespace {

// CAST-256 reads only S1-S4 of the shared CAST S-boxes.
constexpr auto& kS = kCastSBox;

// Twelve quad-rounds, each with four masking keys Km and four rotation keys Kr. The 96 words of 4
// bytes give the 384 bytes of ClassSizes, and Init keeps only the low 5 bits of each Kr.
struct Cast256State {
    uint32_t Km[12][4];
    uint32_t Kr[12][4];
};
// ScheduleAs reads this struct straight out of the key schedule buffer, so its size must equal
// KeyScheduleSize exactly.
static_assert(sizeof(Cast256State) == TCipher_Cast256::ClassSizes().KeyScheduleSize);

// The word is rotated 16 bits further than the schedule says, which puts
// the bytes of the first two look-ups (the ones the rest waits for) at the
// two low bytes, taken with one zero-extending move each; the extra 16
// joins the rotation count, which is known early.
inline uint32_t F1(uint32_t d, uint32_t km, uint32_t kr) noexcept
{
    // With the extra 16, the schedule's word I = ROL(km + d, kr) is placed with its top byte at
    // bits 8-15, its second byte at bits 0-7, its third at bits 24-31 and its low byte at bits
    // 16-23. The lookups below therefore still take S1 to S4 in the schedule's order.
    const uint32_t i = RotateLeft(km + d, kr + 16);
    return ((kS[0][(i >> 8) & 0xFF] ^ kS[1][i & 0xFF]) - kS[2][i >> 24]) + kS[3][(i >> 16) & 0xFF];
}

inline uint32_t F2(uint32_t d, uint32_t km, uint32_t kr) noexcept
{
    // F2 and F3 place the bytes as F1 does; they differ only in how km joins d and in the order of
    // xor, minus and plus.
    const uint32_t i = RotateLeft(km ^ d, kr + 16);
    return ((kS[0][(i >> 8) & 0xFF] - kS[1][i & 0xFF]) + kS[2][i >> 24]) ^ kS[3][(i >> 16) & 0xFF];
}

inline uint32_t F3(uint32_t d, uint32_t km, uint32_t kr) noexcept
{
    const uint32_t i = RotateLeft(km - d, kr + 16);
    return ((kS[0][(i >> 8) & 0xFF] + kS[1][i & 0xFF]) ^ kS[2][i >> 24]) - kS[3][(i >> 16) & 0xFF];
}

struct Words {
    uint32_t a, b, c, d;
};

inline void Forward(Words& w, const uint32_t* km, const uint32_t* kr) noexcept
{
    // Each step reads the word the previous step just changed, so the four steps must keep this
    // order.
    w.c ^= F1(w.d, km[0], kr[0]);
    w.b ^= F2(w.c, km[1], kr[1]);
    w.a ^= F3(w.b, km[2], kr[2]);
    w.d ^= F1(w.a, km[3], kr[3]);
}

inline void Reverse(Words& w, const uint32_t* km, const uint32_t* kr) noexcept
{
    // These are the steps of Forward, last first. Each xors a word with a function of a word it
    // leaves alone, so Reverse with the same keys undoes Forward and Forward undoes Reverse, which
    // DecryptWords relies on.
    w.d ^= F1(w.a, km[3], kr[3]);
    w.a ^= F3(w.b, km[2], kr[2]);
    w.b ^= F2(w.c, km[1], kr[1]);
    w.c ^= F1(w.d, km[0], kr[0]);
}

inline Words Load(const uint8_t* b) noexcept
{
    return {LoadBE32(b), LoadBE32(b + 4), LoadBE32(b + 8), LoadBE32(b + 12)};
}

inline void Store(const Words& w, uint8_t* b) noexcept
{
    StoreBE32(b, w.a);
    StoreBE32(b + 4, w.b);
    StoreBE32(b + 8, w.c);
    StoreBE32(b + 12, w.d);
}

// Init with key bytes 0, 1, 2, ... (32 or the maximum, if smaller) and no
// vector, then cmCTS encryption of the bytes 0..31.
// clang-format off
constexpr uint8_t kSelfTest[32] = {
    0x61, 0x9F, 0xFE, 0xBC, 0x0F, 0xB5, 0x73, 0x45,
    0x5B, 0x23, 0xD5, 0x93, 0x4E, 0x80, 0x25, 0x5E,
    0x7E, 0x6F, 0xE4, 0x25, 0xDF, 0x56, 0x99, 0xCE,
    0xE6, 0x47, 0xAA, 0x49, 0x26, 0xF3, 0x1A, 0x8E,
};
// clang-format on

// One block over its big-endian words, the rounds unrolled.
inline void EncryptWords(const Cast256State& st, TChainWords<16>& x) noexcept
{
    Words w{x.BE(0), x.BE(1), x.BE(2), x.BE(3)};
#pragma GCC unroll 6
    // Quad-rounds 0-5 run forward and 6-11 run reversed, each with its own row of Km and Kr.
    for (int i = 0; i < 6; ++i)
        Forward(w, st.Km[i], st.Kr[i]);
#pragma GCC unroll 6
    for (int i = 6; i < 12; ++i)
        Reverse(w, st.Km[i], st.Kr[i]);
    x.SetBE(0, w.a);
    x.SetBE(1, w.b);
    x.SetBE(2, w.c);
    x.SetBE(3, w.d);
}

inline void DecryptWords(const Cast256State& st, TChainWords<16>& x) noexcept
{
    Words w{x.BE(0), x.BE(1), x.BE(2), x.BE(3)};
#pragma GCC unroll 6
    // Undoes EncryptWords from its end: Forward undoes the reversed quad-rounds 11 down to 6, then
    // Reverse undoes the forward ones 5 down to 0.
    for (int i = 11; i >= 6; --i)
        Forward(w, st.Km[i], st.Kr[i]);
#pragma GCC unroll 6
    for (int i = 5; i >= 0; --i)
        Reverse(w, st.Km[i], st.Kr[i]);
    x.SetBE(0, w.a);
    x.SetBE(1, w.b);
    x.SetBE(2, w.c);
    x.SetBE(3, w.d);
}

} // namespace

const uint8_t* TCipher_Cast256::SelfTestData() noexcept
{
    return kSelfTest;
}

void TCipher_Cast256::Init(const void* key, int32_t size, const void* iv)
{
    BeginInit(size);
    // BeginInit has clamped Size to 0..32, and the rest stays zero, so a 16-byte key leaves words
    // E to H at zero.
    uint8_t padded[32] = {};
    if (size > 0)
        std::memcpy(padded, key, static_cast<std::size_t>(size));
    uint32_t k[8]; // kappa: A..H
    for (int i = 0; i < 8; ++i)
        k[i] = LoadBE32(padded + 4 * i);
    SecureWipe(padded, sizeof padded);

    auto& st = ScheduleAs<Cast256State>();
    // cm and cr carry over from one call of w to the next, so the 24 calls use 192 successive
    // values. cm wraps mod 2^32, and cr steps by 17 mod 32: 19, 4, 21, 6, ...
    uint32_t cm = 0x5A827999, cr = 19;
    constexpr uint32_t mm = 0x6ED9EBA1, mr = 17;
    // One forward octave updates G, F, E, D, C, B, A, H in that order, each from the word changed
    // just before it.
    auto w = [&] {
        uint32_t tm[8], tr[8];
        for (int j = 0; j < 8; ++j) {
            tm[j] = cm;
            cm += mm;
            tr[j] = cr;
            cr = (cr + mr) & 31;
        }
        k[6] ^= F1(k[7], tm[0], tr[0]);
        k[5] ^= F2(k[6], tm[1], tr[1]);
        k[4] ^= F3(k[5], tm[2], tr[2]);
        k[3] ^= F1(k[4], tm[3], tr[3]);
        k[2] ^= F2(k[3], tm[4], tr[4]);
        k[1] ^= F3(k[2], tm[5], tr[5]);
        k[0] ^= F1(k[1], tm[6], tr[6]);
        k[7] ^= F2(k[0], tm[7], tr[7]);
    };
    // Each quad-round's keys take two octaves, so the loop runs 24 octaves in all.
    for (int i = 0; i < 12; ++i) {
        w();
        w();
        // Rotations come from A, C, E, G and masks from H, F, D, B; the & 31 keeps each rotation
        // count below 32.
        st.Kr[i][0] = k[0] & 31;
        st.Kr[i][1] = k[2] & 31;
        st.Kr[i][2] = k[4] & 31;
        st.Kr[i][3] = k[6] & 31;
        st.Km[i][0] = k[7];
        st.Km[i][1] = k[5];
        st.Km[i][2] = k[3];
        st.Km[i][3] = k[1];
    }
    SecureWipe(k, sizeof k);
    EndInit(iv);
}

void TCipher_Cast256::EncryptBlock(void* block)
{
    const auto& st = ScheduleAs<Cast256State>();
    TChainWords<16> w;
    w.Load(static_cast<uint8_t*>(block));
    EncryptWords(st, w);
    w.Store(static_cast<uint8_t*>(block));
}

void TCipher_Cast256::DecryptBlock(void* block)
{
    const auto& st = ScheduleAs<Cast256State>();
    TChainWords<16> w;
    w.Load(static_cast<uint8_t*>(block));
    DecryptWords(st, w);
    w.Store(static_cast<uint8_t*>(block));
}

// Always takes the whole-block path, and the run advances the register passed in.
bool TCipher_Cast256::EncryptChain(uint8_t* data, int64_t count, bool cts)
{
    const auto& st = ScheduleAs<Cast256State>();
    EncryptChainRun<16>(data, count, cts, ChainRegister(), [&](TChainWords<16>& w) { EncryptWords(st, w); });
    return true;
}

bool TCipher_Cast256::DecryptChain(uint8_t* data, int64_t count, bool cts)
{
    const auto& st = ScheduleAs<Cast256State>();
    DecryptChainRun<16>(data, count, cts, ChainRegister(), [&](TChainWords<16>& w) { DecryptWords(st, w); });
    return true;
}

} // namespace morvel
