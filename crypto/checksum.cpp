/*
 * Implements the state every checksum shares: a 4-byte digest that Value and SetValue read and
 * write little-endian. ResetDigest sets it to zero before the THash reset hook, and the destructor
 * wipes it. ChecksumOfBuffer runs a fresh instance through reset, data and finish, then returns
 * its Value.
 */
#include "crypto/checksum.h"

#include "crypto/bit_ops.h"
#include "crypto/secure_buffer.h"

namespace morvel {

TChecksum::~TChecksum()
{
    // The digest bytes are wiped so that no sum outlives the object.
    SecureWipe(value_, sizeof value_);
}

void TChecksum::ResetDigest()
{
    SetValue(0);
    THash::ResetDigest();
}

uint32_t TChecksum::Value() const noexcept
{
    return LoadLE32(value_);
}

void TChecksum::SetValue(uint32_t value) noexcept
{
    StoreLE32(value_, value);
}

uint32_t ChecksumOfBuffer(TCryptClass checksumClass, const void* data, int64_t size, TProtection* protection)
{
    if (!ClassInheritsFrom(checksumClass, TChecksum::StaticClass()))
        return 0;
    TRef<THash> hash = NewHash(checksumClass, protection);
    if (!hash)
        return 0;
    hash->ResetDigest();
    hash->HashData(data, size);
    hash->FinishDigest();
    return static_cast<TChecksum*>(hash.get())->Value();
}

uint32_t ChecksumOfBuffer(TCryptClass checksumClass, std::string_view text, TProtection* protection)
{
    return ChecksumOfBuffer(checksumClass, text.data(), static_cast<int64_t>(text.size()), protection);
}

} // namespace morvel
