// CAST-128 as in RFC 2144. The key schedule is the RFC's sequence of word
// updates and subkey lines, written below as one table that runs twice:
// the first run gives the masking keys, the second the rotation keys.

#include "crypto/ciphers/cast128.h"

#include <cstring>

#include "crypto/bit_ops.h"
#include "crypto/chain_run.h"
#include "crypto/ciphers/cast_sboxes.h"
#include "crypto/secure_buffer.h"

namespace morvel {

namespace {

// Init with key bytes 0, 1, 2, ... (16) and no vector, then cmCTS encryption
// of the bytes 0..31.
// clang-format off
constexpr uint8_t kSelfTest[32] = {
    0x88, 0x30, 0x91, 0xF2, 0x4B, 0xF6, 0xAD, 0x38,
    0xB2, 0xEE, 0xF0, 0x4F, 0xFE, 0x42, 0xB2, 0x0C,
    0xAD, 0x4F, 0xF7, 0x12, 0x0D, 0x70, 0x85, 0x7F,
    0x4A, 0x49, 0xA7, 0x2C, 0x1A, 0xF8, 0x72, 0x9C,
};

// One line of the RFC's schedule over a 32-byte state: bytes 0-15 are
// x0..xF, bytes 16-31 z0..zF. A word line sets state word Target (0-3 the x
// words, 4-7 the z words) to state word Source xor the lookups; a subkey
// line (Target -1) gives the next subkey. The lookups are S5[Index[0]],
// S6[Index[1]], S7[Index[2]], S8[Index[3]] and S(Box)[Extra].
struct ScheduleLine {
    int8_t Target;
    uint8_t Source;
    uint8_t Index[4];
    uint8_t Box;
    uint8_t Extra;
};

constexpr ScheduleLine kScheduleLines[32] = {
    { 4, 0, {13, 15, 12, 14}, 7,  8}, { 5, 2, {16, 18, 17, 19}, 8, 10},
    { 6, 3, {23, 22, 21, 20}, 5,  9}, { 7, 1, {26, 25, 27, 24}, 6, 11},
    {-1, 0, {24, 25, 23, 22}, 5, 18}, {-1, 0, {26, 27, 21, 20}, 6, 22},
    {-1, 0, {28, 29, 19, 18}, 7, 25}, {-1, 0, {30, 31, 17, 16}, 8, 28},
    { 0, 6, {21, 23, 20, 22}, 7, 16}, { 1, 4, { 0,  2,  1,  3}, 8, 18},
    { 2, 5, { 7,  6,  5,  4}, 5, 17}, { 3, 7, {10,  9, 11,  8}, 6, 19},
    {-1, 0, { 3,  2, 12, 13}, 5,  8}, {-1, 0, { 1,  0, 14, 15}, 6, 13},
    {-1, 0, { 7,  6,  8,  9}, 7,  3}, {-1, 0, { 5,  4, 10, 11}, 8,  7},
    { 4, 0, {13, 15, 12, 14}, 7,  8}, { 5, 2, {16, 18, 17, 19}, 8, 10},
    { 6, 3, {23, 22, 21, 20}, 5,  9}, { 7, 1, {26, 25, 27, 24}, 6, 11},
    {-1, 0, {19, 18, 28, 29}, 5, 25}, {-1, 0, {17, 16, 30, 31}, 6, 28},
    {-1, 0, {23, 22, 24, 25}, 7, 18}, {-1, 0, {21, 20, 26, 27}, 8, 22},
    { 0, 6, {21, 23, 20, 22}, 7, 16}, { 1, 4, { 0,  2,  1,  3}, 8, 18},
    { 2, 5, { 7,  6,  5,  4}, 5, 17}, { 3, 7, {10,  9, 11,  8}, 6, 19},
    {-1, 0, { 8,  9,  7,  6}, 5,  3}, {-1, 0, {10, 11,  5,  4}, 6,  7},
    {-1, 0, {12, 13,  3,  2}, 7,  8}, {-1, 0, {14, 15,  1,  0}, 8, 13},
};
// clang-format on

struct Cast128State {
    uint32_t Mask[16];
    uint32_t Rotation[16];
};
static_assert(sizeof(Cast128State) == TCipher_Cast128::ClassSizes().KeyScheduleSize);

// S-boxes are numbered as in the RFC, S1 to S8.
inline uint32_t S(int box, uint32_t index) noexcept
{
    return kCastSBox[box - 1][index];
}

// The three round functions, chosen by round number mod 3. The word is
// rotated 16 bits further than the schedule says, which puts the bytes of
// the first two look-ups (the ones the rest waits for) at the two low
// bytes, taken with one zero-extending move each; the extra 16 joins the
// rotation count, which is known early.
inline uint32_t F(int round, uint32_t d, uint32_t km, uint32_t kr) noexcept
{
    uint32_t i;
    switch (round % 3) {
    case 0:
        i = RotateLeft(km + d, kr + 16);
        return ((S(1, ((i >> 8) & 0xFF)) ^ S(2, (i & 0xFF))) - S(3, i >> 24)) + S(4, ((i >> 16) & 0xFF));
    case 1:
        i = RotateLeft(km ^ d, kr + 16);
        return ((S(1, ((i >> 8) & 0xFF)) - S(2, (i & 0xFF))) + S(3, i >> 24)) ^ S(4, ((i >> 16) & 0xFF));
    default:
        i = RotateLeft(km - d, kr + 16);
        return ((S(1, ((i >> 8) & 0xFF)) + S(2, (i & 0xFF))) ^ S(3, i >> 24)) - S(4, ((i >> 16) & 0xFF));
    }
}

// Rounds (12 or 16) over the big-endian words of a block, unrolled so that
// each round's function is fixed at compile time.
template <int Rounds, bool Decrypting>
inline void CodeWords(const Cast128State& st, TChainWords<8>& w) noexcept
{
    uint32_t l = w.BE(0), r = w.BE(1);
#pragma GCC unroll 16
    for (int n = 0; n < Rounds; ++n) {
        const int i = Decrypting ? Rounds - 1 - n : n;
        const uint32_t t = l ^ F(i, r, st.Mask[i], st.Rotation[i]);
        l = r;
        r = t;
    }
    w.SetBE(0, r);
    w.SetBE(1, l);
}

template <bool Decrypting>
inline void CodeBlock(const Cast128State& st, int rounds, uint8_t* block) noexcept
{
    TChainWords<8> w;
    w.Load(block);
    if (rounds == 12)
        CodeWords<12, Decrypting>(st, w);
    else
        CodeWords<16, Decrypting>(st, w);
    w.Store(block);
}

template <bool Decrypting>
void Chain(const Cast128State& st, int rounds, uint8_t* data, int64_t count, bool cts, uint8_t* reg)
{
    const auto run = [&](auto code) {
        if (Decrypting)
            DecryptChainRun<8>(data, count, cts, reg, code);
        else
            EncryptChainRun<8>(data, count, cts, reg, code);
    };
    if (rounds == 12)
        run([&st](TChainWords<8>& w) { CodeWords<12, Decrypting>(st, w); });
    else
        run([&st](TChainWords<8>& w) { CodeWords<16, Decrypting>(st, w); });
}

} // namespace

const uint8_t* TCipher_Cast128::SelfTestData() noexcept
{
    return kSelfTest;
}

void TCipher_Cast128::Init(const void* key, int32_t size, const void* iv)
{
    BeginInit(size);
    rounds_ = size <= 10 ? 12 : 16;
    auto& st = ScheduleAs<Cast128State>();
    uint8_t t[32] = {};
    if (size > 0)
        std::memcpy(t, key, static_cast<std::size_t>(size));
    uint32_t subkeys[32];
    int n = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (const ScheduleLine& line : kScheduleLines) {
            uint32_t v = S(5, t[line.Index[0]]) ^ S(6, t[line.Index[1]]) ^ S(7, t[line.Index[2]]) ^
                         S(8, t[line.Index[3]]) ^ S(line.Box, t[line.Extra]);
            if (line.Target < 0) {
                subkeys[n++] = v;
                continue;
            }
            v ^= LoadBE32(t + 4 * line.Source);
            StoreBE32(t + 4 * line.Target, v);
        }
    }
    for (int i = 0; i < 16; ++i) {
        st.Mask[i] = subkeys[i];
        st.Rotation[i] = subkeys[16 + i] & 31;
    }
    SecureWipe(t, sizeof t);
    SecureWipe(subkeys, sizeof subkeys);
    EndInit(iv);
}

void TCipher_Cast128::EncryptBlock(void* block)
{
    CodeBlock<false>(ScheduleAs<Cast128State>(), rounds_, static_cast<uint8_t*>(block));
}

void TCipher_Cast128::DecryptBlock(void* block)
{
    CodeBlock<true>(ScheduleAs<Cast128State>(), rounds_, static_cast<uint8_t*>(block));
}

bool TCipher_Cast128::EncryptChain(uint8_t* data, int64_t count, bool cts)
{
    Chain<false>(ScheduleAs<Cast128State>(), rounds_, data, count, cts, ChainRegister());
    return true;
}

bool TCipher_Cast128::DecryptChain(uint8_t* data, int64_t count, bool cts)
{
    Chain<true>(ScheduleAs<Cast128State>(), rounds_, data, count, cts, ChainRegister());
    return true;
}

} // namespace morvel
