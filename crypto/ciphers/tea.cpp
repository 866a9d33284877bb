// TEA and TEA extended with this library's own rounds. Block words y
// (bytes 0-3) and z (bytes 4-7) and the key words are little-endian.

#include "crypto/ciphers/tea.h"

#include <algorithm>
#include <cstring>

#include "crypto/bit_ops.h"
#include "crypto/chain_run.h"
#include "crypto/secure_buffer.h"

namespace morvel {

namespace {

constexpr uint32_t kDelta = 0x9E3779B9;

// Init with key bytes 0, 1, 2, ... (16) and no vector, then cmCTS encryption
// of the bytes 0..31.
// clang-format off
constexpr uint8_t kSelfTestTEA[32] = {
    0xCB, 0x65, 0x44, 0x97, 0x34, 0x15, 0xF9, 0xB9,
    0xF1, 0xF1, 0x05, 0xB6, 0x08, 0x12, 0xDE, 0xCB,
    0xBA, 0xAA, 0x35, 0xCC, 0xDD, 0xB7, 0x11, 0x34,
    0xFD, 0xAE, 0xCB, 0xEC, 0xEF, 0x95, 0x05, 0x17,
};
constexpr uint8_t kSelfTestTEAN[32] = {
    0x38, 0xD4, 0x45, 0x63, 0xFA, 0xB2, 0xD8, 0x92,
    0x45, 0x69, 0x22, 0xC9, 0x5D, 0x7B, 0x38, 0x5E,
    0x98, 0xE6, 0xD0, 0xAC, 0xA8, 0x7C, 0x89, 0x9A,
    0xC9, 0xDF, 0x3C, 0xFC, 0xAC, 0xD5, 0x3C, 0xC6,
};
// clang-format on

} // namespace

const uint8_t* TCipher_TEA::SelfTestData() noexcept
{
    return kSelfTestTEA;
}

const uint8_t* TCipher_TEAN::SelfTestData() noexcept
{
    return kSelfTestTEAN;
}

// Any value below 16, including 0, becomes 16, and any above 32 becomes 32.
void TCipher_TEA::SetRounds(int32_t rounds) noexcept
{
    rounds_ = std::clamp(rounds, 16, 32);
}

// Clamping the stored count again turns the initial 0 into 16, so a cipher whose rounds were never
// set runs 16 rounds.
void TCipher_TEA::Init(const void* key, int32_t size, const void* iv)
{
    BeginInit(size);
    SetRounds(rounds_);
    // Key bytes past size stay zero; the size check keeps memcpy from being reached with a zero
    // length.
    uint8_t padded[16] = {};
    if (size > 0)
        std::memcpy(padded, key, static_cast<std::size_t>(size));
    // The first four words of the schedule hold the key; the remaining 16 of its 32 bytes are not
    // written here.
    auto* k = &ScheduleAs<uint32_t>();
    for (int i = 0; i < 4; ++i)
        k[i] = LoadLE32(padded + 4 * i);
    // Only the stack copy is wiped; the key words stay in the schedule.
    SecureWipe(padded, sizeof padded);
    EndInit(iv);
}

namespace {

// The sum is added after the first xor, unlike published TEA. Unlike
// published XTEA, the extended form xors the sum into the word rather than
// adding it to the key word. Both over the little-endian words of a block.
template <bool Extended, bool Decrypting>
inline void CodeWords(const uint32_t* key, int32_t rounds, TChainWords<8>& w) noexcept
{
    // Local copies of the four key words, read once per block instead of through the pointer each
    // round.
    const uint32_t k[4] = {key[0], key[1], key[2], key[3]};
    uint32_t y = w.LE(0), z = w.LE(1);
    // Extended and Decrypting are template arguments, so each instantiation keeps only one of the
    // four loops.
    if (!Extended && !Decrypting) {
        uint32_t sum = 0;
        for (int32_t i = 0; i < rounds; ++i) {
            sum += kDelta;
            y += ((((z << 4) + k[0]) ^ z) + sum) ^ ((z >> 5) + k[1]);
            z += ((((y << 4) + k[2]) ^ y) + sum) ^ ((y >> 5) + k[3]);
        }
    } else if (!Extended) {
        // Encryption adds kDelta once per round, so after rounds additions the sum is kDelta *
        // rounds modulo 2^32; decryption starts there and steps back, e.g. 16 rounds start from
        // the wrapped product 16 * kDelta.
        uint32_t sum = kDelta * static_cast<uint32_t>(rounds);
        for (int32_t i = 0; i < rounds; ++i) {
            // Each encryption step is undone in reverse order: z first, then y, with the same sum
            // each used.
            z -= ((((y << 4) + k[2]) ^ y) + sum) ^ ((y >> 5) + k[3]);
            y -= ((((z << 4) + k[0]) ^ z) + sum) ^ ((z >> 5) + k[1]);
            sum -= kDelta;
        }
    } else if (!Decrypting) {
        uint32_t sum = 0;
        for (int32_t i = 0; i < rounds; ++i) {
            // The y step picks its key word from sum before the increment, and the z step from
            // bits 11 and 12 of sum after it.
            y += ((z << 4) ^ (z >> 5)) + (z ^ sum) + k[sum & 3];
            sum += kDelta;
            z += ((y << 4) ^ (y >> 5)) + (y ^ sum) + k[(sum >> 11) & 3];
        }
    } else {
        uint32_t sum = kDelta * static_cast<uint32_t>(rounds);
        for (int32_t i = 0; i < rounds; ++i) {
            // Because the sum is decremented between the two steps, each step sees the same sum
            // and key word as its encryption counterpart.
            z -= ((y << 4) ^ (y >> 5)) + (y ^ sum) + k[(sum >> 11) & 3];
            sum -= kDelta;
            y -= ((z << 4) ^ (z >> 5)) + (z ^ sum) + k[sum & 3];
        }
    }
    w.SetLE(0, y);
    w.SetLE(1, z);
}

template <bool Extended, bool Decrypting>
void CodeBlock(const uint32_t* key, int32_t rounds, void* block) noexcept
{
    // Single blocks go through the same word routine as the chain, so the two paths give the same
    // result.
    TChainWords<8> w;
    w.Load(static_cast<uint8_t*>(block));
    CodeWords<Extended, Decrypting>(key, rounds, w);
    w.Store(static_cast<uint8_t*>(block));
}

template <bool Extended, bool Decrypting>
void Chain(const uint32_t* key, int32_t rounds, uint8_t* data, int64_t count, bool cts, uint8_t* reg) noexcept
{
    // The key pointer and round count are captured by value and read for every block of the run.
    const auto code = [key, rounds](TChainWords<8>& w) { CodeWords<Extended, Decrypting>(key, rounds, w); };
    if (Decrypting)
        DecryptChainRun<8>(data, count, cts, reg, code);
    else
        EncryptChainRun<8>(data, count, cts, reg, code);
}

} // namespace

void TCipher_TEA::EncryptBlock(void* block)
{
    CodeBlock<false, false>(KeyWords(), rounds_, block);
}

void TCipher_TEA::DecryptBlock(void* block)
{
    CodeBlock<false, true>(KeyWords(), rounds_, block);
}

bool TCipher_TEA::EncryptChain(uint8_t* data, int64_t count, bool cts)
{
    Chain<false, false>(KeyWords(), rounds_, data, count, cts, ChainRegister());
    // Always reports success.
    return true;
}

bool TCipher_TEA::DecryptChain(uint8_t* data, int64_t count, bool cts)
{
    Chain<false, true>(KeyWords(), rounds_, data, count, cts, ChainRegister());
    return true;
}

void TCipher_TEAN::EncryptBlock(void* block)
{
    // TEAN keeps TEA's key layout and round count and changes only the round function.
    CodeBlock<true, false>(KeyWords(), Rounds(), block);
}

void TCipher_TEAN::DecryptBlock(void* block)
{
    CodeBlock<true, true>(KeyWords(), Rounds(), block);
}

bool TCipher_TEAN::EncryptChain(uint8_t* data, int64_t count, bool cts)
{
    Chain<true, false>(KeyWords(), Rounds(), data, count, cts, ChainRegister());
    return true;
}

bool TCipher_TEAN::DecryptChain(uint8_t* data, int64_t count, bool cts)
{
    Chain<true, true>(KeyWords(), Rounds(), data, count, cts, ChainRegister());
    return true;
}

} // namespace morvel
