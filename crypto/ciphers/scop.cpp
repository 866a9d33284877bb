// SCOP (Maltchev, Antonov, 1997): the key is expanded to 48 bytes that seed
// eight polynomial generators, whose output fills a table of 384 words; the
// keystream is a lagged sum over that table. Words are little-endian.

#include "crypto/ciphers/scop.h"

#include <cstring>

#include "crypto/bit_ops.h"
#include "crypto/secure_buffer.h"

namespace morvel {

namespace {

struct ScopState {
    uint32_t I, J, T3, Reserved;
    uint32_t V[384];
};
struct ScopPair {
    ScopState Live;
    ScopState Saved;
};
static_assert(sizeof(ScopPair) == TCipher_SCOP::ClassSizes().KeyScheduleSize);

// The 48 expanded key bytes: eight sets of four polynomial coefficients, then
// four words of generator state (two 16-bit arguments each).
struct Seed {
    uint8_t Coef[8][4];
    uint32_t X[4];
};
static_assert(sizeof(Seed) == 48);

void ExpandKey(const uint8_t* key, int32_t size, Seed& seed) noexcept
{
    uint8_t bytes[49] = {};
    if (size > 0) {
        std::memcpy(bytes, key, static_cast<std::size_t>(size));
        for (int i = size; i < 48; ++i)
            bytes[i] = static_cast<uint8_t>(bytes[i - size] + bytes[i - size + 1]);
    }
    // No coefficient may be zero.
    uint8_t next = 1;
    for (int i = 0; i < 32; ++i)
        if (bytes[i] == 0)
            bytes[i] = next++;
    std::memcpy(seed.Coef, bytes, 32);
    for (int i = 0; i < 4; ++i)
        seed.X[i] = LoadLE32(bytes + 32 + 4 * i);
    SecureWipe(bytes, sizeof bytes);
}

inline uint32_t Polynomial(const uint8_t* c, uint32_t x) noexcept
{
    const uint32_t x2 = x * x, x3 = x2 * x, x4 = x3 * x;
    return c[0] * x4 + c[1] * x3 + c[2] * x2 + c[3] * x + 1;
}

// Four words of generator output; the generator state moves on.
void Generate(Seed& seed, uint32_t* out) noexcept
{
    uint32_t x[4];
    for (int i = 0; i < 4; ++i) {
        const uint32_t y1 = Polynomial(seed.Coef[2 * i], seed.X[i] >> 16);
        const uint32_t y2 = Polynomial(seed.Coef[2 * i + 1], seed.X[i] & 0xFFFF);
        out[i] = (y1 << 16) | (y2 & 0xFFFF);
        x[i] = (y1 & 0xFFFF0000) | (y2 >> 16);
    }
    seed.X[0] = (x[0] >> 16) | (x[3] << 16);
    seed.X[1] = (x[0] << 16) | (x[1] >> 16);
    seed.X[2] = (x[1] << 16) | (x[2] >> 16);
    seed.X[3] = (x[2] << 16) | (x[3] >> 16);
    SecureWipe(x, sizeof x);
}

inline uint32_t NextWord(ScopState& st) noexcept
{
    const uint32_t t1 = st.V[128 + st.J];
    st.J = (st.J + st.T3) & 0xFF;
    const uint32_t t2 = st.V[128 + st.J];
    st.I = (st.I + 1) & 0xFF;
    st.T3 = t2 + st.V[st.I];
    st.V[128 + st.J] = st.T3;
    st.J = (st.J + t2) & 0xFF;
    return t1 + t2;
}

// Init with key bytes 0, 1, 2, ... (32 or the maximum, if smaller) and no
// vector, then cmCTS encryption of the bytes 0..31.
// clang-format off
constexpr uint8_t kSelfTest[32] = {
    0xAB, 0x91, 0x46, 0x8D, 0x6D, 0x73, 0x72, 0x79,
    0xC7, 0x8A, 0xF5, 0x67, 0xB3, 0x93, 0xE0, 0x17,
    0x55, 0x27, 0xC5, 0x65, 0x4D, 0xD8, 0x47, 0xE4,
    0xE9, 0x87, 0xEB, 0x8E, 0x54, 0xD2, 0x2B, 0x08,
};
// clang-format on

} // namespace

const uint8_t* TCipher_SCOP::SelfTestData() noexcept
{
    return kSelfTest;
}

void TCipher_SCOP::Init(const void* key, int32_t size, const void* iv)
{
    BeginInit(size);
    Seed seed;
    ExpandKey(static_cast<const uint8_t*>(key), size, seed);
    ScopState& st = ScheduleAs<ScopPair>().Live;
    uint32_t t[4];
    for (int i = 0; i < 8; ++i)
        Generate(seed, t);
    for (int i = 0; i < 384; i += 4)
        Generate(seed, st.V + i);
    Generate(seed, t);
    st.I = t[0] & 0xFF;
    st.J = t[1] & 0xFF;
    // An odd step lets the index visit the whole table.
    st.T3 = t[2] | 1;
    SecureWipe(&seed, sizeof seed);
    SecureWipe(t, sizeof t);
    EndInit(iv);
}

void TCipher_SCOP::EndInit(const void* iv)
{
    TCipher::EndInit(iv);
    auto& pair = ScheduleAs<ScopPair>();
    pair.Saved = pair.Live;
}

void TCipher_SCOP::RestartChain()
{
    TCipher::RestartChain();
    auto& pair = ScheduleAs<ScopPair>();
    pair.Live = pair.Saved;
}

void TCipher_SCOP::EncryptBlock(void* block)
{
    ScopState& st = ScheduleAs<ScopPair>().Live;
    auto* p = static_cast<uint8_t*>(block);
    for (int n = 0; n < 256; n += 4)
        StoreLE32(p + n, LoadLE32(p + n) + NextWord(st));
}

void TCipher_SCOP::DecryptBlock(void* block)
{
    ScopState& st = ScheduleAs<ScopPair>().Live;
    auto* p = static_cast<uint8_t*>(block);
    for (int n = 0; n < 256; n += 4)
        StoreLE32(p + n, LoadLE32(p + n) - NextWord(st));
}

} // namespace morvel
