#pragma once
// Checksums: THash classes with a 4-byte digest, the 32-bit Value stored
// little-endian (narrower sums have zero upper bits). Being hashes they share
// the coding-object behaviour, the digest hooks and TMAC keying of THash.

#include <cstdint>
#include <string_view>

#include "crypto/hash.h"

namespace morvel {

class TChecksum : public THash {
    MORVEL_CRYPT_CLASS(TChecksum, THash)

public:
    static constexpr int32_t kDigestSize = 4;
    static const uint8_t* SelfTestData() noexcept;

    TChecksum() noexcept = default;
    ~TChecksum() override;

    // Value := 0, then the reset hook.
    void ResetDigest() override;
    uint8_t* DigestBytes() override { return value_; }

    uint32_t Value() const noexcept;
    void SetValue(uint32_t value) noexcept;

private:
    uint8_t value_[4] = {};
};

// Rotate-and-XOR sum within 16 bits.
class TChecksum_XOR16 : public TChecksum {
    MORVEL_CRYPT_CLASS(TChecksum_XOR16, TChecksum)

public:
    static const uint8_t* SelfTestData() noexcept;
    void HashData(const void* data, int64_t size) override;
};

// Rotate-and-XOR sum of little-endian 16-bit words within 32 bits. An odd
// input starts with the word of its first two bytes and then advances by one
// byte only, so its second byte also begins the next word.
class TChecksum_XOR32 : public TChecksum {
    MORVEL_CRYPT_CLASS(TChecksum_XOR32, TChecksum)

public:
    static const uint8_t* SelfTestData() noexcept;
    void HashData(const void* data, int64_t size) override;
};

// The description of a CRC.
struct TCrcParameters {
    uint32_t Polynomial;   // without its top bit, normal (not reflected) bit order
    uint32_t InitialValue; // Value after ResetDigest
    uint32_t FinalXor;     // XORed into Value by FinishDigest
    uint8_t Width;         // bits, 8 to 32
    bool Reflected;        // data least significant bit first, result reflected
};

struct TCrcClassInfo : THashClassInfo {
    const TCrcParameters* Parameters = nullptr;

    template <class T>
    static TCrcClassInfo Describe(std::string_view name)
    {
        return {THashClassInfo::Describe<T>(name), &T::CrcParameters()};
    }
};

// A table-driven CRC of any width from 8 to 32 bits, driven by the class's
// parameter record. The base class is the CRC-32 of TChecksum_CRC32.
class TChecksum_CRC : public TChecksum {
public:
    using ClassInfoType = TCrcClassInfo;
    MORVEL_CRYPT_CLASS(TChecksum_CRC, TChecksum)

public:
    static const TCrcParameters& CrcParameters() noexcept;
    static const uint8_t* SelfTestData() noexcept;

    TChecksum_CRC() noexcept : TChecksum_CRC(CrcParameters()) {}

    void ResetDigest() override;
    void HashData(const void* data, int64_t size) override;
    // Value := (Value XOR FinalXor) within the width, then the finish hook.
    // A second finish without a reset applies both again.
    void FinishDigest() override;

protected:
    // The table is built from the record of the class being constructed.
    explicit TChecksum_CRC(const TCrcParameters& parameters) noexcept;

private:
    const TCrcParameters* parameters_;
    uint32_t table_[256];
    uint32_t mask_;
    unsigned shift_; // width - 8
};

#define MORVEL_CRC_CLASS(ClassName)                                                                                    \
    class ClassName : public TChecksum_CRC {                                                                           \
        MORVEL_CRYPT_CLASS(ClassName, TChecksum_CRC)                                                                   \
                                                                                                                       \
    public:                                                                                                            \
        static const TCrcParameters& CrcParameters() noexcept;                                                         \
        static const uint8_t* SelfTestData() noexcept;                                                                 \
        ClassName() noexcept : TChecksum_CRC(CrcParameters()) {}                                                       \
    }

MORVEL_CRC_CLASS(TChecksum_CRC10);
MORVEL_CRC_CLASS(TChecksum_CRC12);
MORVEL_CRC_CLASS(TChecksum_CRC16);
MORVEL_CRC_CLASS(TChecksum_CRC16_CCITT);
MORVEL_CRC_CLASS(TChecksum_CRC16_ZModem);
MORVEL_CRC_CLASS(TChecksum_CRC24);       // the OpenPGP armor checksum
MORVEL_CRC_CLASS(TChecksum_CRC32);       // its own polynomial 0x9DB11213
MORVEL_CRC_CLASS(TChecksum_CRC32_CCITT); // the standard CRC-32
MORVEL_CRC_CLASS(TChecksum_CRC32_ZModem);

#undef MORVEL_CRC_CLASS

// The parameter record of a CRC class; none for any other class.
const TCrcParameters* CrcParametersOf(TCryptClass crcClass) noexcept;

// The Value of a fresh instance of ChecksumClass (Protection chained) after
// Data; 0 when ChecksumClass is not a checksum class.
uint32_t ChecksumOfBuffer(TCryptClass checksumClass, const void* data, int64_t size, TProtection* protection = nullptr);
uint32_t ChecksumOfBuffer(TCryptClass checksumClass, std::string_view text, TProtection* protection = nullptr);

} // namespace morvel
