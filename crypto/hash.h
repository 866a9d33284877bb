#pragma once
// THash: the base of every hash and checksum. As a hash it absorbs data and
// yields a digest of a fixed size (ResetDigest, HashData..., FinishDigest,
// then DigestSize bytes at DigestBytes); cipher keys are derived this way.
// As a coding object it hashes data (actCalculate), XORs data with a
// keystream drawn from its own digest (actEncode, actDecode) or replaces
// data by digests (actScramble, actWipe).
//
// Digest hook: at the very end of every ResetDigest and FinishDigest the base
// operations run; with a TMAC as chained protection they key the starting
// state and seal the finished digest, with any other chained protection the
// finished digest is coded in place (actScramble).

#include <cstdint>
#include <string>
#include <string_view>

#include "crypto/protection.h"
#include "crypto/secure_buffer.h"

namespace morvel {

struct THashClassInfo : TProtectionClassInfo {
    int32_t DigestSize = 0;                // bytes
    const uint8_t* SelfTestData = nullptr; // the class's known-answer digest

    template <class T>
    static THashClassInfo Describe(std::string_view name)
    {
        return {TProtectionClassInfo::Describe<T>(name), T::kDigestSize, T::SelfTestData()};
    }
};
using THashClass = const THashClassInfo*;

class THash : public TProtection {
public:
    using ClassInfoType = THashClassInfo;
    MORVEL_CRYPT_CLASS(THash, TProtection)

public:
    // Each class states its digest size here; the class descriptor carries it.
    static constexpr int32_t kDigestSize = 0;
    // The class's known-answer digest, DigestSize bytes (the base: the fixed
    // block DigestBytes also hands out). Each class declares its own.
    static const uint8_t* SelfTestData() noexcept;

    THash() noexcept = default;

    // Starts a new digest. Base: the reset hook only.
    virtual void ResetDigest();
    // Absorbs Size bytes; a Size of 0 or less absorbs nothing. Base: nothing.
    virtual void HashData(const void* data, int64_t size);
    // Completes the digest, which stays readable until the next ResetDigest.
    // Base: the finish hook only.
    virtual void FinishDigest();
    // The digest, DigestSize bytes inside the object.
    virtual uint8_t* DigestBytes();
    int32_t DigestSize() const noexcept;

    // A copy of the current digest.
    SecureBuffer Digest();

    void BeginCoding(TAction action) override;
    void EndCoding(TAction action) override;
    void CodeChunk(void* buffer, int64_t size, TAction action) override;
};

// A hash class that differs from its parent only in its digest size; the
// parent's code reads the size from the class descriptor.
#define MORVEL_HASH_SIZE_VARIANT(ClassName, ParentClass, DigestBytes)                                                  \
    class ClassName : public ParentClass {                                                                             \
        MORVEL_CRYPT_CLASS(ClassName, ParentClass)                                                                     \
                                                                                                                       \
    public:                                                                                                            \
        static constexpr int32_t kDigestSize = DigestBytes;                                                            \
        static const uint8_t* SelfTestData() noexcept;                                                                 \
    }

// The class's digest size; 0 for none or a class that is not a hash.
int32_t DigestSizeOf(TCryptClass hashClass) noexcept;
// The class's known-answer digest (DigestSizeOf bytes); none for none or a
// class that is not a hash.
const uint8_t* SelfTestDataOf(TCryptClass hashClass) noexcept;

// A new instance of a hash class with Protection chained; none when Class is
// none, abstract or not a hash.
TRef<THash> NewHash(TCryptClass hashClass, TProtection* protection = nullptr);

// The digest of Data under a fresh instance of HashClass (with Protection
// chained, so its digest hooks apply). Empty when HashClass is not a hash.
SecureBuffer HashDigest(TCryptClass hashClass, const void* data, int64_t size, TProtection* protection = nullptr);
SecureBuffer HashDigest(TCryptClass hashClass, std::string_view data, TProtection* protection = nullptr);

// HashDigest converted into string format Format (1: the raw digest bytes;
// -1: the default format).
std::string HashToText(TCryptClass hashClass, const void* data, int64_t size, TProtection* protection = nullptr,
                       int32_t format = -1);
std::string HashToText(TCryptClass hashClass, std::string_view text, TProtection* protection = nullptr,
                       int32_t format = -1);

// Turns the hash it is chained to into a password-keyed one: the hash's
// starting state is XORed with the digest of the password, and the finished
// digest is coded by the TMAC's own chained protection, if any.
class TMAC : public TProtection {
public:
    MORVEL_CRYPT_CLASS(TMAC, TProtection)

public:
    TMAC() noexcept = default;
    ~TMAC() override;

    // Keeps a copy of Password and chains Protection.
    void Create(std::string_view password, TProtection* protection) override;

    // Called by Hash's reset hook: XORs the password's digest (under Hash's
    // class, with this TMAC's chained protection) into Hash's starting state.
    // An empty password leaves the hash unkeyed.
    virtual void KeyDigest(THash& hash);
    // Called by Hash's finish hook: the chained protection, if any, codes the
    // finished digest (actScramble).
    virtual void SealDigest(THash& hash);

private:
    SecureBuffer password_;
};

} // namespace morvel

// The library's standard hashes (THash_RipeMD256 is the default key hash).
#include "crypto/hashes/md4_family.h"
