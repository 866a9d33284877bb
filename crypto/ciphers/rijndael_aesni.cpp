// Rijndael with the AES instructions. Only this file is compiled for them;
// the caller checks the processor first.

#include "crypto/ciphers/rijndael_aesni.h"

#include <immintrin.h>

#include "crypto/secure_buffer.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("aes,sse2"))), apply_to = function)
#else
#pragma GCC target("aes,sse2")
#endif

namespace morvel::rijndael {

namespace {

// Round keys held for a run; wiped when the run ends.
template <int Rounds>
struct Keys {
    __m128i k[Rounds + 1];
    explicit Keys(const uint8_t* keys) noexcept
    {
        for (int r = 0; r <= Rounds; ++r)
            k[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keys + 16 * r));
    }
    ~Keys() { SecureWipe(k, sizeof k); }
    Keys(const Keys&) = delete;
    Keys& operator=(const Keys&) = delete;
    __m128i Encrypt(__m128i x) const noexcept
    {
        x = _mm_xor_si128(x, k[0]);
        for (int r = 1; r < Rounds; ++r)
            x = _mm_aesenc_si128(x, k[r]);
        return _mm_aesenclast_si128(x, k[Rounds]);
    }
    __m128i Decrypt(__m128i x) const noexcept
    {
        x = _mm_xor_si128(x, k[0]);
        for (int r = 1; r < Rounds; ++r)
            x = _mm_aesdec_si128(x, k[r]);
        return _mm_aesdeclast_si128(x, k[Rounds]);
    }
};

inline __m128i Load(const uint8_t* p) noexcept
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline void Store(uint8_t* p, __m128i x) noexcept
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), x);
}

// The next block's input is P' ^ R' ^ K0, with R' = R ^ C (cmCTS) or C
// (cmCBC). All but C is known while the block before is still being
// encrypted; that part (Pre) joins the last round key, so the last round
// yields C ^ Pre, the next block's input, with no xor on the serial path.
// C itself is taken back out of it beside the chain.
template <int Rounds>
void EncryptChain(const uint8_t* keys, uint8_t* data, int64_t count, uint8_t* chain, bool cts) noexcept
{
    const Keys<Rounds> k(keys);
    __m128i r = Load(chain);
    if (count <= 0)
        return;
    __m128i x = _mm_xor_si128(_mm_xor_si128(Load(data), r), k.k[0]);
    for (int64_t i = 0; i < count; ++i, data += 16) {
        for (int n = 1; n < Rounds; ++n)
            x = _mm_aesenc_si128(x, k.k[n]);
        __m128i c;
        if (i + 1 < count) {
            const __m128i next = _mm_xor_si128(Load(data + 16), k.k[0]);
            const __m128i pre = cts ? _mm_xor_si128(next, r) : next;
            x = _mm_aesenclast_si128(x, _mm_xor_si128(k.k[Rounds], pre));
            c = _mm_xor_si128(x, pre);
        } else {
            c = _mm_aesenclast_si128(x, k.k[Rounds]);
        }
        Store(data, c);
        r = cts ? _mm_xor_si128(r, c) : c;
    }
    Store(chain, r);
}

// Every register value follows from the cipher text alone, so eight blocks
// are decrypted side by side: enough to keep the AES unit's pipeline full.
template <int Rounds>
void DecryptChain(const uint8_t* keys, uint8_t* data, int64_t count, uint8_t* chain, bool cts) noexcept
{
    constexpr int kLanes = 8;
    const Keys<Rounds> k(keys);
    __m128i r = Load(chain);
    auto next = [cts](__m128i reg, __m128i c) { return cts ? _mm_xor_si128(reg, c) : c; };
    int64_t i = 0;
    for (; i + kLanes <= count; i += kLanes, data += 16 * kLanes) {
        __m128i c[kLanes], x[kLanes];
#pragma GCC unroll 8
        for (int l = 0; l < kLanes; ++l) {
            c[l] = Load(data + 16 * l);
            x[l] = _mm_xor_si128(c[l], k.k[0]);
        }
#pragma GCC unroll 14
        for (int n = 1; n < Rounds; ++n)
#pragma GCC unroll 8
            for (int l = 0; l < kLanes; ++l)
                x[l] = _mm_aesdec_si128(x[l], k.k[n]);
#pragma GCC unroll 8
        for (int l = 0; l < kLanes; ++l) {
            Store(data + 16 * l, _mm_xor_si128(_mm_aesdeclast_si128(x[l], k.k[Rounds]), r));
            r = next(r, c[l]);
        }
    }
    for (; i < count; ++i, data += 16) {
        const __m128i c = Load(data);
        Store(data, _mm_xor_si128(k.Decrypt(c), r));
        r = next(r, c);
    }
    Store(chain, r);
}

} // namespace

bool HardwareSupported() noexcept
{
    return __builtin_cpu_supports("aes") && __builtin_cpu_supports("sse2");
}

// One block: the round keys are read from the schedule, never copied.
void HardwareEncrypt(const uint8_t* keys, int rounds, uint8_t* block) noexcept
{
    __m128i x = _mm_xor_si128(Load(block), Load(keys));
    for (int r = 1; r < rounds; ++r)
        x = _mm_aesenc_si128(x, Load(keys + 16 * r));
    Store(block, _mm_aesenclast_si128(x, Load(keys + 16 * rounds)));
}

void HardwareDecrypt(const uint8_t* keys, int rounds, uint8_t* block) noexcept
{
    __m128i x = _mm_xor_si128(Load(block), Load(keys));
    for (int r = 1; r < rounds; ++r)
        x = _mm_aesdec_si128(x, Load(keys + 16 * r));
    Store(block, _mm_aesdeclast_si128(x, Load(keys + 16 * rounds)));
}

void HardwareEncryptChain(const uint8_t* keys, int rounds, uint8_t* data, int64_t count, uint8_t* chain,
                          bool cts) noexcept
{
    switch (rounds) {
    case 10:
        EncryptChain<10>(keys, data, count, chain, cts);
        break;
    case 12:
        EncryptChain<12>(keys, data, count, chain, cts);
        break;
    default:
        EncryptChain<14>(keys, data, count, chain, cts);
        break;
    }
}

void HardwareDecryptChain(const uint8_t* keys, int rounds, uint8_t* data, int64_t count, uint8_t* chain,
                          bool cts) noexcept
{
    switch (rounds) {
    case 10:
        DecryptChain<10>(keys, data, count, chain, cts);
        break;
    case 12:
        DecryptChain<12>(keys, data, count, chain, cts);
        break;
    default:
        DecryptChain<14>(keys, data, count, chain, cts);
        break;
    }
}

} // namespace morvel::rijndael

#if defined(__clang__)
#pragma clang attribute pop
#endif
