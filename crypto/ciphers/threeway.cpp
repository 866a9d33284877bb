// 3-Way as published by Daemen: 11 rounds of theta, pi-1, gamma, pi-2 with a
// round key and constant added before each, and a final key addition with
// theta. Decryption is the same structure under the inverse key and the
// decryption constants, with the bit reversal mu around it.

#include "crypto/ciphers/threeway.h"

#include <cstring>

#include "crypto/bit_ops.h"
#include "crypto/chain_run.h"
#include "crypto/secure_buffer.h"

namespace morvel {

namespace {

constexpr int kRounds = 11;
constexpr uint32_t kEncryptStart = 0x0B0B;
constexpr uint32_t kDecryptStart = 0xB1B1;

// Init with key bytes 0, 1, 2, ... (12) and no vector, then cmCTS encryption
// of the bytes 0..31.
// clang-format off
constexpr uint8_t kSelfTest[32] = {
    0xA4, 0x1B, 0xFD, 0x1D, 0x9B, 0xBF, 0x17, 0x84,
    0x82, 0xDD, 0xBA, 0x05, 0x92, 0x24, 0x07, 0x03,
    0x42, 0x96, 0x08, 0x76, 0x75, 0xDF, 0xA8, 0xAE,
    0xA9, 0xD6, 0x33, 0x18, 0x76, 0x3D, 0x07, 0xCD,
};
// clang-format on

struct ThreeWayState {
    uint32_t EncryptKey[3];
    uint32_t DecryptKey[3];
    uint32_t EncryptConstants[kRounds + 1];
    uint32_t DecryptConstants[kRounds + 1];
};
static_assert(sizeof(ThreeWayState) == TCipher_3Way::ClassSizes().KeyScheduleSize);

using Words = uint32_t[3];

// Theta factored: the terms of each output word shifted by 16 and by 8
// bits in both directions are the same for all three words once joined as
// rotations of a0 ^ a1 ^ a2; what is left per word (b0, b1) takes four
// shifts, and the third word's share is b0 and b1 shifted by 16.
inline void Theta(Words a) noexcept
{
    const uint32_t a0 = a[0], a1 = a[1], a2 = a[2];
    uint32_t c = a0 ^ a1 ^ a2;
    c = RotateLeft(c, 16) ^ RotateLeft(c, 8);
    const uint32_t b0 = (a0 << 24) ^ (a2 >> 8) ^ (a1 << 8) ^ (a0 >> 24);
    const uint32_t b1 = (a1 << 24) ^ (a0 >> 8) ^ (a2 << 8) ^ (a1 >> 24);
    a[0] = a0 ^ c ^ b0;
    a[1] = a1 ^ c ^ b1;
    a[2] = a2 ^ c ^ (b0 >> 16) ^ (b1 << 16);
}

constexpr uint32_t Reverse32(uint32_t x) noexcept
{
    x = ((x >> 1) & 0x55555555) | ((x & 0x55555555) << 1);
    x = ((x >> 2) & 0x33333333) | ((x & 0x33333333) << 2);
    x = ((x >> 4) & 0x0F0F0F0F) | ((x & 0x0F0F0F0F) << 4);
    return SwapDword(x);
}
static_assert(Reverse32(0x00000001) == 0x80000000 && Reverse32(0x12345678) == 0x1E6A2C48);

// Reverses the 96 bits: bit i of word 0 becomes bit 31 - i of word 2.
inline void Mu(Words a) noexcept
{
    const uint32_t a0 = a[0];
    a[0] = Reverse32(a[2]);
    a[1] = Reverse32(a[1]);
    a[2] = Reverse32(a0);
}

inline void Rho(Words a) noexcept
{
    Theta(a);
    a[0] = RotateRight(a[0], 10); // pi-1
    a[2] = RotateLeft(a[2], 1);
    const uint32_t a0 = a[0], a1 = a[1], a2 = a[2]; // gamma
    a[0] = a0 ^ (a1 | ~a2);
    a[1] = a1 ^ (a2 | ~a0);
    a[2] = a2 ^ (a0 | ~a1);
    a[0] = RotateLeft(a[0], 1); // pi-2
    a[2] = RotateRight(a[2], 10);
}

void MakeConstants(uint32_t start, uint32_t* constants) noexcept
{
    for (int i = 0; i <= kRounds; ++i) {
        constants[i] = start;
        start <<= 1;
        if (start & 0x10000)
            start ^= 0x11011;
    }
}

inline void Rounds(Words a, const uint32_t* k, const uint32_t* constants) noexcept
{
#pragma GCC unroll 11
    for (int i = 0; i < kRounds; ++i) {
        a[0] ^= k[0] ^ (constants[i] << 16);
        a[1] ^= k[1];
        a[2] ^= k[2] ^ constants[i];
        Rho(a);
    }
    a[0] ^= k[0] ^ (constants[kRounds] << 16);
    a[1] ^= k[1];
    a[2] ^= k[2] ^ constants[kRounds];
    Theta(a);
}

// One block over its little-endian words.
template <bool Decrypting>
inline void CodeWords(const ThreeWayState& st, TChainWords<12>& w) noexcept
{
    uint32_t a[3] = {w.LE(0), w.LE(1), w.LE(2)};
    if (Decrypting) {
        Mu(a);
        Rounds(a, st.DecryptKey, st.DecryptConstants);
        Mu(a);
    } else {
        Rounds(a, st.EncryptKey, st.EncryptConstants);
    }
    for (int i = 0; i < 3; ++i)
        w.SetLE(i, a[i]);
}

// Lanes consecutive blocks decrypted side by side, round by round:
// decryption does not chain, and one block's rounds depend on each other.
template <int Lanes>
inline void DecryptBlocks(const ThreeWayState& st, uint8_t* blocks) noexcept
{
    uint32_t a[Lanes][3];
    for (int l = 0; l < Lanes; ++l) {
        for (int i = 0; i < 3; ++i)
            a[l][i] = LoadLE32(blocks + 12 * l + 4 * i);
        Mu(a[l]);
    }
    const uint32_t* k = st.DecryptKey;
    const uint32_t* constants = st.DecryptConstants;
#pragma GCC unroll 12
    for (int r = 0; r <= kRounds; ++r) {
        for (int l = 0; l < Lanes; ++l) {
            a[l][0] ^= k[0] ^ (constants[r] << 16);
            a[l][1] ^= k[1];
            a[l][2] ^= k[2] ^ constants[r];
            if (r < kRounds)
                Rho(a[l]);
            else
                Theta(a[l]);
        }
    }
    for (int l = 0; l < Lanes; ++l) {
        Mu(a[l]);
        for (int i = 0; i < 3; ++i)
            StoreLE32(blocks + 12 * l + 4 * i, a[l][i]);
    }
}

template <bool Decrypting>
inline void CodeBlock(const ThreeWayState& st, void* block) noexcept
{
    TChainWords<12> w;
    w.Load(static_cast<uint8_t*>(block));
    CodeWords<Decrypting>(st, w);
    w.Store(static_cast<uint8_t*>(block));
}

} // namespace

const uint8_t* TCipher_3Way::SelfTestData() noexcept
{
    return kSelfTest;
}

void TCipher_3Way::Init(const void* key, int32_t size, const void* iv)
{
    BeginInit(size);
    auto& st = ScheduleAs<ThreeWayState>();
    uint8_t padded[12] = {};
    if (size > 0)
        std::memcpy(padded, key, static_cast<std::size_t>(size));
    for (int i = 0; i < 3; ++i)
        st.EncryptKey[i] = st.DecryptKey[i] = LoadLE32(padded + 4 * i);
    SecureWipe(padded, sizeof padded);
    Theta(st.DecryptKey);
    Mu(st.DecryptKey);
    MakeConstants(kEncryptStart, st.EncryptConstants);
    MakeConstants(kDecryptStart, st.DecryptConstants);
    EndInit(iv);
}

void TCipher_3Way::EncryptBlock(void* block)
{
    CodeBlock<false>(ScheduleAs<ThreeWayState>(), block);
}

void TCipher_3Way::DecryptBlock(void* block)
{
    CodeBlock<true>(ScheduleAs<ThreeWayState>(), block);
}

bool TCipher_3Way::EncryptChain(uint8_t* data, int64_t count, bool cts)
{
    const auto& st = ScheduleAs<ThreeWayState>();
    EncryptChainRun<12>(data, count, cts, ChainRegister(), [&st](TChainWords<12>& w) { CodeWords<false>(st, w); });
    return true;
}

bool TCipher_3Way::DecryptChain(uint8_t* data, int64_t count, bool cts)
{
    const auto& st = ScheduleAs<ThreeWayState>();
    DecryptChainRunLanes<12, 2>(
        data, count, cts, ChainRegister(), [&st](uint8_t* b) { DecryptBlocks<2>(st, b); },
        [&st](TChainWords<12>& w) { CodeWords<true>(st, w); });
    return true;
}

} // namespace morvel
