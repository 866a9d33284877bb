// Q128. Block and key words are little-endian.
//
// Only five entries of the table T are fixed (T[0..3] and T[1023]); the
// others are ours, drawn from SplitMix64 seeded with T[0] and T[1], so files
// made with another table do not decode here.

#include "crypto/ciphers/q128.h"

#include <cstring>

#include "crypto/bit_ops.h"
#include "crypto/secure_buffer.h"

namespace morvel {

namespace q128 {

namespace {

struct TableT {
    uint32_t T[1024];
};

constexpr TableT MakeTable() noexcept
{
    TableT t{};
    // The generator state starts as the 64-bit value with T[0] in its high half and T[1] in its
    // low half. Each pass advances it and scrambles a copy, and keeps the high 32 bits for one
    // entry from 4 to 1022. The five fixed entries are written afterwards, and the loop never
    // touches those indices.
    uint64_t state = (uint64_t{0xD6D92632} << 32) | 0x5E84404D;
    for (int i = 4; i < 1023; ++i) {
        state += 0x9E3779B97F4A7C15;
        uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
        z ^= z >> 31;
        t.T[i] = static_cast<uint32_t>(z >> 32);
    }
    t.T[0] = 0xD6D92632;
    t.T[1] = 0x5E84404D;
    t.T[2] = 0x4F341282;
    t.T[3] = 0x71654B06;
    t.T[1023] = 0x109C2D17;
    return t;
}

// The whole table is built at compile time, so no code fills it at start-up.
constexpr TableT kTable = MakeTable();

inline uint32_t T(uint32_t word) noexcept
{
    // Only the low 10 bits pick the entry. For example, 0x12345678 & 0x3FF = 0x278, which reads
    // T[632].
    return kTable.T[word & 0x3FF];
}

constexpr int kRounds = 16;

struct RoundKeys {
    uint32_t R[kRounds][4];
};
// 16 rounds of four 32-bit words come to 256 bytes, exactly the schedule size, so
// ScheduleAs<RoundKeys> covers the whole schedule.
static_assert(sizeof(RoundKeys) == TCipher_Q128::ClassSizes().KeyScheduleSize);

// Init with key bytes 0, 1, 2, ... (16) and no vector, then cmCTS encryption
// of the bytes 0..31.
// clang-format off
constexpr uint8_t kSelfTest[32] = {
    0xC8, 0x2B, 0x4C, 0xE7, 0xA3, 0x71, 0xBD, 0xCF,
    0x1D, 0x75, 0x32, 0xA9, 0x14, 0xDF, 0x13, 0xC8,
    0xF7, 0xA1, 0xE0, 0xE6, 0xC8, 0xDB, 0x09, 0xFE,
    0xB4, 0xEB, 0x48, 0xDE, 0x3B, 0xCC, 0xD3, 0xC2,
};
// clang-format on

} // namespace

const uint32_t* Table() noexcept
{
    return kTable.T;
}

} // namespace q128

const uint8_t* TCipher_Q128::SelfTestData() noexcept
{
    return q128::kSelfTest;
}

void TCipher_Q128::Init(const void* key, int32_t size, const void* iv)
{
    using q128::T;
    BeginInit(size);
    // The buffer is zeroed before the copy, so a shorter key ends in zero bytes and an empty key
    // gives four zero words.
    uint8_t padded[16] = {};
    if (size > 0)
        std::memcpy(padded, key, static_cast<std::size_t>(size));
    uint32_t k[4];
    for (int i = 0; i < 4; ++i)
        k[i] = LoadLE32(padded + 4 * i);
    auto& keys = ScheduleAs<q128::RoundKeys>();
    // 19 steps; the first three only stir the key.
    for (int step = 0; step < 19; ++step) {
        // In each step every word XORs its table entry into the next word, cyclically, and is then
        // rotated right by 10. Steps 3 to 18 store the resulting four words as R[0] to R[15].
        k[1] ^= T(k[0]);
        k[0] = RotateRight(k[0], 10);
        k[2] ^= T(k[1]);
        k[1] = RotateRight(k[1], 10);
        k[3] ^= T(k[2]);
        k[2] = RotateRight(k[2], 10);
        k[0] ^= T(k[3]);
        k[3] = RotateRight(k[3], 10);
        if (step >= 3)
            std::memcpy(keys.R[step - 3], k, sizeof k);
    }
    SecureWipe(k, sizeof k);
    SecureWipe(padded, sizeof padded);
    EndInit(iv);
}

void TCipher_Q128::EncryptBlock(void* block)
{
    using q128::T;
    const auto& keys = ScheduleAs<q128::RoundKeys>();
    auto* b = static_cast<uint8_t*>(block);
    uint32_t w0 = LoadLE32(b), w1 = LoadLE32(b + 4), w2 = LoadLE32(b + 8), w3 = LoadLE32(b + 12);
    for (const auto& r : keys.R) {
        // In each round the round key is added to the table output modulo 2^32, and the sum is
        // XORed in. w0 takes its update together with its own rotation, and the other three words
        // are rotated afterwards.
        w1 ^= T(w0) + r[0];
        w2 ^= T(w1) + r[1];
        w3 ^= T(w2) + r[2];
        w0 = RotateLeft(w0, 10) ^ (T(w3) + r[3]);
        w1 = RotateLeft(w1, 10);
        w2 = RotateLeft(w2, 10);
        w3 = RotateLeft(w3, 10);
    }
    StoreLE32(b, w0);
    StoreLE32(b + 4, w1);
    StoreLE32(b + 8, w2);
    StoreLE32(b + 12, w3);
}

void TCipher_Q128::DecryptBlock(void* block)
{
    using q128::T;
    const auto& keys = ScheduleAs<q128::RoundKeys>();
    auto* b = static_cast<uint8_t*>(block);
    uint32_t w0 = LoadLE32(b), w1 = LoadLE32(b + 4), w2 = LoadLE32(b + 8), w3 = LoadLE32(b + 12);
    // Rounds are undone from R[15] down to R[0]. Rotating right first restores each word as it
    // stood before the trailing left rotations. Because w3 is restored before w0, T(w3)+r[3] is
    // the same value encryption used. The remaining XORs then run in reverse order.
    for (int i = q128::kRounds - 1; i >= 0; --i) {
        const uint32_t* r = keys.R[i];
        w3 = RotateRight(w3, 10);
        w2 = RotateRight(w2, 10);
        w1 = RotateRight(w1, 10);
        w0 = RotateRight(w0 ^ (T(w3) + r[3]), 10);
        w3 ^= T(w2) + r[2];
        w2 ^= T(w1) + r[1];
        w1 ^= T(w0) + r[0];
    }
    StoreLE32(b, w0);
    StoreLE32(b + 4, w1);
    StoreLE32(b + 8, w2);
    StoreLE32(b + 12, w3);
}

} // namespace morvel
