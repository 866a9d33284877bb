/*
 * Implements the hash base class on TProtection. A hash computes digests and can also act as a
 * keystream that CodeChunk uses to scramble, wipe or XOR-code buffers. When the chained protection
 * is a TMAC, ResetDigest and FinishDigest call its KeyDigest and SealDigest hooks. Otherwise
 * FinishDigest has the chained protection scramble the finished digest. The free functions create
 * a hash from a class and compute one-shot digests or their text form.
 */
#include "crypto/hash.h"

#include <algorithm>
#include <cstring>

#include "crypto/buffer_utils.h"
#include "crypto/random_fill.h"
#include "crypto/string_format.h"

namespace morvel {

namespace {

// What the base class hands out as its digest and its known answer: never
// read, for its digest size is 0.
uint8_t gNoDigest[8] = {};

TMAC* ChainedMac(TProtection* next) noexcept
{
    // The run-time class check means the cast is taken only for TMAC instances; a null or non-MAC
    // chain gives null.
    return next && next->InheritsFrom(TMAC::StaticClass()) ? static_cast<TMAC*>(next) : nullptr;
}

} // namespace

// --- THash ------------------------------------------------------------------

void THash::ResetDigest()
{
    // KeyDigest XORs the digest of the MAC's password into this hash's digest bytes.
    if (TMAC* mac = ChainedMac(ChainedProtection()))
        mac->KeyDigest(*this);
}

void THash::HashData(const void*, int64_t)
{}

void THash::FinishDigest()
{
    TProtection* next = ChainedProtection();
    if (!next)
        return;
    // A MAC seals the digest through its own chain; any other chained protection scrambles the
    // digest bytes in place.
    if (TMAC* mac = ChainedMac(next))
        mac->SealDigest(*this);
    else
        next->ProcessBuffer(DigestBytes(), DigestSize(), actScramble);
}

uint8_t* THash::DigestBytes()
{
    return gNoDigest;
}

const uint8_t* THash::SelfTestData() noexcept
{
    return gNoDigest;
}

int32_t THash::DigestSize() const noexcept
{
    // The size comes from the class record of the object's run-time class.
    return static_cast<THashClass>(ClassType())->DigestSize;
}

SecureBuffer THash::Digest()
{
    // A negative size is clamped to an empty buffer.
    return SecureBuffer(DigestBytes(), static_cast<std::size_t>(std::max(DigestSize(), 0)));
}

void THash::BeginCoding(TAction action)
{
    TProtection::BeginCoding(action);
    ResetDigest();
    // For a wipe, the digest starts from random bytes, so the keystream written over the buffer is
    // not fixed by the class alone.
    if (action == actWipe)
        FillRandom(DigestBytes(), DigestSize());
}

void THash::EndCoding(TAction action)
{
    // Only a calculation finishes and seals the digest; other actions just reset it, re-keying
    // through any MAC.
    if (action == actCalculate)
        FinishDigest();
    else
        ResetDigest(); // no keystream state remains
    TProtection::EndCoding(action);
}

void THash::CodeChunk(void* buffer, int64_t size, TAction action)
{
    // The base processing runs before the keystream when decoding and after it for the other
    // actions, the reverse order.
    if (action == actDecode)
        TProtection::CodeChunk(buffer, size, action);
    if (HasAction(action)) {
        // The chain is set aside so that the digest hooks of the hash's own
        // finishes do nothing here.
        TRef<TProtection> held(ChainedProtection());
        // With the chain cleared, each FinishDigest inside the loops returns at once, so neither a
        // MAC nor another protection touches the keystream.
        SetProtection(nullptr);
        // A null buffer only restores the chain.
        if (!buffer) {
            SetProtection(held.get());
            return;
        }
        try {
            auto* p = static_cast<uint8_t*>(buffer);
            const int64_t digestSize = DigestSize();
            // A hash without a digest has no keystream; the loops below would
            // never advance.
            if (digestSize > 0) {
                if (action == actCalculate) {
                    HashData(p, size);
                } else if (action == actScramble || action == actWipe) {
                    // Each step hashes the current plain block and overwrites it with the digest.
                    // With a 20-byte digest and 50 bytes, the blocks are 20, 20 and 10, and the
                    // last takes the digest's first 10 bytes.
                    for (int64_t left = size; left > 0;) {
                        const int64_t n = std::min(digestSize, left);
                        HashData(p, n);
                        FinishDigest();
                        std::memcpy(p, DigestBytes(), static_cast<std::size_t>(n));
                        p += n;
                        left -= n;
                    }
                } else {
                    // The keystream depends only on the class and the starting
                    // state, so decoding equals encoding.
                    for (int64_t left = size; left > 0;) {
                        const int64_t n = std::min(digestSize, left);
                        // The keystream comes from hashing the digest itself, never the data, so
                        // the same start state produces the same stream and XOR restores the
                        // input.
                        HashData(DigestBytes(), digestSize);
                        FinishDigest();
                        XorInto(p, DigestBytes(), n, p);
                        p += n;
                        left -= n;
                    }
                }
            }
        } catch (...) {
            // The chain is restored before rethrowing, so an exception does not leave the hash
            // unchained.
            SetProtection(held.get());
            throw;
        }
        SetProtection(held.get());
    }
    if (action != actDecode)
        TProtection::CodeChunk(buffer, size, action);
}

// --- Free functions ---------------------------------------------------------

int32_t DigestSizeOf(TCryptClass hashClass) noexcept
{
    return ClassInheritsFrom(hashClass, THash::StaticClass()) ? static_cast<THashClass>(hashClass)->DigestSize : 0;
}

const uint8_t* SelfTestDataOf(TCryptClass hashClass) noexcept
{
    return ClassInheritsFrom(hashClass, THash::StaticClass()) ? static_cast<THashClass>(hashClass)->SelfTestData
                                                              : nullptr;
}

TRef<THash> NewHash(TCryptClass hashClass, TProtection* protection)
{
    if (!ClassInheritsFrom(hashClass, THash::StaticClass()))
        return nullptr;
    TRef<TProtection> object = NewProtection(hashClass, {}, protection);
    return TRef<THash>(static_cast<THash*>(object.get()));
}

SecureBuffer HashDigest(TCryptClass hashClass, const void* data, int64_t size, TProtection* protection)
{
    TRef<THash> hash = NewHash(hashClass, protection);
    if (!hash)
        return {};
    // The reset comes first, so a TMAC passed as protection keys the new digest before any data is
    // hashed.
    hash->ResetDigest();
    hash->HashData(data, size);
    hash->FinishDigest();
    return hash->Digest();
}

SecureBuffer HashDigest(TCryptClass hashClass, std::string_view data, TProtection* protection)
{
    return HashDigest(hashClass, data.data(), static_cast<int64_t>(data.size()), protection);
}

std::string HashToText(TCryptClass hashClass, const void* data, int64_t size, TProtection* protection, int32_t format)
{
    const SecureBuffer digest = HashDigest(hashClass, data, size, protection);
    return EncodeToFormat(digest.view(), format);
}

std::string HashToText(TCryptClass hashClass, std::string_view text, TProtection* protection, int32_t format)
{
    return HashToText(hashClass, text.data(), static_cast<int64_t>(text.size()), protection, format);
}

// --- TMAC -------------------------------------------------------------------

TMAC::~TMAC() = default; // the password copy wipes itself

void TMAC::Create(std::string_view password, TProtection* protection)
{
    // A copy of the password is kept for KeyDigest.
    password_.assign(password.data(), password.size());
    TProtection::Create(password, protection);
}

void TMAC::KeyDigest(THash& hash)
{
    // With no password, the digest stays unkeyed.
    if (password_.empty())
        return;
    // A fresh instance of the same class, its own finish hook coding the
    // password's digest through this TMAC's chained protection.
    const SecureBuffer key =
        HashDigest(hash.ClassType(), password_.data(), static_cast<int64_t>(password_.size()), ChainedProtection());
    // The key comes from the same class, so its size is that class's digest size. If the hash
    // cannot be created, the key is empty and nothing is XORed.
    XorInto(key.data(), hash.DigestBytes(), static_cast<int64_t>(key.size()), hash.DigestBytes());
}

void TMAC::SealDigest(THash& hash)
{
    // The MAC's own chain, not the hash's, scrambles the finished digest, and without a chain the
    // digest is left as is.
    if (TProtection* next = ChainedProtection())
        next->ProcessBuffer(hash.DigestBytes(), hash.DigestSize(), actScramble);
}

} // namespace morvel
