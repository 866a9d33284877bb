#pragma once
// TCipher: the base of every block and stream cipher. It turns a password
// into a key through a hash, derives the initial vector and codes buffers in
// one of eight chaining modes. A concrete cipher supplies only its sizes, its
// key schedule (Init) and the transformation of one block in place.
//
// An encrypted file is the bare cmCTS coding of the plain file, fed in
// 8192-byte chunks, from the initial vector E_K(all 0xFF): no header, salt,
// stored vector or check value.

#include <cstdint>
#include <string>
#include <string_view>

#include "crypto/protection.h"

namespace morvel {

class THash;

enum TCipherMode : uint8_t {
    cmCTS = 0,    // C := E(P xor R); R := R xor C
    cmCBC = 1,    // C := E(P xor R); R := C
    cmCFB = 2,    // 8-bit cipher feedback over a block-wide register
    cmOFB = 3,    // 8-bit output feedback over a block-wide register
    cmECB = 4,    // C := E(P)
    cmCTSMAC = 5, // register update of cmCTS only, data untouched
    cmCBCMAC = 6, // register update of cmCBC only, data untouched
    cmCFBMAC = 7, // register update of cmCFB only, data untouched
};

struct TCipherSizes {
    int32_t BlockSize = 0;
    int32_t KeySize = 0;         // maximum key length in bytes
    int32_t KeyScheduleSize = 0; // key schedule or stream state in bytes
};

// Class-level data of every cipher class: its sizes (QuerySizes) and its
// 32 bytes of known-answer data.
struct TCipherClassInfo : TProtectionClassInfo {
    TCipherSizes Sizes;
    const uint8_t* SelfTestData = nullptr;

    template <class T>
    static TCipherClassInfo Describe(std::string_view name)
    {
        return {TProtectionClassInfo::Describe<T>(name), T::ClassSizes(), T::SelfTestData()};
    }
};

// The cipher descriptor of Class; none for none or a class that is not a TCipher.
const TCipherClassInfo* CipherClassInfo(TCryptClass cls) noexcept;
// QuerySizes of a class: 0, 0, 0 for none or a class that is not a TCipher.
TCipherSizes QuerySizes(TCryptClass cls) noexcept;
// The maximum key length of Class in bytes.
inline int32_t MaxKeyBytes(TCryptClass cls) noexcept
{
    return QuerySizes(cls).KeySize;
}

class TCipher : public TProtection {
public:
    using ClassInfoType = TCipherClassInfo;
    MORVEL_CRYPT_CLASS(TCipher, TProtection)

public:
    // Class operations; descendants hide them.
    static constexpr TCipherSizes ClassSizes() noexcept { return {}; }
    static const uint8_t* SelfTestData() noexcept { return nullptr; }

    ~TCipher() override;

    // Chains Protection, resets the key hash class to the default and wipes
    // the key state; a non-empty Password then keys the cipher (InitKey).
    void Create(std::string_view password, TProtection* protection) override;

    TCipherMode Mode() const noexcept { return mode_; }
    // Takes effect at the next EncryptBuffer or DecryptBuffer.
    void SetMode(TCipherMode mode) noexcept { mode_ = mode; }

    int32_t BlockSize() const noexcept { return sizes_.BlockSize; }
    int32_t KeySize() const noexcept { return sizes_.KeySize; }
    int32_t KeyScheduleSize() const noexcept { return sizes_.KeyScheduleSize; }

    // The hash class of InitKey; none means the library's default,
    // THash_RipeMD256.
    TCryptClass KeyHashClass() const noexcept;
    void SetKeyHashClass(TCryptClass hashClass);
    // The hash object of InitKey, made on first use.
    THash* KeyHash();

    // Key from the digest of the password bytes (cut to KeySize); IV none
    // gives the initial vector E(all 0xFF). Sets flags 8 and 9.
    void InitKey(std::string_view key, const void* iv = nullptr);
    // Key from the raw bytes (cut to KeySize), no hashing; flag 9 stays clear.
    void InitRawKey(std::string_view key) override;
    // BeginInit, the cipher's key schedule, EndInit(IV). Base: the two frames only.
    virtual void Init(const void* key, int32_t size, const void* iv);

    // Code Size bytes in the current Mode; Source and Dest may be the same
    // buffer. ECipher code 3 when the cipher has no key.
    void EncryptBuffer(const void* source, void* dest, int64_t size);
    void DecryptBuffer(const void* source, void* dest, int64_t size);

    // One block in place. Base: nothing.
    virtual void EncryptBlock(void* block);
    virtual void DecryptBlock(void* block);

    // R back to the initial vector, the register reached set aside in the
    // scratch block; stream ciphers also return to their keyed state.
    virtual void RestartChain();
    // Clears flags 8 and 9; vector, saved vector and register become all
    // 0xFF, scratch block and key schedule zeros.
    virtual void WipeKeyState();

    void BeginCoding(TAction action) override;
    void EndCoding(TAction action) override;
    void CodeChunk(void* buffer, int64_t size, TAction action) override;
    void RandomizeVector() override;
    void SetVectorText(std::string_view text) override;
    std::string VectorText() const override;

    bool Initialized() const noexcept { return GetFlag(kFlagInitialized); }

    // The five buffers: BlockSize bytes each, and KeyScheduleSize bytes.
    uint8_t* ScratchBlock() noexcept { return scratch_; }
    uint8_t* InitialVector() noexcept { return vector_; }
    uint8_t* SavedVector() noexcept { return savedVector_; }
    uint8_t* ChainRegister() noexcept { return register_; }
    uint8_t* KeySchedule() noexcept { return schedule_; }
    const uint8_t* InitialVector() const noexcept { return vector_; }
    const uint8_t* SavedVector() const noexcept { return savedVector_; }
    const uint8_t* ChainRegister() const noexcept { return register_; }
    const uint8_t* KeySchedule() const noexcept { return schedule_; }

protected:
    explicit TCipher(const TCipherSizes& sizes);

    // First step of every Init: clears flag 8, wipes the key state and
    // clamps Size to 0..KeySize.
    void BeginInit(int32_t& size);
    // Last step of every Init: the vector from IV, or E(all 0xFF) without
    // one; saved vector and register follow; sets flag 8.
    virtual void EndInit(const void* iv);

    // The key schedule typed as the concrete cipher's state.
    template <class T>
    T& ScheduleAs() noexcept
    {
        static_assert(alignof(T) <= kScheduleAlignment);
        return *reinterpret_cast<T*>(schedule_);
    }

    // Whole-block run of cmCTS or cmCBC over Count blocks in place, for ciphers
    // that chain faster than one virtual call per block. Returns false when
    // the cipher has no such path (the default); the register is then
    // untouched.
    virtual bool EncryptChain(uint8_t* data, int64_t count, bool cts);
    virtual bool DecryptChain(uint8_t* data, int64_t count, bool cts);

    static constexpr std::size_t kScheduleAlignment = 64;

private:
    void CheckInitialized() const;
    void EncryptBlockCopy(const uint8_t* source); // ScratchBlock := E(source)
    void CodeTail(const uint8_t* source, uint8_t* dest, int64_t size);
    void ShiftRegister(uint8_t last) noexcept;

    TCipherMode mode_ = cmCTS;
    TRef<THash> keyHash_;
    TCryptClass keyHashClass_ = nullptr;
    TCipherSizes sizes_;
    uint8_t* memory_ = nullptr; // one block holding the five buffers
    std::size_t memorySize_ = 0;
    uint8_t* schedule_ = nullptr;
    uint8_t* scratch_ = nullptr;
    uint8_t* vector_ = nullptr;
    uint8_t* savedVector_ = nullptr;
    uint8_t* register_ = nullptr;
};

// A new cipher of Class keyed with Password (none when Class is not a
// concrete TCipher).
TRef<TCipher> NewCipher(TCryptClass cls, std::string_view password = {});

} // namespace morvel
