// RC6-32/r/b (Rivest, Robshaw, Sidney, Yin, 1998). Words are little-endian.

#include "crypto/ciphers/rc6.h"

#include "crypto/bit_ops.h"
#include "crypto/chain_run.h"
#include "crypto/ciphers/rc5.h"

namespace morvel {

namespace {

// rc5::ExpandKey accepts at most 256 key bytes and at most 2 * 24 + 4 words. These asserts tie the
// class sizes to those limits. The second checks that the 272-byte schedule (68 words) holds the
// 52 words that 24 rounds need.
static_assert(TCipher_RC6::ClassSizes().KeySize <= 256);
static_assert(2 * 24 + 4 <= TCipher_RC6::ClassSizes().KeyScheduleSize / 4);

inline uint32_t Mix(uint32_t x) noexcept
{
    // x(2x + 1) mod 2^32, rotated left by 5. The result is xored into one word and sets the
    // rotation of the other.
    return RotateLeft(x * (2 * x + 1), 5);
}

// Init with key bytes 0, 1, 2, ... (32 or the maximum, if smaller) and no
// vector, then cmCTS encryption of the bytes 0..31.
// clang-format off
constexpr uint8_t kSelfTest[32] = {
    0x7C, 0xE8, 0xDD, 0xE6, 0xAB, 0xD8, 0x13, 0xDC,
    0x12, 0xBC, 0x77, 0x67, 0x84, 0xD8, 0xC4, 0x4C,
    0xEC, 0xC9, 0x62, 0x4A, 0x45, 0x7F, 0xA0, 0x42,
    0x50, 0x8E, 0x86, 0xD4, 0x0E, 0x5C, 0x30, 0xAB,
};
// clang-format on

// One block over its little-endian words.
inline void EncryptWords(const uint32_t* s, int32_t rounds, TChainWords<16>& w) noexcept
{
    // The four words are read little-endian. B and D are whitened with S[0] and S[1] before round
    // 1.
    uint32_t a = w.LE(0), b = w.LE(1), c = w.LE(2), d = w.LE(3);
    b += s[0];
    d += s[1];
    for (int i = 1; i <= rounds; ++i) {
        const uint32_t t = Mix(b), u = Mix(d);
        // Round i uses the pair S[2i], S[2i+1]. With 20 rounds the last round reads S[40] and
        // S[41], and the final whitening reads S[42] and S[43]: 2r + 4 words, as Init expands
        // them.
        a = RotateLeft(a ^ t, u) + s[2 * i];
        c = RotateLeft(c ^ u, t) + s[2 * i + 1];
        const uint32_t first = a;
        // Rotates (A, B, C, D) left by one word.
        a = b, b = c, c = d, d = first;
    }
    a += s[2 * rounds + 2];
    c += s[2 * rounds + 3];
    w.SetLE(0, a);
    w.SetLE(1, b);
    w.SetLE(2, c);
    w.SetLE(3, d);
}

inline void DecryptWords(const uint32_t* s, int32_t rounds, TChainWords<16>& w) noexcept
{
    uint32_t a = w.LE(0), b = w.LE(1), c = w.LE(2), d = w.LE(3);
    // Steps are undone in reverse order. Each round first rotates the words right by one, so that
    // B and D are again the words t and u were taken from.
    c -= s[2 * rounds + 3];
    a -= s[2 * rounds + 2];
    for (int i = rounds; i >= 1; --i) {
        const uint32_t last = d;
        d = c, c = b, b = a, a = last;
        const uint32_t u = Mix(d), t = Mix(b);
        c = RotateRight(c - s[2 * i + 1], t) ^ u;
        a = RotateRight(a - s[2 * i], u) ^ t;
    }
    d -= s[1];
    b -= s[0];
    w.SetLE(0, a);
    w.SetLE(1, b);
    w.SetLE(2, c);
    w.SetLE(3, d);
}

} // namespace

const uint8_t* TCipher_RC6::SelfTestData() noexcept
{
    return kSelfTest;
}

void TCipher_RC6::Init(const void* key, int32_t size, const void* iv)
{
    BeginInit(size);
    if (RoundCount < 16 || RoundCount > 24)
        RoundCount = 20;
    // Blocks use rounds_, not RoundCount, so a change to RoundCount takes effect only at the next
    // Init, when the schedule is expanded for it.
    rounds_ = RoundCount;

    rc5::ExpandKey(key, size, &ScheduleAs<uint32_t>(), 2 * rounds_ + 4);
    EndInit(iv);
}

void TCipher_RC6::EncryptBlock(void* block)
{
    const auto* s = &ScheduleAs<uint32_t>();
    TChainWords<16> w;
    w.Load(static_cast<uint8_t*>(block));
    EncryptWords(s, rounds_, w);
    w.Store(static_cast<uint8_t*>(block));
}

void TCipher_RC6::DecryptBlock(void* block)
{
    const auto* s = &ScheduleAs<uint32_t>();
    TChainWords<16> w;
    w.Load(static_cast<uint8_t*>(block));
    DecryptWords(s, rounds_, w);
    w.Store(static_cast<uint8_t*>(block));
}

bool TCipher_RC6::EncryptChain(uint8_t* data, int64_t count, bool cts)
{
    const auto* s = &ScheduleAs<uint32_t>();
    // The whole run is coded here with the same word routine, which captures s and rounds_ by
    // reference, so this always returns true.
    EncryptChainRun<16>(data, count, cts, ChainRegister(), [&](TChainWords<16>& w) { EncryptWords(s, rounds_, w); });
    return true;
}

bool TCipher_RC6::DecryptChain(uint8_t* data, int64_t count, bool cts)
{
    const auto* s = &ScheduleAs<uint32_t>();
    DecryptChainRun<16>(data, count, cts, ChainRegister(), [&](TChainWords<16>& w) { DecryptWords(s, rounds_, w); });
    return true;
}

} // namespace morvel
