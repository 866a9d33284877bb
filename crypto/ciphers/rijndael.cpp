// Rijndael (FIPS 197): key schedule and portable block code. Round keys are
// kept in the standard byte order so that the hardware path can use them.

#include "crypto/ciphers/rijndael.h"

#include <atomic>
#include <cstring>

#include "crypto/bit_ops.h"
#include "crypto/ciphers/rijndael_aesni.h"
#include "crypto/ciphers/rijndael_tables.h"
#include "crypto/secure_buffer.h"

namespace morvel {

namespace {

using rijndael::kTables;

// 32-byte keys take 14 rounds, so each direction needs 15 round keys.
constexpr int kMaxRounds = 14;

// Enc holds round keys 0..rounds as ExpandKey writes them, and Dec holds them for the equivalent
// inverse cipher. Rows past rounds are unused. The size is 2 x 15 x 16 = 480 bytes.
struct RijndaelState {
    uint8_t Enc[kMaxRounds + 1][16];
    uint8_t Dec[kMaxRounds + 1][16]; // equivalent inverse cipher
};
static_assert(sizeof(RijndaelState) == TCipher_Rijndael::ClassSizes().KeyScheduleSize);

// Only the constructor reads this, so a change affects only objects constructed afterwards.
std::atomic<bool> gHardwareAllowed{true};

inline uint32_t Row(uint32_t word, int row) noexcept
{
    // The byte of a column in row Row, with the word little-endian, so row 0 is the lowest byte.
    return (word >> (8 * row)) & 0xFF;
}

inline uint32_t EncColumn(uint32_t a, uint32_t b, uint32_t c, uint32_t d) noexcept
{
    // One output column of a full round. Each Enc entry combines SubBytes and MixColumns for one
    // byte and is rotated to its row. Callers pass columns c, c+1, c+2 and c+3 for rows 0 to 3,
    // which performs ShiftRows.
    return kTables.Enc[Row(a, 0)] ^ RotateLeft(kTables.Enc[Row(b, 1)], 8) ^ RotateLeft(kTables.Enc[Row(c, 2)], 16) ^
           RotateLeft(kTables.Enc[Row(d, 3)], 24);
}

inline uint32_t DecColumn(uint32_t a, uint32_t b, uint32_t c, uint32_t d) noexcept
{
    // The inverse round. Dec entries already include InvS, and callers pass columns c, c+3, c+2
    // and c+1 for the inverse shift.
    return kTables.Dec[Row(a, 0)] ^ RotateLeft(kTables.Dec[Row(b, 1)], 8) ^ RotateLeft(kTables.Dec[Row(c, 2)], 16) ^
           RotateLeft(kTables.Dec[Row(d, 3)], 24);
}

inline uint32_t SubColumn(const uint8_t* box, uint32_t a, uint32_t b, uint32_t c, uint32_t d) noexcept
{
    // Last round: substituted bytes only, without MixColumns.
    return uint32_t(box[Row(a, 0)]) | (uint32_t(box[Row(b, 1)]) << 8) | (uint32_t(box[Row(c, 2)]) << 16) |
           (uint32_t(box[Row(d, 3)]) << 24);
}

void PortableEncrypt(const uint8_t (*keys)[16], int rounds, uint8_t* block) noexcept
{
    // AddRoundKey with key 0 comes first, then rounds - 1 full rounds, then one last round with
    // the S-box. For 10 rounds that is 9 + 1.
    uint32_t s0 = LoadLE32(block) ^ LoadLE32(keys[0]), s1 = LoadLE32(block + 4) ^ LoadLE32(keys[0] + 4);
    uint32_t s2 = LoadLE32(block + 8) ^ LoadLE32(keys[0] + 8), s3 = LoadLE32(block + 12) ^ LoadLE32(keys[0] + 12);
    for (int r = 1; r < rounds; ++r) {
        const uint8_t* k = keys[r];
        const uint32_t t0 = EncColumn(s0, s1, s2, s3) ^ LoadLE32(k);
        const uint32_t t1 = EncColumn(s1, s2, s3, s0) ^ LoadLE32(k + 4);
        const uint32_t t2 = EncColumn(s2, s3, s0, s1) ^ LoadLE32(k + 8);
        const uint32_t t3 = EncColumn(s3, s0, s1, s2) ^ LoadLE32(k + 12);
        s0 = t0, s1 = t1, s2 = t2, s3 = t3;
    }
    const uint8_t* k = keys[rounds];
    StoreLE32(block, SubColumn(kTables.S, s0, s1, s2, s3) ^ LoadLE32(k));
    StoreLE32(block + 4, SubColumn(kTables.S, s1, s2, s3, s0) ^ LoadLE32(k + 4));
    StoreLE32(block + 8, SubColumn(kTables.S, s2, s3, s0, s1) ^ LoadLE32(k + 8));
    StoreLE32(block + 12, SubColumn(kTables.S, s3, s0, s1, s2) ^ LoadLE32(k + 12));
}

void PortableDecrypt(const uint8_t (*keys)[16], int rounds, uint8_t* block) noexcept
{
    // Same shape as encryption over the Dec keys, which is why Init puts the last encryption key
    // in Dec[0].
    uint32_t s0 = LoadLE32(block) ^ LoadLE32(keys[0]), s1 = LoadLE32(block + 4) ^ LoadLE32(keys[0] + 4);
    uint32_t s2 = LoadLE32(block + 8) ^ LoadLE32(keys[0] + 8), s3 = LoadLE32(block + 12) ^ LoadLE32(keys[0] + 12);
    for (int r = 1; r < rounds; ++r) {
        const uint8_t* k = keys[r];
        const uint32_t t0 = DecColumn(s0, s3, s2, s1) ^ LoadLE32(k);
        const uint32_t t1 = DecColumn(s1, s0, s3, s2) ^ LoadLE32(k + 4);
        const uint32_t t2 = DecColumn(s2, s1, s0, s3) ^ LoadLE32(k + 8);
        const uint32_t t3 = DecColumn(s3, s2, s1, s0) ^ LoadLE32(k + 12);
        s0 = t0, s1 = t1, s2 = t2, s3 = t3;
    }
    const uint8_t* k = keys[rounds];
    StoreLE32(block, SubColumn(kTables.InvS, s0, s3, s2, s1) ^ LoadLE32(k));
    StoreLE32(block + 4, SubColumn(kTables.InvS, s1, s0, s3, s2) ^ LoadLE32(k + 4));
    StoreLE32(block + 8, SubColumn(kTables.InvS, s2, s1, s0, s3) ^ LoadLE32(k + 8));
    StoreLE32(block + 12, SubColumn(kTables.InvS, s3, s2, s1, s0) ^ LoadLE32(k + 12));
}

// The standard expansion of a key of 4 * Nk bytes into Rounds + 1 round keys.
void ExpandKey(const uint8_t* key, int nk, int rounds, uint8_t (*out)[16]) noexcept
{
    // Words are 4-byte groups written straight across the contiguous rows of Out. With nk 4 and 10
    // rounds this fills words 4..43: 176 bytes, or 11 round keys.
    auto* w = &out[0][0];
    std::memcpy(w, key, static_cast<std::size_t>(4 * nk));
    uint8_t rcon = 1;
    for (int i = nk; i < 4 * (rounds + 1); ++i) {
        uint8_t t[4];
        std::memcpy(t, w + 4 * (i - 1), 4);
        // Every nk-th word gets RotWord and SubWord of the previous word, with Rcon xored into
        // byte 0. Rcon doubles in GF(2^8): 1, 2, 4, ..., 0x80, then 0x1B.
        if (i % nk == 0) {
            const uint8_t first = t[0];
            t[0] = kTables.S[t[1]] ^ rcon;
            t[1] = kTables.S[t[2]];
            t[2] = kTables.S[t[3]];
            t[3] = kTables.S[first];
            rcon = rijndael::Times(rcon, 2);
        } else if (nk > 6 && i % nk == 4) {
            for (uint8_t& b : t)
                b = kTables.S[b];
        }
        for (int b = 0; b < 4; ++b)
            w[4 * i + b] = w[4 * (i - nk) + b] ^ t[b];
        // t held key material.
        SecureWipe(t, sizeof t);
    }
}

// InvMixColumns of one round key, for the equivalent inverse cipher.
void InvMixKey(const uint8_t* in, uint8_t* out) noexcept
{
    for (int c = 0; c < 16; c += 4) {
        // Dec[x] is the InvMixColumns column of InvS[x], so Dec[S[b]] is that column of b alone.
        // Xoring the four rotated entries applies InvMixColumns to a key column without any
        // substitution.
        const uint32_t w = kTables.Dec[kTables.S[in[c]]] ^ RotateLeft(kTables.Dec[kTables.S[in[c + 1]]], 8) ^
                           RotateLeft(kTables.Dec[kTables.S[in[c + 2]]], 16) ^
                           RotateLeft(kTables.Dec[kTables.S[in[c + 3]]], 24);
        StoreLE32(out + c, w);
    }
}

// Init with key bytes 0, 1, 2, ... (32 or the maximum, if smaller) and no
// vector, then cmCTS encryption of the bytes 0..31.
// clang-format off
constexpr uint8_t kSelfTest[32] = {
    0xB7, 0x40, 0x2D, 0xD8, 0x26, 0x6C, 0xB2, 0xC5,
    0x73, 0x24, 0x0B, 0x1C, 0xA1, 0xEF, 0xF1, 0x14,
    0x16, 0x18, 0x3E, 0xE2, 0x25, 0xFE, 0x69, 0x23,
    0xA7, 0xA9, 0xE5, 0x8D, 0xCB, 0x77, 0x22, 0x0E,
};
// clang-format on

} // namespace

bool RijndaelHardwareSupported() noexcept
{
    // Queried at the first call only; later calls return the stored result.
    static const bool supported = rijndael::HardwareSupported();
    return supported;
}

void SetRijndaelHardwareAllowed(bool allowed) noexcept
{
    gHardwareAllowed.store(allowed, std::memory_order_relaxed);
}

const uint8_t* TCipher_Rijndael::SelfTestData() noexcept
{
    return kSelfTest;
}

TCipher_Rijndael::TCipher_Rijndael()
    : TCipher(ClassSizes()), hardware_(gHardwareAllowed.load(std::memory_order_relaxed) && RijndaelHardwareSupported())
{}

void TCipher_Rijndael::Init(const void* key, int32_t size, const void* iv)
{
    BeginInit(size);
    // Key length picks the word count, for example: 20 bytes gives nk 6 and 12 rounds.
    const int nk = size <= 16 ? 4 : size <= 24 ? 6 : 8;
    RoundCount = rounds_ = nk + 6;
    uint8_t padded[32] = {};
    // Guarded so that an empty key is never read.
    if (size > 0)
        std::memcpy(padded, key, static_cast<std::size_t>(size));
    auto& st = ScheduleAs<RijndaelState>();
    ExpandKey(padded, nk, rounds_, st.Enc);
    SecureWipe(padded, sizeof padded);
    // Dec reverses Enc and applies InvMixColumns to the inner keys. With 10 rounds, Dec[1] comes
    // from Enc[9] and Dec[10] is Enc[0].
    std::memcpy(st.Dec[0], st.Enc[rounds_], 16);
    for (int r = 1; r < rounds_; ++r)
        InvMixKey(st.Enc[rounds_ - r], st.Dec[r]);
    std::memcpy(st.Dec[rounds_], st.Enc[0], 16);
    EndInit(iv);
}

void TCipher_Rijndael::EncryptBlock(void* block)
{
    auto& st = ScheduleAs<RijndaelState>();
    // Both paths read the same schedule layout, so they give the same bytes.
    if (hardware_)
        rijndael::HardwareEncrypt(&st.Enc[0][0], rounds_, static_cast<uint8_t*>(block));
    else
        PortableEncrypt(st.Enc, rounds_, static_cast<uint8_t*>(block));
}

void TCipher_Rijndael::DecryptBlock(void* block)
{
    auto& st = ScheduleAs<RijndaelState>();
    if (hardware_)
        rijndael::HardwareDecrypt(&st.Dec[0][0], rounds_, static_cast<uint8_t*>(block));
    else
        PortableDecrypt(st.Dec, rounds_, static_cast<uint8_t*>(block));
}

bool TCipher_Rijndael::EncryptChain(uint8_t* data, int64_t count, bool cts)
{
    // Without the AES instructions this returns false and leaves the data and the chain register
    // untouched.
    if (!hardware_)
        return false;
    rijndael::HardwareEncryptChain(&ScheduleAs<RijndaelState>().Enc[0][0], rounds_, data, count, ChainRegister(), cts);
    return true;
}

bool TCipher_Rijndael::DecryptChain(uint8_t* data, int64_t count, bool cts)
{
    if (!hardware_)
        return false;
    rijndael::HardwareDecryptChain(&ScheduleAs<RijndaelState>().Dec[0][0], rounds_, data, count, ChainRegister(), cts);
    return true;
}

} // namespace morvel
