// RC4 with its keyed-state snapshot.

#include "crypto/ciphers/rc4.h"

#include <cstring>
#include <utility>

#include "crypto/secure_buffer.h"

namespace morvel {

namespace {

struct Rc4State {
    uint8_t S[256];
    uint8_t Saved[256];
};
static_assert(sizeof(Rc4State) == TCipher_RC4::ClassSizes().KeyScheduleSize);

// Init with key bytes 0, 1, 2, ... (32 or the maximum, if smaller) and no
// vector, then cmCTS encryption of the bytes 0..31.
// clang-format off
constexpr uint8_t kSelfTest[32] = {
    0x23, 0x53, 0x2C, 0x41, 0x82, 0x9B, 0xF4, 0x78,
    0xE7, 0x30, 0x4B, 0xFD, 0x72, 0x09, 0x50, 0xFB,
    0xD6, 0x49, 0xF8, 0x7F, 0x6D, 0xCD, 0xD3, 0x12,
    0x34, 0x08, 0x8D, 0x2B, 0x3A, 0x0C, 0x70, 0x5D,
};
// clang-format on

} // namespace

const uint8_t* TCipher_RC4::SelfTestData() noexcept
{
    return kSelfTest;
}

void TCipher_RC4::Init(const void* key, int32_t size, const void* iv)
{
    BeginInit(size);
    // The schedule takes key bytes modulo the key length; an empty key would
    // divide by zero, so it counts as the single byte 0.
    static const uint8_t kZero = 0;
    const auto* k = size > 0 ? static_cast<const uint8_t*>(key) : &kZero;
    const int32_t length = size > 0 ? size : 1;
    auto& st = ScheduleAs<Rc4State>();
    for (int n = 0; n < 256; ++n)
        st.S[n] = static_cast<uint8_t>(n);
    uint8_t j = 0;
    for (int n = 0; n < 256; ++n) {
        j = static_cast<uint8_t>(j + st.S[n] + k[n % length]);
        std::swap(st.S[n], st.S[j]);
    }
    i_ = j_ = 0;
    EndInit(iv);
}

void TCipher_RC4::EndInit(const void* iv)
{
    TCipher::EndInit(iv);
    auto& st = ScheduleAs<Rc4State>();
    std::memcpy(st.Saved, st.S, sizeof st.S);
    savedI_ = i_;
    savedJ_ = j_;
}

void TCipher_RC4::RestartChain()
{
    TCipher::RestartChain();
    auto& st = ScheduleAs<Rc4State>();
    std::memcpy(st.S, st.Saved, sizeof st.S);
    i_ = savedI_;
    j_ = savedJ_;
}

void TCipher_RC4::WipeKeyState()
{
    TCipher::WipeKeyState();
    i_ = j_ = savedI_ = savedJ_ = 0;
}

void TCipher_RC4::EncryptBlock(void* block)
{
    auto& st = ScheduleAs<Rc4State>();
    auto* p = static_cast<uint8_t*>(block);
    uint8_t i = i_, j = j_;
    for (int n = 0; n < 16; ++n) {
        i = static_cast<uint8_t>(i + 1);
        j = static_cast<uint8_t>(j + st.S[i]);
        std::swap(st.S[i], st.S[j]);
        p[n] ^= st.S[static_cast<uint8_t>(st.S[i] + st.S[j])];
    }
    i_ = i;
    j_ = j;
}

void TCipher_RC4::DecryptBlock(void* block)
{
    EncryptBlock(block);
}

} // namespace morvel
