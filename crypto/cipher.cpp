/*
 * Implements the generic block-cipher object. One aligned allocation holds the key schedule and
 * four blocks: scratch, current vector, saved vector and chaining register. The block hooks and
 * the chain hooks are empty in this base. Keying hashes the password, passes the digest to Init
 * (BeginInit, then EndInit, which sets the vector), and then scrubs the digest. EncryptBuffer and
 * DecryptBuffer run the selected mode over the register. The coding hooks restart or randomize the
 * register around each action. VectorText and SetVectorText express the vector relative to the
 * saved one.
 */
#include "crypto/cipher.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "crypto/buffer_utils.h"
#include "crypto/chain_run.h"
#include "crypto/exceptions.h"
#include "crypto/hash.h"
#include "crypto/registry.h"
#include "crypto/secure_buffer.h"
#include "crypto/system_random.h"

namespace morvel {

namespace {

inline void XorBytes(uint8_t* dest, const uint8_t* a, const uint8_t* b, int64_t size) noexcept
{
    // Eight bytes at a time go through memcpy, so no load depends on alignment, and the rest go
    // byte by byte; size 21, for example, is two words and 5 bytes. dest may equal a for in-place
    // use.
    int64_t k = 0;
    for (; k + 8 <= size; k += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + k, 8);
        std::memcpy(&y, b + k, 8);
        x ^= y;
        std::memcpy(dest + k, &x, 8);
    }
    for (; k < size; ++k)
        dest[k] = a[k] ^ b[k];
}

inline void CopyBytes(uint8_t* dest, const uint8_t* source, int64_t size) noexcept
{
    // memmove allows overlapping ranges, and in-place calls skip the copy.
    if (dest != source && size > 0)
        std::memmove(dest, source, static_cast<std::size_t>(size));
}

// Calls Run.template operator()<Size>() for the block sizes the ciphers here
// use; false for any other size.
template <class Run>
bool WithBlockSize(int64_t size, Run&& run)
{
    // Each listed size gets a chain run specialised at compile time; the caller falls back to its
    // per-block loop for any other size.
    switch (size) {
    case 8:
        run.template operator()<8>();
        return true;
    case 12:
        run.template operator()<12>();
        return true;
    case 16:
        run.template operator()<16>();
        return true;
    case 24:
        run.template operator()<24>();
        return true;
    case 32:
        run.template operator()<32>();
        return true;
    case 256:
        run.template operator()<256>();
        return true;
    default:
        return false;
    }
}

bool IsMacMode(TCipherMode mode) noexcept
{
    // In these modes EncryptBuffer writes no output; only the register changes.
    return mode == cmCTSMAC || mode == cmCBCMAC || mode == cmCFBMAC;
}

TCryptClass DefaultKeyHashClass() noexcept
{
    return THash_RipeMD256::StaticClass();
}

} // namespace

const TCipherClassInfo* CipherClassInfo(TCryptClass cls) noexcept
{
    if (!ClassInheritsFrom(cls, TCipher::StaticClass()))
        return nullptr;
    return static_cast<const TCipherClassInfo*>(cls);
}

TCipherSizes QuerySizes(TCryptClass cls) noexcept
{
    const TCipherClassInfo* info = CipherClassInfo(cls);
    return info ? info->Sizes : TCipherSizes{};
}

TCipher::TCipher(const TCipherSizes& sizes) : sizes_(sizes)
{
    const auto block = static_cast<std::size_t>(std::max(sizes.BlockSize, 0));
    const auto schedule = static_cast<std::size_t>(std::max(sizes.KeyScheduleSize, 0));
    // The schedule span is rounded up to a multiple of kScheduleAlignment; with an alignment of
    // 16, for example, a 100-byte schedule would span 112. The blocks follow in the order scratch,
    // vector, saved vector, register.
    const std::size_t scheduleSpan = (schedule + kScheduleAlignment - 1) / kScheduleAlignment * kScheduleAlignment;
    memorySize_ = scheduleSpan + 4 * block;
    // A class with neither schedule nor block still gets a non-empty allocation.
    if (memorySize_ == 0)
        memorySize_ = kScheduleAlignment;
    memory_ = static_cast<uint8_t*>(::operator new(memorySize_, std::align_val_t(kScheduleAlignment)));
    std::memset(memory_, 0, memorySize_);
    schedule_ = memory_;
    scratch_ = memory_ + scheduleSpan;
    vector_ = scratch_ + block;
    savedVector_ = vector_ + block;
    register_ = savedVector_ + block;
    // The object starts unkeyed: flags cleared, vector, saved vector and register filled with
    // 0xFF, scratch and schedule wiped.
    TCipher::WipeKeyState();
}

TCipher::~TCipher()
{
    // The state is wiped, and then the whole allocation, before it is released with the same
    // alignment it was allocated with.
    TCipher::WipeKeyState();
    SecureWipe(memory_, memorySize_);
    ::operator delete(memory_, std::align_val_t(kScheduleAlignment));
}

void TCipher::Create(std::string_view password, TProtection* protection)
{
    Inherited::Create(password, protection);
    // Resetting to the default key hash here means a password given to Create is hashed with
    // RipeMD-256.
    SetKeyHashClass(nullptr);
    WipeKeyState();
    // An empty password leaves the cipher uninitialized, so coding throws until Init, InitRawKey
    // or InitKey runs.
    if (!password.empty())
        InitKey(password, nullptr);
}

TCryptClass TCipher::KeyHashClass() const noexcept
{
    // No stored class means the default.
    return keyHashClass_ ? keyHashClass_ : DefaultKeyHashClass();
}

void TCipher::SetKeyHashClass(TCryptClass hashClass)
{
    // A class that is no hash cannot key a cipher; it counts as none.
    if (!ClassInheritsFrom(hashClass, THash::StaticClass()))
        hashClass = nullptr;
    // With the same class the existing hash object is kept; otherwise it is dropped, and KeyHash
    // rebuilds it on next use.
    if (hashClass == keyHashClass_)
        return;
    keyHash_.reset();
    keyHashClass_ = hashClass;
}

THash* TCipher::KeyHash()
{
    if (!keyHash_) {
        // Created lazily from the current class. The static cast relies on SetKeyHashClass
        // admitting only THash classes or none.
        TRef<TProtection> object = NewProtection(KeyHashClass());
        keyHash_.reset(static_cast<THash*>(object.get()));
    }
    return keyHash_.get();
}

void TCipher::InitKey(std::string_view key, const void* iv)
{
    THash* hash = KeyHash();
    hash->ResetDigest();
    hash->HashData(key.data(), static_cast<int64_t>(key.size()));
    hash->FinishDigest();
    const int32_t digestSize = hash->DigestSize();
    uint8_t* digest = hash->DigestBytes();
    // The key is the digest cut to KeySize, or the whole digest when that is shorter; a 32-byte
    // digest for a 56-byte key gives 32 bytes. A null iv makes EndInit derive the vector from the
    // key.
    Init(digest, std::min(sizes_.KeySize, digestSize), iv);
    // The plain digest must not stay in the hash object: overwrite it with its
    // own encryption, and wipe it where the mode writes no data.
    EncryptBuffer(digest, digest, digestSize);
    // MAC modes and any mode ordered after cmCFBMAC do not overwrite the data in EncryptBuffer, so
    // the digest is wiped instead.
    if (IsMacMode(mode_) || mode_ > cmCFBMAC)
        SecureWipe(digest, static_cast<std::size_t>(digestSize));
    // Encrypting the digest moved the register; it goes back to the vector before any real data is
    // coded.
    RestartChain();
    SetFlag(kFlagKeyed, true);
}

void TCipher::InitRawKey(std::string_view key)
{
    // A raw key longer than KeySize is cut, with no hashing.
    const auto size = static_cast<int32_t>(std::min<std::size_t>(key.size(), static_cast<std::size_t>(sizes_.KeySize)));
    Init(key.data(), size, nullptr);
}

// The base ignores the key bytes and only runs the two steps that clear the state and set the
// vector.
void TCipher::Init(const void* /*key*/, int32_t size, const void* iv)
{
    BeginInit(size);
    EndInit(iv);
}

void TCipher::BeginInit(int32_t& size)
{
    SetFlag(kFlagInitialized, false);
    WipeKeyState();
    // size is clamped in place so the caller continues with the length actually used; 40 with a
    // KeySize of 32 becomes 32, and a negative size becomes 0.
    size = std::clamp(size, 0, std::max(sizes_.KeySize, 0));
}

void TCipher::EndInit(const void* iv)
{
    const auto block = static_cast<std::size_t>(sizes_.BlockSize);
    // iv must point to a whole block. Without one, the vector is the encryption of the 0xFF block
    // left by WipeKeyState, so it depends only on the key.
    if (iv)
        std::memcpy(vector_, iv, block);
    else
        EncryptBlock(vector_);
    // The saved vector is the reference that VectorText and SetVectorText compare against, and the
    // register starts from the vector too.
    std::memcpy(savedVector_, vector_, block);
    std::memcpy(register_, vector_, block);
    SetFlag(kFlagInitialized, true);
}

void TCipher::WipeKeyState()
{
    SetFlag(kFlagKeyed, false);
    SetFlag(kFlagInitialized, false);
    const auto block = static_cast<std::size_t>(std::max(sizes_.BlockSize, 0));
    std::memset(vector_, 0xFF, block);
    std::memset(savedVector_, 0xFF, block);
    std::memset(register_, 0xFF, block);
    SecureWipe(scratch_, block);
    SecureWipe(schedule_, static_cast<std::size_t>(std::max(sizes_.KeyScheduleSize, 0)));
}

void TCipher::RestartChain()
{
    const auto block = static_cast<std::size_t>(sizes_.BlockSize);
    // When the register has moved, its old content is kept in scratch before the register returns
    // to the vector.
    if (std::memcmp(register_, vector_, block) != 0) {
        std::memcpy(scratch_, register_, block);
        std::memcpy(register_, vector_, block);
    }
}

void TCipher::EncryptBlock(void* /*block*/)
{}

void TCipher::DecryptBlock(void* /*block*/)
{}

bool TCipher::EncryptChain(uint8_t* /*data*/, int64_t /*count*/, bool /*cts*/)
{
    return false;
}

bool TCipher::DecryptChain(uint8_t* /*data*/, int64_t /*count*/, bool /*cts*/)
{
    return false;
}

void TCipher::CheckInitialized() const
{
    // Throws ECipher naming the registered class.
    if (!GetFlag(kFlagInitialized))
        throw ECipher(kErrCipherNotInitialized, {RegisteredName(ClassType())});
}

void TCipher::EncryptBlockCopy(const uint8_t* source)
{
    // When source is scratch itself, no copy is needed.
    if (source != scratch_)
        std::memcpy(scratch_, source, static_cast<std::size_t>(sizes_.BlockSize));
    EncryptBlock(scratch_);
}

// A part shorter than a block: XORed with E(R), and R := R xor E(R). Both
// directions encrypt, so any length round-trips.
void TCipher::CodeTail(const uint8_t* source, uint8_t* dest, int64_t size)
{
    EncryptBlockCopy(register_);
    XorBytes(dest, source, scratch_, size);
    XorBytes(register_, register_, scratch_, sizes_.BlockSize);
}

void TCipher::ShiftRegister(uint8_t last) noexcept
{
    const auto block = static_cast<std::size_t>(sizes_.BlockSize);
    // Shifts the register left by one byte and appends last, which gives the byte-wise feedback of
    // CFB and OFB.
    std::memmove(register_, register_ + 1, block - 1);
    register_[block - 1] = last;
}

void TCipher::EncryptBuffer(const void* source, void* dest, int64_t size)
{
    CheckInitialized();
    const int64_t block = sizes_.BlockSize;
    if (size <= 0 || block <= 0)
        return;
    const auto* in = static_cast<const uint8_t*>(source);
    auto* out = static_cast<uint8_t*>(dest);
    // Size 37 with block 16, for example, gives count 2, whole 32 and tail 5.
    const int64_t count = size / block;
    const int64_t whole = count * block;
    const int64_t tail = size - whole;

    switch (mode_) {
    case cmCTS:
    case cmCBC: {
        const bool cts = mode_ == cmCTS;
        // Whole blocks are chained in place in the output, and the tail is coded afterwards from
        // the input.
        CopyBytes(out, in, whole);
        const auto run = [&]<int Size>() {
            EncryptChainRun<Size>(out, count, cts, register_, [this](uint8_t* b) { EncryptBlock(b); });
        };
        // A derived EncryptChain is tried first, then the fixed-size run for known block sizes,
        // and only then the generic loop.
        if (!EncryptChain(out, count, cts) && !WithBlockSize(block, run)) {
            for (uint8_t* p = out; p < out + whole; p += block) {
                XorBytes(p, p, register_, block);
                EncryptBlock(p);
                // CTS XORs each cipher block into the register; CBC replaces the register with it.
                if (cts)
                    XorBytes(register_, register_, p, block);
                else
                    std::memcpy(register_, p, static_cast<std::size_t>(block));
            }
        }
        if (tail)
            CodeTail(in + whole, out + whole, tail);
        break;
    }
    case cmCFB:
        for (int64_t k = 0; k < size; ++k) {
            EncryptBlockCopy(register_);
            // CFB feeds the ciphertext byte back, while OFB below feeds the keystream byte.
            out[k] = in[k] ^ scratch_[0];
            ShiftRegister(out[k]);
        }
        break;
    case cmOFB:
        for (int64_t k = 0; k < size; ++k) {
            EncryptBlockCopy(register_);
            out[k] = in[k] ^ scratch_[0];
            ShiftRegister(scratch_[0]);
        }
        break;
    case cmECB:
        CopyBytes(out, in, whole);
        for (uint8_t* p = out; p < out + whole; p += block)
            EncryptBlock(p);
        if (tail) {
            // ECB has no register to run on; the tail takes E(R) without
            // moving R, so it decodes back like every other part.
            EncryptBlockCopy(register_);
            XorBytes(out + whole, in + whole, scratch_, tail);
        }
        break;
    case cmCTSMAC:
    case cmCBCMAC:
        // The MAC modes only read the input; the result is the register.
        for (const uint8_t* p = in; p < in + whole; p += block) {
            if (mode_ == cmCTSMAC) {
                // CTSMAC XORs E(P xor R) into R, while CBCMAC sets R to E(R xor P).
                XorBytes(scratch_, p, register_, block);
                EncryptBlock(scratch_);
                XorBytes(register_, register_, scratch_, block);
            } else {
                XorBytes(register_, register_, p, block);
                EncryptBlock(register_);
            }
        }
        if (tail) {
            EncryptBlockCopy(register_);
            XorBytes(register_, register_, scratch_, block);
        }
        break;
    case cmCFBMAC:
        for (int64_t k = 0; k < size; ++k) {
            EncryptBlockCopy(register_);
            // The would-be ciphertext byte is shifted into the register but never written.
            ShiftRegister(in[k] ^ scratch_[0]);
        }
        break;
    default:
        break;
    }
}

void TCipher::DecryptBuffer(const void* source, void* dest, int64_t size)
{
    CheckInitialized();
    const int64_t block = sizes_.BlockSize;
    if (size <= 0 || block <= 0)
        return;
    const auto* in = static_cast<const uint8_t*>(source);
    auto* out = static_cast<uint8_t*>(dest);
    const int64_t count = size / block;
    const int64_t whole = count * block;
    const int64_t tail = size - whole;

    switch (mode_) {
    case cmCTS:
    case cmCBC: {
        const bool cts = mode_ == cmCTS;
        // The whole input, tail included, is copied so that the tail can be decoded in place.
        CopyBytes(out, in, size);
        const auto run = [&]<int Size>() {
            DecryptChainRun<Size>(out, count, cts, register_, [this](uint8_t* b) { DecryptBlock(b); });
        };
        if (!DecryptChain(out, count, cts) && !WithBlockSize(block, run)) {
            for (uint8_t* p = out; p < out + whole; p += block) {
                // The cipher block is kept in scratch because DecryptBlock overwrites it and the
                // register needs it next.
                std::memcpy(scratch_, p, static_cast<std::size_t>(block));
                DecryptBlock(p);
                XorBytes(p, p, register_, block);
                if (cts)
                    XorBytes(register_, register_, scratch_, block);
                else
                    std::memcpy(register_, scratch_, static_cast<std::size_t>(block));
            }
        }
        if (tail)
            CodeTail(out + whole, out + whole, tail);
        break;
    }
    case cmCFB:
        for (int64_t k = 0; k < size; ++k) {
            // c is read first, so in-place decoding still shifts in the ciphertext.
            const uint8_t c = in[k];
            EncryptBlockCopy(register_);
            out[k] = c ^ scratch_[0];
            ShiftRegister(c);
        }
        break;
    case cmECB:
        CopyBytes(out, in, size);
        for (uint8_t* p = out; p < out + whole; p += block)
            DecryptBlock(p);
        if (tail) {
            EncryptBlockCopy(register_);
            XorBytes(out + whole, out + whole, scratch_, tail);
        }
        break;
    case cmOFB: // the keystream never depends on the data
    case cmCTSMAC:
    case cmCBCMAC:
    case cmCFBMAC:
        // These modes decrypt through the encrypt path: OFB's keystream XOR is its own inverse,
        // and the MAC modes recompute the same register.
        EncryptBuffer(source, dest, size);
        break;
    default:
        break;
    }
}

void TCipher::BeginCoding(TAction action)
{
    Inherited::BeginCoding(action);
    CheckInitialized();
    // Calculate passes leave the register as it is.
    if (action == actCalculate)
        return;
    if (action == actWipe)
        FillSystemRandom(register_, sizes_.BlockSize);
    else
        RestartChain();
}

void TCipher::EndCoding(TAction action)
{
    if (action == actWipe)
        FillSystemRandom(register_, sizes_.BlockSize);
    else if (action != actCalculate)
        RestartChain();
    Inherited::EndCoding(action);
}

void TCipher::CodeChunk(void* buffer, int64_t size, TAction action)
{
    // Decoding runs the inherited step first and decrypts afterwards, while encoding encrypts
    // first, so the two orders mirror each other.
    if (action == actDecode) {
        Inherited::CodeChunk(buffer, size, action);
        if (HasAction(actDecode))
            DecryptBuffer(buffer, buffer, size);
        return;
    }
    if (HasAction(action))
        EncryptBuffer(buffer, buffer, size);
    Inherited::CodeChunk(buffer, size, action);
}

void TCipher::RandomizeVector()
{
    FillSystemRandom(vector_, sizes_.BlockSize);
}

std::string TCipher::VectorText() const
{
    const auto block = static_cast<std::size_t>(sizes_.BlockSize);
    // An empty result means the vector still equals the saved one.
    if (std::memcmp(vector_, savedVector_, block) == 0)
        return {};
    return std::string(reinterpret_cast<const char*>(vector_), block);
}

void TCipher::SetVectorText(std::string_view text)
{
    const auto block = static_cast<std::size_t>(sizes_.BlockSize);
    // The vector first returns to the saved one. A text equal to the saved block keeps it that
    // way; any other text goes to FoldIntoBuffer over it.
    std::memcpy(vector_, savedVector_, block);
    if (text.size() == block && std::memcmp(text.data(), savedVector_, block) == 0)
        return;
    FoldIntoBuffer(vector_, sizes_.BlockSize, text.data(), static_cast<int64_t>(text.size()));
}

TRef<TCipher> NewCipher(TCryptClass cls, std::string_view password)
{
    // A class that is not a cipher gives an empty reference.
    if (!ClassInheritsFrom(cls, TCipher::StaticClass()))
        return {};
    TRef<TProtection> object = NewProtection(cls, password);
    return TRef<TCipher>(static_cast<TCipher*>(object.get()));
}

} // namespace morvel
