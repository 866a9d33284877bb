// Square. The block is four rows of four bytes (row i = bytes 4i..4i+3),
// each row held as a little-endian word.

#include "crypto/ciphers/square.h"

#include <cstring>

#include "crypto/bit_ops.h"
#include "crypto/chain_run.h"
#include "crypto/ciphers/square_tables.h"
#include "crypto/secure_buffer.h"

namespace morvel {

namespace square {

namespace {

static_assert(sizeof(RoundKeys) == TCipher_Square::ClassSizes().KeyScheduleSize);

inline uint32_t Byte(uint32_t word, int i) noexcept
{
    return (word >> (8 * i)) & 0xFF;
}

// Row i of the next state: the transposition takes byte i of every row.
inline uint32_t TableRow(const uint32_t (*table)[256], const uint32_t* s, int i) noexcept
{
    return table[0][Byte(s[0], i)] ^ table[1][Byte(s[1], i)] ^ table[2][Byte(s[2], i)] ^ table[3][Byte(s[3], i)];
}

inline uint32_t SubRow(const uint8_t* box, const uint32_t* s, int i) noexcept
{
    return uint32_t(box[Byte(s[0], i)]) | (uint32_t(box[Byte(s[1], i)]) << 8) | (uint32_t(box[Byte(s[2], i)]) << 16) |
           (uint32_t(box[Byte(s[3], i)]) << 24);
}

// A row multiplied by c(x).
inline uint32_t Theta(uint32_t row) noexcept
{
    uint32_t result = 0;
    for (int j = 0; j < 4; ++j)
        result ^= RotateLeft(Column(static_cast<uint8_t>(Byte(row, j)), 2, 1, 1, 3), 8 * j);
    return result;
}

// Applies the tables (with the transposition) for rounds 1..7, then the S-box
// round; keys 0..7 added on the way, the last key not.
inline void Rounds(const uint32_t (*keys)[4], const uint32_t (*table)[256], const uint8_t* box, uint32_t* s) noexcept
{
#pragma GCC unroll 8
    for (int r = 1; r < kRounds; ++r) {
        const uint32_t t[4] = {TableRow(table, s, 0) ^ keys[r][0], TableRow(table, s, 1) ^ keys[r][1],
                               TableRow(table, s, 2) ^ keys[r][2], TableRow(table, s, 3) ^ keys[r][3]};
        std::memcpy(s, t, sizeof t);
    }
    const uint32_t t[4] = {SubRow(box, s, 0), SubRow(box, s, 1), SubRow(box, s, 2), SubRow(box, s, 3)};
    std::memcpy(s, t, sizeof t);
}

inline void Load(const uint8_t* block, const uint32_t* key, uint32_t* s) noexcept
{
    for (int i = 0; i < 4; ++i)
        s[i] = LoadLE32(block + 4 * i) ^ key[i];
}

inline void Store(const uint32_t* s, const uint32_t* key, uint8_t* block) noexcept
{
    for (int i = 0; i < 4; ++i)
        StoreLE32(block + 4 * i, s[i] ^ key[i]);
}

// One block over its little-endian row words.
// The chain keeps these words in a vector register: the rounds need every
// general register.
template <bool Decrypting>
inline void CodeWords(const RoundKeys& keys, TChainWords<16, true>& w) noexcept
{
    const uint32_t(*k)[4] = Decrypting ? keys.Dec : keys.Enc;
    uint32_t s[4];
    for (int i = 0; i < 4; ++i)
        s[i] = w.LE(i) ^ k[0][i];
    Rounds(k, Decrypting ? kTables.Dec : kTables.Enc, Decrypting ? kTables.InvS : kTables.S, s);
    for (int i = 0; i < 4; ++i)
        w.SetLE(i, s[i] ^ k[kRounds][i]);
}

} // namespace

// Lanes consecutive blocks decrypted side by side: decryption does not
// chain, and interleaving independent blocks fills the slots one block's
// dependent look-ups leave idle.
template <int Lanes>
inline void DecryptBlocks(const RoundKeys& keys, uint8_t* blocks) noexcept
{
    uint32_t s[Lanes][4];
    for (int l = 0; l < Lanes; ++l)
        Load(blocks + 16 * l, keys.Dec[0], s[l]);
#pragma GCC unroll 8
    for (int r = 1; r < kRounds; ++r) {
        for (int l = 0; l < Lanes; ++l) {
            const uint32_t t[4] = {
                TableRow(kTables.Dec, s[l], 0) ^ keys.Dec[r][0], TableRow(kTables.Dec, s[l], 1) ^ keys.Dec[r][1],
                TableRow(kTables.Dec, s[l], 2) ^ keys.Dec[r][2], TableRow(kTables.Dec, s[l], 3) ^ keys.Dec[r][3]};
            std::memcpy(s[l], t, sizeof t);
        }
    }
    for (int l = 0; l < Lanes; ++l) {
        const uint32_t t[4] = {SubRow(kTables.InvS, s[l], 0), SubRow(kTables.InvS, s[l], 1),
                               SubRow(kTables.InvS, s[l], 2), SubRow(kTables.InvS, s[l], 3)};
        Store(t, keys.Dec[kRounds], blocks + 16 * l);
    }
}

template <bool Decrypting>
void Chain(const RoundKeys& keys, uint8_t* data, int64_t count, bool cts, uint8_t* reg) noexcept
{
    const auto code = [&keys](TChainWords<16, true>& w) { CodeWords<Decrypting>(keys, w); };
    if (Decrypting)
        DecryptChainRunLanes<16, 2>(
            data, count, cts, reg, [&keys](uint8_t* b) { DecryptBlocks<2>(keys, b); }, code);
    else
        EncryptChainRun<16>(data, count, cts, reg, code);
}

void ExpandKey(const uint8_t* key, RoundKeys& keys) noexcept
{
    uint32_t k[4];
    for (int i = 0; i < 4; ++i)
        k[i] = LoadLE32(key + 4 * i);
    uint32_t evolved[kRounds + 1][4];
    std::memcpy(evolved[0], k, sizeof k);
    uint32_t constant = 1;
    for (int t = 1; t <= kRounds; ++t) {
        // The first row takes the last row rotated by one byte position.
        k[0] ^= RotateRight(k[3], 8) ^ constant;
        k[1] ^= k[0];
        k[2] ^= k[1];
        k[3] ^= k[2];
        constant <<= 1;
        std::memcpy(evolved[t], k, sizeof k);
    }
    for (int t = 0; t < kRounds; ++t)
        for (int i = 0; i < 4; ++i)
            keys.Enc[t][i] = Theta(evolved[t][i]);
    std::memcpy(keys.Enc[kRounds], evolved[kRounds], sizeof k);
    // The inverse runs the evolved keys backwards, the first one last and
    // multiplied by c(x).
    for (int t = 0; t < kRounds; ++t)
        std::memcpy(keys.Dec[t], evolved[kRounds - t], sizeof k);
    std::memcpy(keys.Dec[kRounds], keys.Enc[0], sizeof k);
    SecureWipe(k, sizeof k);
    SecureWipe(evolved, sizeof evolved);
}

void EncryptToLastKey(const RoundKeys& keys, const uint8_t* block, uint32_t* words) noexcept
{
    Load(block, keys.Enc[0], words);
    Rounds(keys.Enc, kTables.Enc, kTables.S, words);
}

void Encrypt(const RoundKeys& keys, uint8_t* block) noexcept
{
    uint32_t s[4];
    EncryptToLastKey(keys, block, s);
    Store(s, keys.Enc[kRounds], block);
}

void Decrypt(const RoundKeys& keys, uint8_t* block) noexcept
{
    uint32_t s[4];
    Load(block, keys.Dec[0], s);
    Rounds(keys.Dec, kTables.Dec, kTables.InvS, s);
    Store(s, keys.Dec[kRounds], block);
}

} // namespace square

namespace {

// Init with key bytes 0, 1, 2, ... (32 or the maximum, if smaller) and no
// vector, then cmCTS encryption of the bytes 0..31.
// clang-format off
constexpr uint8_t kSelfTest[32] = {
    0x92, 0x3A, 0xAD, 0xB7, 0x66, 0xFD, 0xAC, 0xCC,
    0x9F, 0x39, 0xD6, 0x8B, 0xC4, 0x7C, 0xEE, 0xA4,
    0x3F, 0x7C, 0x8A, 0x23, 0xD5, 0xF1, 0x92, 0x3F,
    0x09, 0x20, 0x15, 0x26, 0x2B, 0x93, 0x86, 0xB9,
};
// clang-format on

} // namespace

const uint8_t* TCipher_Square::SelfTestData() noexcept
{
    return kSelfTest;
}

void TCipher_Square::Init(const void* key, int32_t size, const void* iv)
{
    BeginInit(size);
    uint8_t padded[16] = {};
    if (size > 0)
        std::memcpy(padded, key, static_cast<std::size_t>(size));
    square::ExpandKey(padded, ScheduleAs<square::RoundKeys>());
    SecureWipe(padded, sizeof padded);
    EndInit(iv);
}

void TCipher_Square::EncryptBlock(void* block)
{
    square::Encrypt(ScheduleAs<square::RoundKeys>(), static_cast<uint8_t*>(block));
}

void TCipher_Square::DecryptBlock(void* block)
{
    square::Decrypt(ScheduleAs<square::RoundKeys>(), static_cast<uint8_t*>(block));
}

bool TCipher_Square::EncryptChain(uint8_t* data, int64_t count, bool cts)
{
    square::Chain<false>(ScheduleAs<square::RoundKeys>(), data, count, cts, ChainRegister());
    return true;
}

bool TCipher_Square::DecryptChain(uint8_t* data, int64_t count, bool cts)
{
    square::Chain<true>(ScheduleAs<square::RoundKeys>(), data, count, cts, ChainRegister());
    return true;
}

} // namespace morvel
