// TEA and TEA extended with this library's own rounds. Block words y
// (bytes 0-3) and z (bytes 4-7) and the key words are little-endian.

#include "crypto/ciphers/tea.h"

#include <algorithm>
#include <cstring>

#include "crypto/bit_ops.h"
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

void TCipher_TEA::SetRounds(int32_t rounds) noexcept
{
    rounds_ = std::clamp(rounds, 16, 32);
}

void TCipher_TEA::Init(const void* key, int32_t size, const void* iv)
{
    BeginInit(size);
    SetRounds(rounds_);
    uint8_t padded[16] = {};
    if (size > 0)
        std::memcpy(padded, key, static_cast<std::size_t>(size));
    auto* k = &ScheduleAs<uint32_t>();
    for (int i = 0; i < 4; ++i)
        k[i] = LoadLE32(padded + 4 * i);
    SecureWipe(padded, sizeof padded);
    EndInit(iv);
}

// The sum is added after the first xor, unlike published TEA.
void TCipher_TEA::EncryptBlock(void* block)
{
    const uint32_t* k = KeyWords();
    auto* b = static_cast<uint8_t*>(block);
    uint32_t y = LoadLE32(b), z = LoadLE32(b + 4), sum = 0;
    for (int32_t i = 0; i < rounds_; ++i) {
        sum += kDelta;
        y += ((((z << 4) + k[0]) ^ z) + sum) ^ ((z >> 5) + k[1]);
        z += ((((y << 4) + k[2]) ^ y) + sum) ^ ((y >> 5) + k[3]);
    }
    StoreLE32(b, y);
    StoreLE32(b + 4, z);
}

void TCipher_TEA::DecryptBlock(void* block)
{
    const uint32_t* k = KeyWords();
    auto* b = static_cast<uint8_t*>(block);
    uint32_t y = LoadLE32(b), z = LoadLE32(b + 4), sum = kDelta * static_cast<uint32_t>(rounds_);
    for (int32_t i = 0; i < rounds_; ++i) {
        z -= ((((y << 4) + k[2]) ^ y) + sum) ^ ((y >> 5) + k[3]);
        y -= ((((z << 4) + k[0]) ^ z) + sum) ^ ((z >> 5) + k[1]);
        sum -= kDelta;
    }
    StoreLE32(b, y);
    StoreLE32(b + 4, z);
}

// Unlike published XTEA, the sum is xored into the word rather than added to
// the key word.
void TCipher_TEAN::EncryptBlock(void* block)
{
    const uint32_t* k = KeyWords();
    auto* b = static_cast<uint8_t*>(block);
    uint32_t y = LoadLE32(b), z = LoadLE32(b + 4), sum = 0;
    for (int32_t i = 0; i < Rounds(); ++i) {
        y += ((z << 4) ^ (z >> 5)) + (z ^ sum) + k[sum & 3];
        sum += kDelta;
        z += ((y << 4) ^ (y >> 5)) + (y ^ sum) + k[(sum >> 11) & 3];
    }
    StoreLE32(b, y);
    StoreLE32(b + 4, z);
}

void TCipher_TEAN::DecryptBlock(void* block)
{
    const uint32_t* k = KeyWords();
    auto* b = static_cast<uint8_t*>(block);
    uint32_t y = LoadLE32(b), z = LoadLE32(b + 4), sum = kDelta * static_cast<uint32_t>(Rounds());
    for (int32_t i = 0; i < Rounds(); ++i) {
        z -= ((y << 4) ^ (y >> 5)) + (y ^ sum) + k[(sum >> 11) & 3];
        sum -= kDelta;
        y -= ((z << 4) ^ (z >> 5)) + (z ^ sum) + k[sum & 3];
    }
    StoreLE32(b, y);
    StoreLE32(b + 4, z);
}

} // namespace morvel
