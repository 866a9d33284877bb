// Sapphire II (M. P. Johnson, 1995): a card-shuffling stream cipher whose
// state depends on the data.

#include "crypto/ciphers/sapphire.h"

#include <cstring>
#include <utility>

#include "crypto/secure_buffer.h"

namespace morvel {

namespace sapphire {

namespace {

// Codes bytes with a keyed permutation of 256 cards. For each byte, Shuffle rotates four cards and
// moves the index bytes on. Keystream then draws a byte from the cards to XOR with it. The plain
// and cipher bytes are fed back as LastPlain and LastCipher, so decryption must see the same bytes
// in the same order. Init shuffles the cards from the key through KeyRand, and EndInit copies Live
// into Saved. RestartChain copies Saved back, so every run starts from that state.
inline void Shuffle(State& st, uint8_t& t) noexcept
{
    uint8_t* c = st.Cards;
    st.Ratchet = static_cast<uint8_t>(st.Ratchet + c[st.Rotor]);
    // Rotor is a byte, so it wraps from 255 to 0.
    ++st.Rotor;
    // Card values move round four slots: LastCipher takes Ratchet's, Ratchet takes LastPlain's,
    // LastPlain takes Rotor's, and Rotor takes the old LastCipher card held in t.
    t = c[st.LastCipher];
    c[st.LastCipher] = c[st.Ratchet];
    c[st.Ratchet] = c[st.LastPlain];
    c[st.LastPlain] = c[st.Rotor];
    c[st.Rotor] = t;
    st.Avalanche = static_cast<uint8_t>(st.Avalanche + c[t]);
}

inline uint8_t Keystream(const State& st, uint8_t t) noexcept
{
    const uint8_t* c = st.Cards;
    return c[static_cast<uint8_t>(c[st.Ratchet] + t)] ^
           c[c[static_cast<uint8_t>(c[st.LastPlain] + c[st.LastCipher] + c[st.Avalanche])]];
}

// A key-driven number from 0 to Limit: masked sums of the key bytes, retried
// while out of range, reduced after eleven tries.
uint8_t KeyRand(const State& st, int limit, const uint8_t* key, int32_t size, uint8_t& sum, int32_t& pos) noexcept
{
    if (limit == 0)
        return 0;
    // Mask becomes the smallest 2^k-1 at or above Limit; for example, Limit 5 gives 7, so draws of
    // 6 or 7 are retried.
    int mask = 1;
    while (mask < limit)
        mask = (mask << 1) + 1;
    int tries = 0, u;
    do {
        sum = static_cast<uint8_t>(st.Cards[sum] + key[pos++]);
        // At each pass over the key the position restarts and the key length is added to Sum.
        if (pos >= size) {
            pos = 0;
            sum = static_cast<uint8_t>(sum + size);
        }
        u = mask & sum;
        if (++tries > 11)
            u %= limit;
    } while (u > limit);
    return static_cast<uint8_t>(u);
}

} // namespace

uint8_t EncryptByte(State& st, uint8_t b) noexcept
{
    uint8_t t;
    Shuffle(st, t);
    st.LastCipher = b ^ Keystream(st, t);
    st.LastPlain = b;
    return st.LastCipher;
}

uint8_t DecryptByte(State& st, uint8_t b) noexcept
{
    uint8_t t;
    Shuffle(st, t);
    st.LastPlain = b ^ Keystream(st, t);
    st.LastCipher = b;
    return st.LastPlain;
}

} // namespace sapphire

namespace {

struct SapphirePair {
    sapphire::State Live;
    sapphire::State Saved;
};
static_assert(sizeof(SapphirePair) == TCipher_Sapphire::ClassSizes().KeyScheduleSize);

// Init with key bytes 0, 1, 2, ... (32 or the maximum, if smaller) and no
// vector, then cmCTS encryption of the bytes 0..31.
// clang-format off
constexpr uint8_t kSelfTest[32] = {
    0xBD, 0x11, 0xBB, 0xA8, 0x0D, 0xEC, 0x51, 0xE1,
    0x36, 0x41, 0xCD, 0xBC, 0xB0, 0x18, 0x29, 0x60,
    0xE7, 0x1A, 0x6E, 0xF5, 0x90, 0x23, 0x04, 0xF1,
    0x6A, 0x31, 0x96, 0x99, 0x28, 0x4F, 0xA6, 0xEE,
};
// clang-format on

} // namespace

const uint8_t* TCipher_Sapphire::SelfTestData() noexcept
{
    return kSelfTest;
}

void TCipher_Sapphire::Init(const void* key, int32_t size, const void* iv)
{
    BeginInit(size);
    sapphire::State& st = ScheduleAs<SapphirePair>().Live;
    // An empty key skips KeyRand, which would otherwise read key bytes.
    if (size <= 0) {
        st.Rotor = 1, st.Ratchet = 3, st.Avalanche = 5, st.LastPlain = 7, st.LastCipher = 11;
        for (int k = 0; k < 256; ++k)
            st.Cards[k] = static_cast<uint8_t>(255 - k);
    } else {
        const auto* k = static_cast<const uint8_t*>(key);
        for (int n = 0; n < 256; ++n)
            st.Cards[n] = static_cast<uint8_t>(n);
        uint8_t sum = 0;
        int32_t pos = 0;
        // Each card from the top down swaps with a key-chosen card at or below it; at n = 0
        // KeyRand returns 0.
        for (int n = 255; n >= 0; --n) {
            const uint8_t other = sapphire::KeyRand(st, n, k, size, sum, pos);
            std::swap(st.Cards[n], st.Cards[other]);
        }
        st.Rotor = st.Cards[1];
        st.Ratchet = st.Cards[3];
        st.Avalanche = st.Cards[5];
        st.LastPlain = st.Cards[7];
        // The final running sum from the shuffle picks LastCipher's starting card.
        st.LastCipher = st.Cards[sum];
        SecureWipe(&sum, sizeof sum);
    }
    EndInit(iv);
}

void TCipher_Sapphire::EndInit(const void* iv)
{
    TCipher::EndInit(iv);
    auto& pair = ScheduleAs<SapphirePair>();
    pair.Saved = pair.Live;
}

void TCipher_Sapphire::RestartChain()
{
    TCipher::RestartChain();
    auto& pair = ScheduleAs<SapphirePair>();
    pair.Live = pair.Saved;
}

void TCipher_Sapphire::EncryptBlock(void* block)
{
    sapphire::State& st = ScheduleAs<SapphirePair>().Live;
    auto* p = static_cast<uint8_t*>(block);
    for (int n = 0; n < 32; ++n)
        p[n] = sapphire::EncryptByte(st, p[n]);
}

void TCipher_Sapphire::DecryptBlock(void* block)
{
    sapphire::State& st = ScheduleAs<SapphirePair>().Live;
    auto* p = static_cast<uint8_t*>(block);
    for (int n = 0; n < 32; ++n)
        p[n] = sapphire::DecryptByte(st, p[n]);
}

} // namespace morvel
