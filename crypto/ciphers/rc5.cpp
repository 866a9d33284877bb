// RC5-32/r/b (Rivest, 1994; RFC 2040). Words are little-endian.

#include "crypto/ciphers/rc5.h"

#include <algorithm>
#include <cstring>

#include "crypto/bit_ops.h"
#include "crypto/chain_run.h"
#include "crypto/secure_buffer.h"

namespace morvel {

namespace {

// This bounds the buffer of key words l at 64 words. Longer keys are cut to 256 bytes in
// ExpandKey.
constexpr int kMaxKeyBytes = 256;
constexpr int kMaxScheduleWords = 2 * 24 + 4; // RC6 at its most rounds
// P32 and Q32 are the magic constants of the RC5 key schedule: the table starts at P32 and steps
// by Q32.
constexpr uint32_t kP32 = 0xB7E15163, kQ32 = 0x9E3779B9;
static_assert(TCipher_RC5::ClassSizes().KeySize <= kMaxKeyBytes);
// With 16 rounds, the most Init allows, the schedule needs 2*16+2 = 34 words, which is 136 bytes.
static_assert(2 * 16 + 2 == TCipher_RC5::ClassSizes().KeyScheduleSize / 4);

// Init with key bytes 0, 1, 2, ... (32) and no vector, then cmCTS encryption
// of the bytes 0..31.
// clang-format off
constexpr uint8_t kSelfTest[32] = {
    0x54, 0x13, 0xB2, 0x0F, 0x9B, 0x44, 0x7A, 0x64,
    0x3E, 0x37, 0xAE, 0xEE, 0x52, 0x49, 0xAB, 0xBE,
    0xE3, 0x6C, 0xE5, 0xA2, 0xEC, 0xD7, 0x6A, 0x08,
    0x3A, 0x41, 0x15, 0xC2, 0xC2, 0x32, 0x87, 0x6A,
};
// clang-format on

// One block over its little-endian words, Rounds unrolled.
template <int Rounds, bool Decrypting>
inline void CodeWords(const uint32_t* s, TChainWords<8>& w) noexcept
{
    uint32_t a = w.LE(0), b = w.LE(1);
    if (Decrypting) {
#pragma GCC unroll 16
        // Each half round of encryption is undone in reverse: subtract the round word, rotate
        // right by the other word, then XOR it out. The words s[0] and s[1] are removed last.
        for (int i = Rounds; i >= 1; --i) {
            b = RotateRight(b - s[2 * i + 1], a) ^ a;
            a = RotateRight(a - s[2 * i], b) ^ b;
        }
        a -= s[0];
        b -= s[1];
    } else {
        a += s[0];
        b += s[1];
#pragma GCC unroll 16
        for (int i = 1; i <= Rounds; ++i) {
            a = RotateLeft(a ^ b, b) + s[2 * i];
            b = RotateLeft(b ^ a, a) + s[2 * i + 1];
        }
    }
    w.SetLE(0, a);
    w.SetLE(1, b);
}

// Run.template operator()<R>() for the round count R (8..16).
template <class Run>
void WithRounds(int rounds, Run&& run)
{
    // Any count without its own case, 12 among them, falls to the default and runs 12 rounds. Each
    // case fixes the count at compile time so the loops can unroll.
    switch (rounds) {
    case 8:
        return run.template operator()<8>();
    case 9:
        return run.template operator()<9>();
    case 10:
        return run.template operator()<10>();
    case 11:
        return run.template operator()<11>();
    case 13:
        return run.template operator()<13>();
    case 14:
        return run.template operator()<14>();
    case 15:
        return run.template operator()<15>();
    case 16:
        return run.template operator()<16>();
    default:
        return run.template operator()<12>();
    }
}

template <bool Decrypting>
void Code(const uint32_t* s, int rounds, void* block) noexcept
{
    TChainWords<8> w;
    w.Load(static_cast<uint8_t*>(block));
    WithRounds(rounds, [&]<int R>() { CodeWords<R, Decrypting>(s, w); });
    w.Store(static_cast<uint8_t*>(block));
}

template <bool Decrypting>
void Chain(const uint32_t* s, int rounds, uint8_t* data, int64_t count, bool cts, uint8_t* reg) noexcept
{
    // The round count is dispatched once for the whole run, not once per block.
    WithRounds(rounds, [&]<int R>() {
        const auto code = [s](TChainWords<8>& w) { CodeWords<R, Decrypting>(s, w); };
        if (Decrypting)
            DecryptChainRun<8>(data, count, cts, reg, code);
        else
            EncryptChainRun<8>(data, count, cts, reg, code);
    });
}

} // namespace

void rc5::ExpandKey(const void* key, int32_t size, uint32_t* s, int words) noexcept
{
    // The key size is clamped to 0..256 and the word count to 1..52, so the fixed buffers are
    // never overrun.
    size = std::clamp(size, 0, kMaxKeyBytes);
    words = std::clamp(words, 1, kMaxScheduleWords);
    uint32_t l[kMaxKeyBytes / 4] = {};
    // c is at least 1, so the index j taken modulo c never divides by zero on an empty key. For
    // example, a 5-byte key gives c = 2: bytes 0..3 fill l[0] and byte 4 becomes the low byte of
    // l[1].
    const int c = std::max(1, (size + 3) / 4);
    for (int i = 0; i < size; ++i)
        l[i / 4] |= uint32_t(static_cast<const uint8_t*>(key)[i]) << (8 * (i % 4));

    s[0] = kP32;
    for (int i = 1; i < words; ++i)
        s[i] = s[i - 1] + kQ32;
    uint32_t a = 0, b = 0;
    // The mixing takes three times the larger of c and words. A 16-byte key at 12 rounds has c = 4
    // and words = 26, so it runs 78 steps.
    for (int step = 0, i = 0, j = 0; step < 3 * std::max(c, words); ++step) {
        a = s[i] = RotateLeft(s[i] + a + b, 3);
        b = l[j] = RotateLeft(l[j] + a + b, a + b);
        i = (i + 1) % words;
        j = (j + 1) % c;
    }
    SecureWipe(l, sizeof l);
    SecureWipe(&a, sizeof a);
    SecureWipe(&b, sizeof b);
}

const uint8_t* TCipher_RC5::SelfTestData() noexcept
{
    return kSelfTest;
}

void TCipher_RC5::Init(const void* key, int32_t size, const void* iv)
{
    BeginInit(size);
    // An out-of-range count is written back to RoundCount as 12. rounds_ keeps the value this key
    // was expanded for.
    if (RoundCount < 8 || RoundCount > 16)
        RoundCount = 12;
    rounds_ = RoundCount;

    // Two words per round plus s[0] and s[1] for the initial additions: 12 rounds need 26 words.
    rc5::ExpandKey(key, size, &ScheduleAs<uint32_t>(), 2 * rounds_ + 2);
    EndInit(iv);
}

void TCipher_RC5::EncryptBlock(void* block)
{
    Code<false>(&ScheduleAs<uint32_t>(), rounds_, block);
}

void TCipher_RC5::DecryptBlock(void* block)
{
    Code<true>(&ScheduleAs<uint32_t>(), rounds_, block);
}

bool TCipher_RC5::EncryptChain(uint8_t* data, int64_t count, bool cts)
{
    Chain<false>(&ScheduleAs<uint32_t>(), rounds_, data, count, cts, ChainRegister());
    return true;
}

bool TCipher_RC5::DecryptChain(uint8_t* data, int64_t count, bool cts)
{
    Chain<true>(&ScheduleAs<uint32_t>(), rounds_, data, count, cts, ChainRegister());
    return true;
}

} // namespace morvel
