// Twofish (Schneier et al., 1998) with fully keyed S-boxes. Words are
// little-endian.

#include "crypto/ciphers/twofish.h"

#include <cstring>

#include "crypto/bit_ops.h"
#include "crypto/chain_run.h"
#include "crypto/ciphers/twofish_tables.h"
#include "crypto/secure_buffer.h"

namespace morvel {

namespace {

using twofish::kQ;

// The key schedule that Init fills and the block routines read. K holds 40 subkeys: words 0 to 7
// whiten input and output, and two per round follow for 16 rounds. SBox holds four 256-entry
// tables that merge each byte's keyed stages with its MDS column into one lookup.
struct TwofishState {
    uint32_t K[40];
    uint32_t SBox[4][256];
};
// The layout must match the class's schedule size: 40*4 + 4*256*4 = 160 + 4096 = 4256 bytes.
static_assert(sizeof(TwofishState) == TCipher_Twofish::ClassSizes().KeyScheduleSize);

// Byte 0 is the least significant: Byte(0x11223344, 1) is 0x33.
inline uint8_t Byte(uint32_t word, int i) noexcept
{
    return static_cast<uint8_t>(word >> (8 * i));
}

// The q stages of h for byte position i, keyed by the list L of k words.
uint8_t KeyedByte(int i, uint8_t y, const uint32_t* list, int k) noexcept
{
    // Which permutation each stage applies, per byte position.
    // clang-format off
    static constexpr uint8_t kStage4[4] = {1, 0, 0, 1};
    static constexpr uint8_t kStage3[4] = {1, 1, 0, 0};
    static constexpr uint8_t kStage2[4] = {0, 1, 0, 1};
    static constexpr uint8_t kStage1[4] = {0, 0, 1, 1};
    static constexpr uint8_t kStage0[4] = {1, 0, 1, 0};
    // clang-format on
    if (k == 4)
        y = kQ.Q[kStage4[i]][y] ^ Byte(list[3], i);
    // Stages run from the highest key word down: k of 4 applies list[3] and then list[2], k of 3
    // only list[2], and k of 2 neither. A 128-bit key thus takes three lookups and two XORs; a
    // 256-bit key takes five lookups and four XORs.
    if (k >= 3)
        y = kQ.Q[kStage3[i]][y] ^ Byte(list[2], i);
    y = kQ.Q[kStage2[i]][y] ^ Byte(list[1], i);
    y = kQ.Q[kStage1[i]][y] ^ Byte(list[0], i);
    return kQ.Q[kStage0[i]][y];
}

// Each byte of x passes through its own keyed stages and the MDS column for its position, and the
// four columns are XORed together. Init calls this with the even and odd key words to derive the
// subkeys.
uint32_t H(uint32_t x, const uint32_t* list, int k) noexcept
{
    uint32_t z = 0;
    for (int i = 0; i < 4; ++i)
        z ^= twofish::MdsColumn(i, KeyedByte(i, Byte(x, i), list, k));
    return z;
}

// Equals H(x, s, k) for Init's S-box key words s, because Init built SBox[i][v] from exactly the
// per-byte term of H. This costs four lookups instead of the full stages.
inline uint32_t G(const TwofishState& st, uint32_t x) noexcept
{
    return st.SBox[0][Byte(x, 0)] ^ st.SBox[1][Byte(x, 1)] ^ st.SBox[2][Byte(x, 2)] ^ st.SBox[3][Byte(x, 3)];
}

// G of X rotated left by 8 bits, taking the bytes in rotated order instead
// of rotating first: one operation less on the round's path.
inline uint32_t G8(const TwofishState& st, uint32_t x) noexcept
{
    // Byte 3 of x is byte 0 of x rotated left by 8, so it indexes SBox[0].
    return st.SBox[0][Byte(x, 3)] ^ st.SBox[1][Byte(x, 0)] ^ st.SBox[2][Byte(x, 1)] ^ st.SBox[3][Byte(x, 2)];
}

// Init with key bytes 0, 1, 2, ... (32 or the maximum, if smaller) and no
// vector, then cmCTS encryption of the bytes 0..31.
// clang-format off
constexpr uint8_t kSelfTest[32] = {
    0xFD, 0x33, 0x16, 0x4B, 0x09, 0xD1, 0x31, 0x71,
    0x7F, 0x04, 0x7F, 0xF6, 0x63, 0x7A, 0xE1, 0x8C,
    0x98, 0x20, 0x0A, 0x7C, 0x4F, 0x88, 0x76, 0x47,
    0x0A, 0x65, 0x13, 0xB3, 0xD2, 0xC5, 0xAB, 0x3D,
};
// clang-format on

// One block over its little-endian words.
inline void EncryptWords(const TwofishState& st, TChainWords<16>& w) noexcept
{
    // Input whitening with K[0] to K[3].
    uint32_t r0 = w.LE(0) ^ st.K[0], r1 = w.LE(1) ^ st.K[1];
    uint32_t r2 = w.LE(2) ^ st.K[2], r3 = w.LE(3) ^ st.K[3];
#pragma GCC unroll 8
    // Each pass runs two rounds. The halves swap roles by variable name rather than by moving
    // words: round r uses K[2r+8] and K[2r+9], and round r+1 uses K[2r+10] and K[2r+11], up to
    // K[39] when r is 14.
    for (int r = 0; r < 16; r += 2) {
        uint32_t t0 = G(st, r0), t1 = G8(st, r1);
        // Both sums wrap modulo 2^32. The first word is XORed and then rotated right; the second
        // is rotated left and then XORed. Decryption must undo these in reverse.
        r2 = RotateRight(r2 ^ (t0 + t1 + st.K[2 * r + 8]), 1);
        r3 = RotateLeft(r3, 1) ^ (t0 + 2 * t1 + st.K[2 * r + 9]);
        t0 = G(st, r2), t1 = G8(st, r3);
        r0 = RotateRight(r0 ^ (t0 + t1 + st.K[2 * r + 10]), 1);
        r1 = RotateLeft(r1, 1) ^ (t0 + 2 * t1 + st.K[2 * r + 11]);
    }
    // The last swap is undone by writing r2 and r3 first, with output whitening K[4] to K[7].
    w.SetLE(0, r2 ^ st.K[4]);
    w.SetLE(1, r3 ^ st.K[5]);
    w.SetLE(2, r0 ^ st.K[6]);
    w.SetLE(3, r1 ^ st.K[7]);
}

inline void DecryptWords(const TwofishState& st, TChainWords<16>& w) noexcept
{
    // The words are read in the order encryption wrote them, removing K[4] to K[7].
    uint32_t r2 = w.LE(0) ^ st.K[4], r3 = w.LE(1) ^ st.K[5];
    uint32_t r0 = w.LE(2) ^ st.K[6], r1 = w.LE(3) ^ st.K[7];
#pragma GCC unroll 8
    // Rounds run backward from 14. Within a pass, the second round's subkeys come first, and each
    // rotate-then-XOR undoes encryption's XOR-then-rotate.
    for (int r = 14; r >= 0; r -= 2) {
        uint32_t t0 = G(st, r2), t1 = G8(st, r3);
        r0 = RotateLeft(r0, 1) ^ (t0 + t1 + st.K[2 * r + 10]);
        r1 = RotateRight(r1 ^ (t0 + 2 * t1 + st.K[2 * r + 11]), 1);
        t0 = G(st, r0), t1 = G8(st, r1);
        r2 = RotateLeft(r2, 1) ^ (t0 + t1 + st.K[2 * r + 8]);
        r3 = RotateRight(r3 ^ (t0 + 2 * t1 + st.K[2 * r + 9]), 1);
    }
    // Removing K[0] to K[3] restores the plaintext order.
    w.SetLE(0, r0 ^ st.K[0]);
    w.SetLE(1, r1 ^ st.K[1]);
    w.SetLE(2, r2 ^ st.K[2]);
    w.SetLE(3, r3 ^ st.K[3]);
}

} // namespace

const uint8_t* TCipher_Twofish::SelfTestData() noexcept
{
    return kSelfTest;
}

void TCipher_Twofish::Init(const void* key, int32_t size, const void* iv)
{
    BeginInit(size);
    // Sizes 16 and 24 select 2 and 3 words of 64 bits; any other size selects 4. For example, 20
    // bytes gives 4 words, with bytes 20 to 31 left zero.
    const int k = size == 16 ? 2 : size == 24 ? 3 : 4;
    uint8_t padded[32] = {};
    if (size > 0)
        std::memcpy(padded, key, static_cast<std::size_t>(size));

    // For each 8-byte group i, even[i] is its first little-endian word and odd[i] its second; s
    // collects one S-box key word per group.
    uint32_t even[4], odd[4], s[4];
    for (int i = 0; i < k; ++i) {
        even[i] = LoadLE32(padded + 8 * i);
        odd[i] = LoadLE32(padded + 8 * i + 4);
        // The S-box keys, listed in reverse.
        uint32_t word = 0;
        // Each row of kRs combined with the group's 8 bytes yields one byte, placed at byte
        // position row of the word.
        for (int row = 0; row < 4; ++row) {
            uint8_t v = 0;
            for (int col = 0; col < 8; ++col)
                v ^= twofish::Times(padded[8 * i + col], twofish::kRs[row][col], twofish::kRsPoly);
            word |= uint32_t(v) << (8 * row);
        }
        // With k of 2, group 0 lands in s[1] and group 1 in s[0].
        s[k - 1 - i] = word;
    }
    // The raw key is wiped once all of its words are derived.
    SecureWipe(padded, sizeof padded);

    auto& st = ScheduleAs<TwofishState>();
    // Multiplying by rho copies a byte into all four byte lanes: for i of 3 the inputs are
    // 0x06060606 and 0x07070707. The largest input is 39*rho, and since 39 < 256 no carry crosses
    // between bytes.
    constexpr uint32_t rho = 0x01010101;
    for (int i = 0; i < 20; ++i) {
        const uint32_t a = H(2 * i * rho, even, k);
        const uint32_t b = RotateLeft(H((2 * i + 1) * rho, odd, k), 8);
        // Even subkeys get a + b and odd subkeys get (a + 2b) rotated left by 9, all modulo 2^32.
        st.K[2 * i] = a + b;
        st.K[2 * i + 1] = RotateLeft(a + 2 * b, 9);
    }
    // The tables are keyed with s rather than even and odd, which is what makes G equal to H keyed
    // by s.
    for (int i = 0; i < 4; ++i)
        for (int x = 0; x < 256; ++x)
            st.SBox[i][x] = twofish::MdsColumn(i, KeyedByte(i, static_cast<uint8_t>(x), s, k));
    SecureWipe(even, sizeof even);
    SecureWipe(odd, sizeof odd);
    SecureWipe(s, sizeof s);
    // The schedule is complete before EndInit receives the vector.
    EndInit(iv);
}

// The 16-byte block is transformed in place: loaded into words, encrypted, and stored back to the
// same memory.
void TCipher_Twofish::EncryptBlock(void* block)
{
    const auto& st = ScheduleAs<TwofishState>();
    TChainWords<16> w;
    w.Load(static_cast<uint8_t*>(block));
    EncryptWords(st, w);
    w.Store(static_cast<uint8_t*>(block));
}

// The mirror of EncryptBlock, in place over the same 16 bytes.
void TCipher_Twofish::DecryptBlock(void* block)
{
    const auto& st = ScheduleAs<TwofishState>();
    TChainWords<16> w;
    w.Load(static_cast<uint8_t*>(block));
    DecryptWords(st, w);
    w.Store(static_cast<uint8_t*>(block));
}

bool TCipher_Twofish::EncryptChain(uint8_t* data, int64_t count, bool cts)
{
    const auto& st = ScheduleAs<TwofishState>();
    // The word-level routine is handed to the shared chaining loop together with this object's
    // chaining register. The method returns true unconditionally.
    EncryptChainRun<16>(data, count, cts, ChainRegister(), [&](TChainWords<16>& w) { EncryptWords(st, w); });
    return true;
}

bool TCipher_Twofish::DecryptChain(uint8_t* data, int64_t count, bool cts)
{
    const auto& st = ScheduleAs<TwofishState>();
    // The same loop in the decrypting direction, sharing the same register.
    DecryptChainRun<16>(data, count, cts, ChainRegister(), [&](TChainWords<16>& w) { DecryptWords(st, w); });
    return true;
}

} // namespace morvel
