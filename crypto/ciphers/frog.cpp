// FROG (Georgoudis, Leroux, Chaves) with a block of 32 bytes. The user key,
// repeated over FROG's random seed, makes a first internal key; encrypting a
// vector made from the key with it, again and again, gives the bytes of the
// final internal key.

#include "crypto/ciphers/frog.h"

#include <algorithm>
#include <cstring>

#include "crypto/secure_buffer.h"

namespace morvel {

namespace {

constexpr int kBlock = 32;
constexpr int kRounds = 8;

// clang-format off
// FROG's published random seed.
constexpr uint8_t kRandomSeed[251] = {
    0x71, 0x15, 0xE8, 0x12, 0x71, 0x5C, 0x3F, 0x9D, 0x7C, 0xC1, 0xA6, 0xC5, 0x7E, 0x38, 0xE5, 0xE5,
    0x9C, 0xA2, 0x36, 0x11, 0xE6, 0x59, 0xBD, 0x57, 0xA9, 0x00, 0x51, 0xCC, 0x08, 0x46, 0xCB, 0xE1,
    0xA0, 0x3B, 0xA7, 0xBD, 0x64, 0x9D, 0x54, 0x0B, 0x07, 0x82, 0x1D, 0x33, 0x20, 0x2D, 0x87, 0xED,
    0x8B, 0x21, 0x11, 0xDD, 0x18, 0x32, 0x59, 0x4A, 0x15, 0xCD, 0xBF, 0xF2, 0x54, 0x35, 0x03, 0xE6,
    0xE7, 0x76, 0x0F, 0x0F, 0x6B, 0x04, 0x15, 0x22, 0x03, 0x9C, 0x39, 0x42, 0x5D, 0xFF, 0xBF, 0x03,
    0x55, 0x87, 0xCD, 0xC8, 0xB9, 0xCC, 0x34, 0x25, 0x23, 0x18, 0x44, 0xB9, 0xC9, 0x0A, 0xE0, 0xEA,
    0x07, 0x78, 0xC9, 0x73, 0xD8, 0x67, 0x39, 0xFF, 0x5D, 0x6E, 0x2A, 0xF9, 0x44, 0x0E, 0x1D, 0x37,
    0x80, 0x54, 0x25, 0x98, 0xDD, 0x89, 0x27, 0x0B, 0xFC, 0x32, 0x90, 0x23, 0xB2, 0xBE, 0x2B, 0xA2,
    0x67, 0xF9, 0x6D, 0x08, 0xEB, 0x21, 0x9E, 0x6F, 0xFC, 0xCD, 0xA9, 0x36, 0x0A, 0x14, 0xDD, 0xC9,
    0xB2, 0xE0, 0x59, 0xB8, 0xB6, 0x41, 0xC9, 0x0A, 0x3C, 0x06, 0xBF, 0xAE, 0x4F, 0x62, 0x1A, 0xA0,
    0xFC, 0x33, 0x3F, 0x4F, 0x06, 0x66, 0x7B, 0xAD, 0x31, 0x03, 0x6E, 0xE9, 0x5A, 0x9E, 0xE4, 0xD2,
    0xD1, 0xED, 0x1E, 0x5F, 0x1C, 0xB3, 0xCC, 0xDC, 0x48, 0xA3, 0x4D, 0xA6, 0xC0, 0x62, 0xA5, 0x19,
    0x91, 0xA2, 0x5B, 0xD4, 0x29, 0xE6, 0x6E, 0x06, 0x6B, 0xBB, 0x7F, 0x26, 0x52, 0x62, 0x1E, 0x43,
    0xE1, 0x50, 0xD0, 0x86, 0x3C, 0xFA, 0x99, 0x57, 0x94, 0x3C, 0x42, 0xA5, 0x48, 0x1D, 0xA5, 0x52,
    0xD3, 0xCF, 0x00, 0xB1, 0xCE, 0x0D, 0x06, 0x0E, 0x5C, 0xF8, 0x3C, 0xC9, 0x84, 0x5F, 0x23, 0xD7,
    0x76, 0xB1, 0x79, 0xB4, 0x1B, 0x53, 0x83, 0x1A, 0x27, 0x2E, 0x0C,
};

// Init with key bytes 0, 1, 2, ... (32) and no vector, then cmCTS encryption
// of the bytes 0..31.
constexpr uint8_t kSelfTest[32] = {
    0x6F, 0xE0, 0x83, 0x4F, 0x35, 0x93, 0x47, 0x50,
    0x0A, 0x50, 0x49, 0x7F, 0x86, 0xD8, 0x9E, 0x94,
    0x1F, 0x70, 0x9C, 0x04, 0x12, 0x19, 0xE8, 0x6A,
    0xEE, 0xA7, 0x94, 0xE4, 0x86, 0x76, 0xA2, 0x60,
};
// clang-format on

struct FrogRoundKey {
    uint8_t Xor[kBlock];
    uint8_t Substitution[256];
    uint8_t Bomb[kBlock];
};

struct FrogKey {
    FrogRoundKey Round[kRounds];
};

struct FrogState {
    FrogKey Encrypt;
    FrogKey Decrypt; // substitutions inverted
};
static_assert(sizeof(FrogKey) == 2560);
static_assert(sizeof(FrogState) == TCipher_FROG::ClassSizes().KeyScheduleSize);

// Turns the bytes 0..Last - 1 of P into a permutation of 0..Last: each byte
// steps through the values not used yet.
void MakePermutation(uint8_t* p, int last) noexcept
{
    uint8_t use[256];
    for (int i = 0; i <= last; ++i)
        use[i] = static_cast<uint8_t>(i);
    int remaining = last; // index of the last unused value
    int j = 0;
    for (int i = 0; i < last; ++i) {
        j = (j + p[i]) % (remaining + 1);
        p[i] = use[j];
        if (j < remaining)
            std::memmove(use + j, use + j + 1, static_cast<std::size_t>(remaining - j));
        --remaining;
        if (j > remaining)
            j = 0;
    }
    p[last] = use[0];
}

void MakeInternalKey(FrogKey& key, bool decrypt) noexcept
{
    for (FrogRoundKey& round : key.Round) {
        MakePermutation(round.Substitution, 255);
        if (decrypt) {
            uint8_t inverse[256];
            for (int i = 0; i < 256; ++i)
                inverse[round.Substitution[i]] = static_cast<uint8_t>(i);
            std::memcpy(round.Substitution, inverse, 256);
        }
        uint8_t* bomb = round.Bomb;
        MakePermutation(bomb, kBlock - 1);
        // Join the cycles into one: where the cycle through 0 closes early, it
        // is led on to the next element not visited, whose own cycle then
        // closes at 0.
        bool used[kBlock] = {};
        int j = 0;
        for (int i = 0; i < kBlock - 1; ++i) {
            if (bomb[j] == 0) {
                int k = j;
                do
                    k = (k + 1) % kBlock;
                while (used[k]);
                bomb[j] = static_cast<uint8_t>(k);
                int l = k;
                while (bomb[l] != k)
                    l = bomb[l];
                bomb[l] = 0;
            }
            used[j] = true;
            j = bomb[j];
        }
        // No entry may point at its successor.
        for (int i = 0; i < kBlock; ++i)
            if (bomb[i] == (i + 1) % kBlock)
                bomb[i] = static_cast<uint8_t>((i + 2) % kBlock);
    }
}

void Encrypt(const FrogKey& key, uint8_t* x) noexcept
{
    for (const FrogRoundKey& round : key.Round) {
        for (int j = 0; j < kBlock; ++j) {
            x[j] = round.Substitution[x[j] ^ round.Xor[j]];
            x[(j + 1) % kBlock] ^= x[j];
            x[round.Bomb[j]] ^= x[j];
        }
    }
}

void Decrypt(const FrogKey& key, uint8_t* x) noexcept
{
    for (int r = kRounds - 1; r >= 0; --r) {
        const FrogRoundKey& round = key.Round[r];
        for (int j = kBlock - 1; j >= 0; --j) {
            x[round.Bomb[j]] ^= x[j];
            x[(j + 1) % kBlock] ^= x[j];
            x[j] = round.Substitution[x[j]] ^ round.Xor[j];
        }
    }
}

} // namespace

const uint8_t* TCipher_FROG::SelfTestData() noexcept
{
    return kSelfTest;
}

void TCipher_FROG::Init(const void* key, int32_t size, const void* iv)
{
    BeginInit(size);
    auto& st = ScheduleAs<FrogState>();
    const auto* k = static_cast<const uint8_t*>(key);
    SecureBuffer simpleBytes(sizeof(FrogKey));
    // The key repeated over the seed.
    std::size_t seed = 0;
    int32_t at = 0;
    for (std::size_t i = 0; i < sizeof(FrogKey); ++i) {
        simpleBytes[i] = static_cast<uint8_t>(kRandomSeed[seed] ^ (size > 0 ? k[at] : 0));
        seed = (seed + 1) % sizeof kRandomSeed;
        at = at + 1 < size ? at + 1 : 0;
    }
    FrogKey& simple = *reinterpret_cast<FrogKey*>(simpleBytes.data());
    MakeInternalKey(simple, false);

    uint8_t vector[kBlock] = {};
    if (size > 0)
        std::memcpy(vector, k, static_cast<std::size_t>(std::min(size, kBlock)));
    vector[0] ^= static_cast<uint8_t>(size);
    auto* random = reinterpret_cast<uint8_t*>(&st.Encrypt);
    for (std::size_t at = 0; at < sizeof(FrogKey); at += kBlock) {
        Encrypt(simple, vector);
        std::memcpy(random + at, vector, kBlock);
    }
    SecureWipe(vector, sizeof vector);
    st.Decrypt = st.Encrypt;
    MakeInternalKey(st.Encrypt, false);
    MakeInternalKey(st.Decrypt, true);
    EndInit(iv);
}

void TCipher_FROG::EncryptBlock(void* block)
{
    Encrypt(ScheduleAs<FrogState>().Encrypt, static_cast<uint8_t*>(block));
}

void TCipher_FROG::DecryptBlock(void* block)
{
    Decrypt(ScheduleAs<FrogState>().Decrypt, static_cast<uint8_t*>(block));
}

} // namespace morvel
