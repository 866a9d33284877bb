#pragma once
// The MD4 family: hashes over 64-byte blocks that share one block buffer,
// byte count and padding. The digest is the leading DigestSize bytes of State
// as it lies in memory: ten 32-bit words stored little-endian (Tiger: three
// little-endian 64-bit words; SHA and SHA-1 byte-swap their five words when
// they finish, so the digest reads as the standard's big-endian output).
//
// FinishDigest leaves State and the byte count in place: a HashData after it
// continues the same message from the finished state. The keystream and
// scramble actions of THash, and so keys derived from passwords, rely on it.

#include <cstddef>
#include <cstdint>

#include "crypto/hash.h"

namespace morvel {

class THash_MD4 : public THash {
    MORVEL_CRYPT_CLASS(THash_MD4, THash)

public:
    static constexpr int32_t kDigestSize = 16;
    static const uint8_t* SelfTestData() noexcept;

    THash_MD4() noexcept = default;
    ~THash_MD4() override;

    void ResetDigest() override;
    // Whole blocks are compressed straight from Data; only a partial block is
    // copied. Data may lie inside this object (the keystream absorbs the
    // digest itself): bytes are read as the blocks before them are compressed.
    void HashData(const void* data, int64_t size) override;
    void FinishDigest() override;
    uint8_t* DigestBytes() override { return state_; }

    // Compresses one 64-byte block into State.
    virtual void TransformBlock(const uint8_t* block);
    // Compresses Count consecutive blocks; by default one by one.
    virtual void TransformBlocks(const uint8_t* blocks, std::size_t count);

protected:
    // Whether Count blocks from Blocks overlap the state, which a run that
    // keeps the state in registers would then read stale: bytes are read as
    // the blocks before them are compressed.
    bool ReadsState(const uint8_t* blocks, std::size_t count) const noexcept;
    // Writes the ten State words (little-endian) and the rest of the reset.
    void ResetState(const uint32_t (&words)[10]) noexcept;

    uint64_t byteCount_ = 0;
    uint8_t block_[64] = {};
    uint8_t state_[40] = {};
    uint8_t padByte_ = 0x80;
    bool bigEndian_ = false; // big-endian length field and digest words
};

class THash_MD5 : public THash_MD4 {
    MORVEL_CRYPT_CLASS(THash_MD5, THash_MD4)

public:
    static constexpr int32_t kDigestSize = 16;
    static const uint8_t* SelfTestData() noexcept;
    void TransformBlock(const uint8_t* block) override;
    void TransformBlocks(const uint8_t* blocks, std::size_t count) override;
};

class THash_RipeMD128 : public THash_MD4 {
    MORVEL_CRYPT_CLASS(THash_RipeMD128, THash_MD4)

public:
    static constexpr int32_t kDigestSize = 16;
    static const uint8_t* SelfTestData() noexcept;
    void TransformBlock(const uint8_t* block) override;
};

class THash_RipeMD160 : public THash_MD4 {
    MORVEL_CRYPT_CLASS(THash_RipeMD160, THash_MD4)

public:
    static constexpr int32_t kDigestSize = 20;
    static const uint8_t* SelfTestData() noexcept;
    void TransformBlock(const uint8_t* block) override;
};

class THash_RipeMD256 : public THash_MD4 {
    MORVEL_CRYPT_CLASS(THash_RipeMD256, THash_MD4)

public:
    static constexpr int32_t kDigestSize = 32;
    static const uint8_t* SelfTestData() noexcept;
    void ResetDigest() override;
    void TransformBlock(const uint8_t* block) override;
};

class THash_RipeMD320 : public THash_MD4 {
    MORVEL_CRYPT_CLASS(THash_RipeMD320, THash_MD4)

public:
    static constexpr int32_t kDigestSize = 40;
    static const uint8_t* SelfTestData() noexcept;
    void TransformBlock(const uint8_t* block) override;
};

// SHA as first published: the message expansion without the one-bit rotation.
class THash_SHA : public THash_RipeMD160 {
    MORVEL_CRYPT_CLASS(THash_SHA, THash_RipeMD160)

public:
    static constexpr int32_t kDigestSize = 20;
    static const uint8_t* SelfTestData() noexcept;
    THash_SHA() noexcept { bigEndian_ = true; }
    void TransformBlock(const uint8_t* block) override;
    void TransformBlocks(const uint8_t* blocks, std::size_t count) override;

protected:
    uint8_t rotateExpansion_ = 0;
};

class THash_SHA1 : public THash_SHA {
    MORVEL_CRYPT_CLASS(THash_SHA1, THash_SHA)

public:
    static constexpr int32_t kDigestSize = 20;
    static const uint8_t* SelfTestData() noexcept;
    void ResetDigest() override;
};

class THash_Tiger : public THash_MD4 {
    MORVEL_CRYPT_CLASS(THash_Tiger, THash_MD4)

public:
    static constexpr int32_t kDigestSize = 24;
    static const uint8_t* SelfTestData() noexcept;
    THash_Tiger() noexcept { padByte_ = 0x01; }
    void ResetDigest() override;
    void TransformBlock(const uint8_t* block) override;

protected:
    int32_t passes_ = 0;
};

} // namespace morvel
