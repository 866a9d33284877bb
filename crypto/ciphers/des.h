#pragma once
// The DES family: single DES, two- and three-key triple DES, and their wide
// forms that run each triple-DES stage over two or three 8-byte parts of a
// 16- or 24-byte block. Keys shorter than the maximum are zero-padded.

#include <initializer_list>

#include "crypto/cipher.h"
#include "crypto/secure_buffer.h"

namespace morvel {

class TCipher_1DES : public TCipher {
    MORVEL_CRYPT_CLASS(TCipher_1DES, TCipher)

public:
    // The encryption schedule, then the decryption schedule.
    static constexpr TCipherSizes ClassSizes() noexcept { return {8, 8, 256}; }
    static const uint8_t* SelfTestData() noexcept;

    TCipher_1DES() : TCipher(ClassSizes()) {}

    void Init(const void* key, int32_t size, const void* iv) override;
    void EncryptBlock(void* block) override;
    void DecryptBlock(void* block) override;

protected:
    bool EncryptChain(uint8_t* data, int64_t count, bool cts) override;
    bool DecryptChain(uint8_t* data, int64_t count, bool cts) override;
    explicit TCipher_1DES(const TCipherSizes& sizes) : TCipher(sizes) {}

    struct KeyStage {
        int Part;     // 8-byte part of the key
        bool Decrypt; // decryption schedule
    };
    // The key zero-padded to KeySize bytes (Size already cut by BeginInit).
    SecureBuffer PaddedKey(const void* key, int32_t size) const;
    // One schedule per stage, in schedule order, from the padded key.
    void BuildSchedules(const SecureBuffer& paddedKey, std::initializer_list<KeyStage> stages);
    // Three DES stages (schedule indexes) over Parts 8-byte parts of Block;
    // between the stages the second word of part 1 trades places with the
    // first word of part 2.
    void RunStages(uint8_t* block, const int (&stages)[3], int parts);
};

// Two-key triple DES: E(K1) D(K2) E(K1), K1 = key bytes 0-7, K2 = 8-15.
class TCipher_2DES : public TCipher_1DES {
    MORVEL_CRYPT_CLASS(TCipher_2DES, TCipher_1DES)

public:
    // Schedules E(K1), D(K2), D(K1), E(K2).
    static constexpr TCipherSizes ClassSizes() noexcept { return {8, 16, 512}; }
    static const uint8_t* SelfTestData() noexcept;

    TCipher_2DES() : TCipher_1DES(ClassSizes()) {}

    void Init(const void* key, int32_t size, const void* iv) override;
    void EncryptBlock(void* block) override;
    void DecryptBlock(void* block) override;

protected:
    bool EncryptChain(uint8_t* data, int64_t count, bool cts) override;
    bool DecryptChain(uint8_t* data, int64_t count, bool cts) override;
    explicit TCipher_2DES(const TCipherSizes& sizes) : TCipher_1DES(sizes) {}
};

// Two-key triple DES over a 16-byte block.
class TCipher_2DDES : public TCipher_2DES {
    MORVEL_CRYPT_CLASS(TCipher_2DDES, TCipher_2DES)

public:
    static constexpr TCipherSizes ClassSizes() noexcept { return {16, 16, 512}; }
    static const uint8_t* SelfTestData() noexcept;

    TCipher_2DDES() : TCipher_2DES(ClassSizes()) {}

    void EncryptBlock(void* block) override;
    void DecryptBlock(void* block) override;
};

// Three-key triple DES: E(K1) D(K2) E(K3).
class TCipher_3DES : public TCipher_1DES {
    MORVEL_CRYPT_CLASS(TCipher_3DES, TCipher_1DES)

public:
    // Schedules E(K1), D(K2), E(K3), D(K3), E(K2), D(K1).
    static constexpr TCipherSizes ClassSizes() noexcept { return {8, 24, 768}; }
    static const uint8_t* SelfTestData() noexcept;

    TCipher_3DES() : TCipher_1DES(ClassSizes()) {}

    void Init(const void* key, int32_t size, const void* iv) override;
    void EncryptBlock(void* block) override;
    void DecryptBlock(void* block) override;

protected:
    bool EncryptChain(uint8_t* data, int64_t count, bool cts) override;
    bool DecryptChain(uint8_t* data, int64_t count, bool cts) override;
    explicit TCipher_3DES(const TCipherSizes& sizes) : TCipher_1DES(sizes) {}
};

// Three-key triple DES over a 16-byte block.
class TCipher_3DDES : public TCipher_3DES {
    MORVEL_CRYPT_CLASS(TCipher_3DDES, TCipher_3DES)

public:
    static constexpr TCipherSizes ClassSizes() noexcept { return {16, 24, 768}; }
    static const uint8_t* SelfTestData() noexcept;

    TCipher_3DDES() : TCipher_3DES(ClassSizes()) {}

    void EncryptBlock(void* block) override;
    void DecryptBlock(void* block) override;
};

// Three-key triple DES over a 24-byte block; the third part is never mixed
// with the other two.
class TCipher_3TDES : public TCipher_3DES {
    MORVEL_CRYPT_CLASS(TCipher_3TDES, TCipher_3DES)

public:
    static constexpr TCipherSizes ClassSizes() noexcept { return {24, 24, 768}; }
    static const uint8_t* SelfTestData() noexcept;

    TCipher_3TDES() : TCipher_3DES(ClassSizes()) {}

    void EncryptBlock(void* block) override;
    void DecryptBlock(void* block) override;
};

} // namespace morvel
