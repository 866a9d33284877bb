// SHA as first published (FIPS 180) and SHA-1 (FIPS 180-1): they differ only
// in the one-bit rotation of the message expansion.

#include <utility>

#include "crypto/bit_ops.h"
#include "crypto/hashes/md4_family_compress.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define MORVEL_SHA_EXTENSIONS 1
#endif

namespace morvel {

namespace {

// clang-format off
constexpr uint32_t kConstant[4] = {0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xCA62C1D6};
// clang-format on

template <int Round>
inline uint32_t Boolean(uint32_t b, uint32_t c, uint32_t d)
{
    // Round 0 chooses, round 2 takes the majority, and rounds 1 and 3 use parity; each round
    // covers twenty steps.
    if constexpr (Round == 0)
        return d ^ (b & (c ^ d));
    else if constexpr (Round == 2)
        return (b & c) + (d & (b ^ c)); // disjoint terms: may be added
    else
        return b ^ c ^ d;
}

// Step I; the five words stay in fixed slots while their roles rotate, and
// the expansion runs in a ring of sixteen words.
template <int I, bool Rotate>
inline void Step(uint32_t (&v)[5], uint32_t (&w)[16])
{
    constexpr int a = (80 - I) % 5, b = (81 - I) % 5, c = (82 - I) % 5, d = (83 - I) % 5, e = (84 - I) % 5;
    if constexpr (I >= 16) {
        // Before the write, w[I & 15] still holds word I − 16; for example, I = 16 combines w[13],
        // w[8], w[2] and w[0].
        const uint32_t t = w[(I - 3) & 15] ^ w[(I - 8) & 15] ^ w[(I - 14) & 15] ^ w[I & 15];
        w[I & 15] = Rotate ? std::rotl(t, 1) : t;
    }
    v[e] += std::rotl(v[a], 5) + Boolean<I / 20>(v[b], v[c], v[d]) + w[I & 15] + kConstant[I / 20];
    v[b] = std::rotl(v[b], 30);
}

template <bool Rotate, std::size_t... I>
inline void Steps(uint32_t (&v)[5], uint32_t (&w)[16], std::index_sequence<I...>)
{
    (Step<int(I), Rotate>(v, w), ...);
}

// Message words load big-endian and state words little-endian. Eighty steps, a multiple of 5,
// return the roles to their slots, so v[i] adds straight to h[i] and the state can be updated in
// place.
template <bool Rotate>
void Compress(uint8_t* state, const uint8_t* block)
{
    uint32_t w[16];
    for (int i = 0; i < 16; ++i)
        w[i] = LoadBE32(block + 4 * i);
    uint32_t h[5];
    for (int i = 0; i < 5; ++i)
        h[i] = LoadLE32(state + 4 * i);
    uint32_t v[5] = {h[0], h[1], h[2], h[3], h[4]};
    Steps<Rotate>(v, w, std::make_index_sequence<80>());
    for (int i = 0; i < 5; ++i)
        StoreLE32(state + 4 * i, h[i] + v[i]);
}

#ifdef MORVEL_SHA_EXTENSIONS

// CPUID leaf 1 gives SSSE3 (ECX bit 9) and SSE4.1 (ECX bit 19); leaf 7, subleaf 0, gives the SHA
// extensions (EBX bit 29).
bool DetectShaExtensions() noexcept
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return false;
    const bool ssse3 = ecx & (1u << 9), sse41 = ecx & (1u << 19);
    if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx))
        return false;
    return ssse3 && sse41 && (ebx & (1u << 29));
}

// Four rounds of group G (rounds 4G..4G+3). The message words of later groups
// are prepared in flight, as far as they are still needed.
template <int G>
__attribute__((target("sha,ssse3,sse4.1"))) inline void ShaGroup(__m128i& abcd, __m128i& e0, __m128i& e1,
                                                                 __m128i (&m)[4])
{
    // E alternates between e0 and e1. Each group uses one and saves abcd into the other, from
    // which sha1nexte forms the next group's E. Group 0 has nothing to rotate, so it adds plainly.
    __m128i& eIn = (G % 2 == 0) ? e0 : e1;
    __m128i& eOut = (G % 2 == 0) ? e1 : e0;
    if constexpr (G == 0)
        eIn = _mm_add_epi32(eIn, m[0]);
    else
        eIn = _mm_sha1nexte_epu32(eIn, m[G % 4]);
    eOut = abcd;
    // Group k's words (k = 4..19) replace group k − 4's in slot k % 4. They are built by msg1 in
    // group k − 3, the XOR in group k − 2 and msg2 in group k − 1.
    if constexpr (G >= 3 && G <= 18)
        m[(G + 1) % 4] = _mm_sha1msg2_epu32(m[(G + 1) % 4], m[G % 4]);
    // The immediate selects the function and constant: groups 0–4 use 0, groups 5–9 use 1, and so
    // on.
    abcd = _mm_sha1rnds4_epu32(abcd, eIn, G / 5);
    if constexpr (G >= 1 && G <= 16)
        m[(G + 3) % 4] = _mm_sha1msg1_epu32(m[(G + 3) % 4], m[G % 4]);
    if constexpr (G >= 2 && G <= 17)
        m[(G + 2) % 4] = _mm_xor_si128(m[(G + 2) % 4], m[G % 4]);
}

template <std::size_t... G>
__attribute__((target("sha,ssse3,sse4.1"))) inline void ShaGroups(__m128i& abcd, __m128i& e0, __m128i& e1,
                                                                  __m128i (&m)[4], std::index_sequence<G...>)
{
    (ShaGroup<int(G)>(abcd, e0, e1, m), ...);
}

#endif

} // namespace

// Plain SHA always runs portably block by block. SHA-1 uses the processor instructions when
// present, which keep the state in vector registers across all Count blocks.
void ShaCompress(uint8_t* state, const uint8_t* blocks, std::size_t count, bool rotateExpansion)
{
    if (!rotateExpansion) {
        for (; count > 0; --count, blocks += 64)
            Compress<false>(state, blocks);
    } else if (Sha1HasShaExtensions()) {
        Sha1CompressShaExtensions(state, blocks, count);
    } else {
        Sha1CompressPortable(state, blocks, count);
    }
}

void Sha1CompressPortable(uint8_t* state, const uint8_t* blocks, std::size_t count)
{
    for (; count > 0; --count, blocks += 64)
        Compress<true>(state, blocks);
}

#ifdef MORVEL_SHA_EXTENSIONS

bool Sha1HasShaExtensions() noexcept
{
    static const bool has = DetectShaExtensions();
    return has;
}

__attribute__((target("sha,ssse3,sse4.1"))) void Sha1CompressShaExtensions(uint8_t* state, const uint8_t* blocks,
                                                                           std::size_t count)
{
    // The state words lie little-endian in memory, as the lanes of a vector
    // load on this processor; the instructions want A in the highest lane.
    const __m128i byteSwap = _mm_set_epi64x(0x0001020304050607LL, 0x08090A0B0C0D0E0FLL);
    // Shuffle 0x1B reverses the four lanes, putting A in the highest; E sits alone in the highest
    // lane of e0.
    __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1B);
    __m128i e0 = _mm_set_epi32(int(LoadLE32(state + 16)), 0, 0, 0);
    for (; count > 0; --count, blocks += 64) {
        const __m128i abcdSaved = abcd, eSaved = e0;
        __m128i m[4];
        // Reversing all 16 bytes turns each load into four big-endian words, with the first word
        // in the highest lane.
        for (int i = 0; i < 4; ++i)
            m[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16 * i)), byteSwap);
        __m128i e1;
        ShaGroups(abcd, e0, e1, m, std::make_index_sequence<20>());
        // e0 holds A from four rounds back; sha1nexte rotates it by 30, which gives the final E,
        // and adds the saved E.
        e0 = _mm_sha1nexte_epu32(e0, eSaved);
        abcd = _mm_add_epi32(abcd, abcdSaved);
    }
    // The lanes are reversed back, so A..D land little-endian at offsets 0..12, with E at 16.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(abcd, 0x1B));
    StoreLE32(state + 16, uint32_t(_mm_extract_epi32(e0, 3)));
}

#else

bool Sha1HasShaExtensions() noexcept
{
    return false;
}

// Without the instructions, the portable form stands in and gives callers the same result.
void Sha1CompressShaExtensions(uint8_t* state, const uint8_t* blocks, std::size_t count)
{
    Sha1CompressPortable(state, blocks, count);
}

#endif

} // namespace morvel
