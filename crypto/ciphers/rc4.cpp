// RC4 with its keyed-state snapshot.

#include "crypto/ciphers/rc4.h"

#include <cstring>
#include <utility>

#include "crypto/bit_ops.h"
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

// The keystream over a copy of the state in 32-bit entries: the same
// values as the byte table, but every look-up is a plain load with no
// partial-register merge, and the index arithmetic stays in full registers.
class WideStream {
public:
    WideStream(const uint8_t* state, uint8_t i, uint8_t j) noexcept : i_(i), j_(j)
    {
        for (int n = 0; n < 256; ++n)
            s_[n] = state[n];
    }
    ~WideStream() { SecureWipe(s_, sizeof s_); }
    WideStream(const WideStream&) = delete;
    WideStream& operator=(const WideStream&) = delete;

    void Save(uint8_t* state, uint8_t& i, uint8_t& j) const noexcept
    {
        for (int n = 0; n < 256; ++n)
            state[n] = static_cast<uint8_t>(s_[n]);
        i = static_cast<uint8_t>(i_);
        j = static_cast<uint8_t>(j_);
    }

    // The next eight keystream bytes, the first in the lowest byte.
    uint64_t Next8() noexcept
    {
        uint64_t k = 0;
        uint32_t i = i_, j = j_;
#pragma GCC unroll 8
        for (int n = 0; n < 8; ++n) {
            i = (i + 1) & 255;
            const uint32_t x = s_[i];
            j = (j + x) & 255;
            const uint32_t y = s_[j];
            s_[i] = y;
            s_[j] = x;
            k |= uint64_t(s_[(x + y) & 255]) << (8 * n);
        }
        i_ = i;
        j_ = j;
        return k;
    }

private:
    uint32_t s_[256];
    uint32_t i_, j_;
};

// A block is coded by xoring it with 16 keystream bytes, so the chain is a
// plain stream loop: with K the keystream, cmCTS encryption gives
// C = P ^ R ^ K and R := P ^ K; decryption P = C ^ K ^ R and R := R ^ C.
template <bool Encrypt, bool Cts>
void StreamChain(WideStream& stream, uint8_t* data, int64_t count, uint64_t (&r)[2]) noexcept
{
    for (int64_t b = 0; b < count; ++b, data += 16) {
        for (int h = 0; h < 2; ++h) {
            const uint64_t in = LoadLE64(data + 8 * h);
            const uint64_t out = in ^ stream.Next8() ^ r[h];
            StoreLE64(data + 8 * h, out);
            const uint64_t cipher = Encrypt ? out : in;
            r[h] = Cts ? r[h] ^ cipher : cipher;
        }
    }
}

template <bool Encrypt>
void RunStream(uint8_t* state, uint8_t& i, uint8_t& j, uint8_t* reg, uint8_t* data, int64_t count, bool cts)
{
    WideStream stream(state, i, j);
    uint64_t r[2] = {LoadLE64(reg), LoadLE64(reg + 8)};
    if (cts)
        StreamChain<Encrypt, true>(stream, data, count, r);
    else
        StreamChain<Encrypt, false>(stream, data, count, r);
    StoreLE64(reg, r[0]);
    StoreLE64(reg + 8, r[1]);
    stream.Save(state, i, j);
}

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

bool TCipher_RC4::EncryptChain(uint8_t* data, int64_t count, bool cts)
{
    RunStream<true>(ScheduleAs<Rc4State>().S, i_, j_, ChainRegister(), data, count, cts);
    return true;
}

bool TCipher_RC4::DecryptChain(uint8_t* data, int64_t count, bool cts)
{
    RunStream<false>(ScheduleAs<Rc4State>().S, i_, j_, ChainRegister(), data, count, cts);
    return true;
}

} // namespace morvel
