// Checksum behaviour beyond the check values.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "crypto/checksum.h"
#include "crypto/registry.h"

namespace morvel {
namespace {

// All the checksum classes, XOR and CRC alike, listed once as a static.
const std::vector<TCryptClass>& ChecksumClasses()
{
    static const std::vector<TCryptClass> classes = {
        TChecksum_XOR16::StaticClass(),        TChecksum_XOR32::StaticClass(),
        TChecksum_CRC10::StaticClass(),        TChecksum_CRC12::StaticClass(),
        TChecksum_CRC16::StaticClass(),        TChecksum_CRC16_CCITT::StaticClass(),
        TChecksum_CRC16_ZModem::StaticClass(), TChecksum_CRC24::StaticClass(),
        TChecksum_CRC32::StaticClass(),        TChecksum_CRC32_CCITT::StaticClass(),
        TChecksum_CRC32_ZModem::StaticClass()};
    return classes;
}

TEST(HashChecksums, AreFourByteHashes)
{
    for (TCryptClass cls : ChecksumClasses()) {
        EXPECT_TRUE(cls->InheritsFrom(THash::StaticClass())) << cls->Name;
        // Every checksum reports a 4-byte digest, even the CRCs whose width is 10, 12, 16 or 24
        // bits.
        EXPECT_EQ(DigestSizeOf(cls), 4) << cls->Name;
    }
}

TEST(HashChecksums, CrcPiecesGiveTheSameValue)
{
    std::string data(300, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 37 + 1);
    for (TCryptClass cls : ChecksumClasses()) {
        // The XOR checksums are skipped. Only CRC classes are fed in pieces here.
        if (!cls->InheritsFrom(TChecksum_CRC::StaticClass()))
            continue;
        TRef<THash> hash = NewHash(cls);
        hash->ResetDigest();
        // The piece sizes are 1, 3, 7, ... (n * 2 + 1). They start at positions 0, 1, 4, 11, 26,
        // 57, 120 and 247. The last piece would be 255 bytes and is clamped to the 53 that remain.
        for (size_t pos = 0, n = 1; pos < data.size(); pos += n, n = n * 2 + 1)
            hash->HashData(data.data() + pos, static_cast<int64_t>(std::min(n, data.size() - pos)));
        hash->FinishDigest();
        // The value after piecewise hashing must equal the one-shot checksum of the whole buffer.
        EXPECT_EQ(static_cast<TChecksum*>(hash.get())->Value(), ChecksumOfBuffer(cls, data)) << cls->Name;
    }
}

TEST(HashChecksums, ASecondFinishAppliesTheFinalXorAgain)
{
    TRef<THash> hash = NewHash(TChecksum_CRC32_CCITT::StaticClass());
    hash->ResetDigest();
    hash->HashData("123456789", 9);
    hash->FinishDigest();
    auto* crc = static_cast<TChecksum*>(hash.get());
    // 0xCBF43926 is the well-known CRC-32 check value for "123456789".
    EXPECT_EQ(crc->Value(), 0xCBF43926u);
    hash->FinishDigest();
    // A second finish applies the final XOR of 0xFFFFFFFF once more, so the value is the check
    // value with every bit flipped.
    EXPECT_EQ(crc->Value(), 0xCBF43926u ^ 0xFFFFFFFFu);
}

TEST(HashChecksums, TheBaseCrcIsTheLibrarysCrc32)
{
    // The base CRC class must carry the same parameters as CRC-32.
    EXPECT_EQ(CrcParametersOf(TChecksum_CRC::StaticClass()), CrcParametersOf(TChecksum_CRC32::StaticClass()));
    EXPECT_EQ(ChecksumOfBuffer(TChecksum_CRC::StaticClass(), "123456789"), 0x7DC08C09u);
    const TCrcParameters* p = CrcParametersOf(TChecksum_CRC24::StaticClass());
    ASSERT_NE(p, nullptr);
    // These are the CRC-24 parameters: polynomial, initial value, a width of 24 and no reflection.
    EXPECT_EQ(p->Polynomial, 0x864CFBu);
    EXPECT_EQ(p->InitialValue, 0xB704CEu);
    EXPECT_EQ(p->Width, 24);
    EXPECT_FALSE(p->Reflected);
    // The XOR checksums are not CRCs and have no parameter record.
    EXPECT_EQ(CrcParametersOf(TChecksum_XOR16::StaticClass()), nullptr);
}

TEST(HashChecksums, OddXor32InputIsNotReadPastItsEnd)
{
    // Exactly sized heap blocks, so that a read past the end is caught by
    // the address sanitizer.
    auto one = std::make_unique<uint8_t[]>(1);
    one[0] = 'a';
    // A single byte 'a' lands in the low byte: 0x61.
    EXPECT_EQ(ChecksumOfBuffer(TChecksum_XOR32::StaticClass(), one.get(), 1), 0x61u);
    auto three = std::make_unique<uint8_t[]>(3);
    three[0] = 'a', three[1] = 'b', three[2] = 'c';
    EXPECT_EQ(ChecksumOfBuffer(TChecksum_XOR32::StaticClass(), three.get(), 3), 0x000C2F42u);
}

TEST(HashChecksums, ChecksumOfBufferNeedsAChecksumClass)
{
    // Both a null class and a class that is a hash but not a checksum give 0.
    EXPECT_EQ(ChecksumOfBuffer(nullptr, "abc"), 0u);
    EXPECT_EQ(ChecksumOfBuffer(THash_MD5::StaticClass(), "abc"), 0u);
}

TEST(HashChecksums, CrcKeystreamRoundTrips)
{
    const std::string plain = "checksums are hashes too";
    std::string data = plain;
    // A CRC class codes with a keystream like any hash, and a fresh object decodes it.
    NewHash(TChecksum_CRC24::StaticClass())->ProcessBuffer(data.data(), int64_t(data.size()), actEncode);
    EXPECT_NE(data, plain);
    NewHash(TChecksum_CRC24::StaticClass())->ProcessBuffer(data.data(), int64_t(data.size()), actDecode);
    EXPECT_EQ(data, plain);
}

} // namespace
} // namespace morvel
