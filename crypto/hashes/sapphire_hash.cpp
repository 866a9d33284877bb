// Sapphire II as a hash.

#include "crypto/hashes/sapphire_hash.h"

#include <cstring>

#include "crypto/bit_ops.h"
#include "crypto/secure_buffer.h"

namespace morvel {

THash_Sapphire320::~THash_Sapphire320()
{
    SecureWipe(digest_, sizeof digest_);
    SecureWipe(&state_, sizeof state_);
}

void THash_Sapphire320::ResetDigest()
{
    std::memset(digest_, 0, sizeof digest_);
    byteCount_ = 0;
    // Fixed registers and a deck in descending order (255 down to 0), so every digest starts from
    // the same cipher state.
    state_.Rotor = 1;
    state_.Ratchet = 3;
    state_.Avalanche = 5;
    state_.LastPlain = 7;
    state_.LastCipher = 11;
    for (int i = 0; i < 256; ++i)
        state_.Cards[i] = static_cast<uint8_t>(255 - i);
    THash::ResetDigest();
}

void THash_Sapphire320::HashData(const void* data, int64_t size)
{
    if (size <= 0 || !data)
        return;
    byteCount_ += static_cast<uint64_t>(size);
    const auto* p = static_cast<const uint8_t*>(data);
    for (int64_t i = 0; i < size; ++i)
        sapphire::EncryptByte(state_, p[i]);
}

void THash_Sapphire320::FinishDigest()
{
    const int32_t digestSize = DigestSize();
    // 256 bytes, each the running XOR of the digest size and 255 down to n.
    uint8_t x = static_cast<uint8_t>(digestSize);
    for (int n = 255; n >= 0; --n) {
        x ^= static_cast<uint8_t>(n);
        // Each filler byte goes through HashData, so byteCount_ grows by 256 before the length is
        // taken. For a 20-byte digest the first filler byte is 20 ^ 255 = 235.
        HashData(&x, 1);
    }
    uint8_t tail[40] = {0x80, 2, 0, static_cast<uint8_t>(digestSize), 1, 3, 5, 7, 11};
    // The bit length goes at bytes 9..16; an empty message stores 2048 here.
    StoreLE64(tail + 9, byteCount_ * 8);
    for (int32_t i = 0; i < digestSize; ++i) {
        HashData(&tail[i], 1);
        // Only the first digestSize tail bytes are absorbed, and each cipher output is XORed into
        // the matching digest byte.
        digest_[i] ^= state_.LastCipher;
    }
    THash::FinishDigest();
}

} // namespace morvel
