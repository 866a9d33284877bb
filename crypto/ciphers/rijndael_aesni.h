#pragma once
// Rijndael block and chain runs with the processor's AES instructions. Round
// keys are in the standard byte order: Encrypt takes the encryption keys,
// Decrypt the keys of the equivalent inverse cipher. Call only when the
// processor has the instructions.

#include <cstdint>

namespace morvel::rijndael {

bool HardwareSupported() noexcept;

void HardwareEncrypt(const uint8_t* keys, int rounds, uint8_t* block) noexcept;
void HardwareDecrypt(const uint8_t* keys, int rounds, uint8_t* block) noexcept;

// Count whole blocks in place in cmCTS (Cts) or cmCBC, register Chain.
void HardwareEncryptChain(const uint8_t* keys, int rounds, uint8_t* data, int64_t count, uint8_t* chain,
                          bool cts) noexcept;
void HardwareDecryptChain(const uint8_t* keys, int rounds, uint8_t* data, int64_t count, uint8_t* chain,
                          bool cts) noexcept;

} // namespace morvel::rijndael
