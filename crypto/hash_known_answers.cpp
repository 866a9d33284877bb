// The known-answer digest of every hash and checksum class: its digest of
// the 56-byte message "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"
// in one HashData call, as hexadecimal digest bytes in order.

#include <cstddef>
#include <cstdint>

#include "crypto/checksum.h"
#include "crypto/hash.h"
#include "crypto/hashes/haval.h"
#include "crypto/hashes/md4_family.h"
#include "crypto/hashes/sapphire_hash.h"
#include "crypto/hashes/snefru.h"
#include "crypto/hashes/square_hash.h"

namespace morvel {

namespace {

// Parses a lower-case hexadecimal string literal into bytes during compilation. N counts the
// literal's terminating null, so 2k digits give N = 2k + 1 and k bytes: "00000000" has N = 9 and
// yields 4 bytes.
template <std::size_t N>
struct THexDigest {
    // Being consteval, every construction is evaluated at compile time, so a malformed literal
    // stops the build instead of producing a wrong digest.
    consteval THexDigest(const char (&hex)[N])
    {
        // An odd N means an even digit count plus the null; an odd number of digits would leave
        // half a byte.
        static_assert(N % 2 == 1, "two digits a byte");
        // Digit 2i gives the high nibble of byte i and digit 2i + 1 the low one: "5f" gives 5 << 4
        // | 15 = 0x5F. The loop ends before the null at index N - 1.
        for (std::size_t i = 0; i < N / 2; ++i)
            Bytes[i] = static_cast<uint8_t>(Digit(hex[2 * i]) << 4 | Digit(hex[2 * i + 1]));
    }
    static consteval int Digit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        // A throw reached during constant evaluation makes that evaluation fail, so an upper-case
        // letter or any other character is a compile error.
        throw "not a lower-case hexadecimal digit";
    }
    // One byte per digit pair; the default initializer gives every element a value before the loop
    // writes it.
    uint8_t Bytes[N / 2] = {};
};

} // namespace

// Defines ClassName::SelfTestData. The parsed digest lives in a function-local static, so the
// returned pointer stays valid for the program's life. The static_assert ties the literal's length
// to the class's kDigestSize, so a 30-digit string for a 16-byte class fails the build.
#define MORVEL_KNOWN_ANSWER(ClassName, Hex)                                                                            \
    const uint8_t* ClassName::SelfTestData() noexcept                                                                  \
    {                                                                                                                  \
        static constexpr THexDigest kDigest(Hex);                                                                      \
        static_assert(sizeof kDigest.Bytes == ClassName::kDigestSize);                                                 \
        return kDigest.Bytes;                                                                                          \
    }

// clang-format off
MORVEL_KNOWN_ANSWER(THash_MD4, "4691a9ec81b1a6bd1ab8557240b245c5")
MORVEL_KNOWN_ANSWER(THash_MD5, "8215ef0796a20bcaaae116d3876c664a")
MORVEL_KNOWN_ANSWER(THash_SHA, "d2516ee1acfa5baf33dfc1c471e438449ef134c8")
MORVEL_KNOWN_ANSWER(THash_SHA1, "84983e441c3bd26ebaae4aa1f95129e5e54670f1")
MORVEL_KNOWN_ANSWER(THash_RipeMD128, "a1aa0689d0fafa2ddc22e88b49133a06")
MORVEL_KNOWN_ANSWER(THash_RipeMD160, "12a053384a9c0c88e405a06c27dcf49ada62eb2b")
MORVEL_KNOWN_ANSWER(THash_RipeMD256, "3843045583aac6c8c8d9128573e7a9809afb2a0f34ccc36ea9e72f16f6368e3f")
MORVEL_KNOWN_ANSWER(THash_RipeMD320, "d034a7950cf722021ba4b84df769a5de2060e259df4c9bb4a4268c0e935bbc7470a969c9d072a1ac")
MORVEL_KNOWN_ANSWER(THash_Tiger, "0f7bf9a19b9c58f2b7610df7e84f0ac3a71c631e7b53f78e")
MORVEL_KNOWN_ANSWER(THash_Haval128, "44068770868768964d1f2c3bff4aa3d8")
MORVEL_KNOWN_ANSWER(THash_Haval160, "c30bce448cf8cfe957c141e90c0a063497cdf5eb")
MORVEL_KNOWN_ANSWER(THash_Haval192, "b3be2fb767f3d5de29d582256f03a9d8b2b43833bdc2df71")
MORVEL_KNOWN_ANSWER(THash_Haval224, "bbad419970dde5cad5a6645c613a65c8ae16d10a8efa738ef85d7651")
MORVEL_KNOWN_ANSWER(THash_Haval256, "dd745ad28c9c3e9f1c2f236f01652eedb0bc5ea4b1fe89ecfb86eed71f9f6f5b")
MORVEL_KNOWN_ANSWER(THash_Sapphire128, "122ba944e29f0e72a4373a9a4be5403b")
MORVEL_KNOWN_ANSWER(THash_Sapphire160, "c6252aabaa945e8d76d41f604e5c10daf1092d56")
MORVEL_KNOWN_ANSWER(THash_Sapphire192, "5f9bed619f71f10e6f6668c886fa49800b4a303f3d16ba29")
MORVEL_KNOWN_ANSWER(THash_Sapphire224, "1cb935f8caa8e67678a22b171e09b3d669312f388e9a6a7fdb88925d")
MORVEL_KNOWN_ANSWER(THash_Sapphire256, "446df7274ed3a71555204ce6c616f88f28b9e5cd31cdf251920935fe95be0b66")
MORVEL_KNOWN_ANSWER(THash_Sapphire288, "389bb918ed55faa6e86eed38ae45f1c888d19cfb91406ff760e2f32854142e52e3628b10")
MORVEL_KNOWN_ANSWER(THash_Sapphire320, "b4e5cbc710dde0631d8eb6baff051b63a8b0ce4b55b60b45b2475cb4794fcd02f7a72fbeba89220c")
MORVEL_KNOWN_ANSWER(THash_Snefru, "51d63cbbab4e4056c07e979e09530ae7ef9033778c3ed68430ecac25aff7bb43")
MORVEL_KNOWN_ANSWER(THash_Square, "37bab2c9968451e9643ef74242fac479")
MORVEL_KNOWN_ANSWER(TChecksum, "00000000")
MORVEL_KNOWN_ANSWER(TChecksum_XOR16, "5f510000")
MORVEL_KNOWN_ANSWER(TChecksum_XOR32, "44e3b9f4")
MORVEL_KNOWN_ANSWER(TChecksum_CRC, "cd980545")
MORVEL_KNOWN_ANSWER(TChecksum_CRC10, "90020000")
MORVEL_KNOWN_ANSWER(TChecksum_CRC12, "6b0f0000")
MORVEL_KNOWN_ANSWER(TChecksum_CRC16, "267d0000")
MORVEL_KNOWN_ANSWER(TChecksum_CRC16_CCITT, "3a250000")
MORVEL_KNOWN_ANSWER(TChecksum_CRC16_ZModem, "95bc0000")
MORVEL_KNOWN_ANSWER(TChecksum_CRC24, "61fd6200")
MORVEL_KNOWN_ANSWER(TChecksum_CRC32, "cd980545")
MORVEL_KNOWN_ANSWER(TChecksum_CRC32_CCITT, "5f3f1a17")
MORVEL_KNOWN_ANSWER(TChecksum_CRC32_ZModem, "a0c0e5e8")
// clang-format on

#undef MORVEL_KNOWN_ANSWER

} // namespace morvel
