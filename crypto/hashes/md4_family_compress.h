#pragma once
// Compression functions of the MD4 family. Each takes the chaining state as
// the ten 32-bit words the hash object keeps in memory, little-endian (Tiger:
// three little-endian 64-bit words), and one 64-byte message block. The state
// is read before and written after the block, so it may be read from and
// written to the object's own bytes whatever the host's byte order.

#include <cstddef>
#include <cstdint>

namespace morvel {

// Count consecutive blocks.
void Md4Compress(uint8_t* state, const uint8_t* blocks, std::size_t count = 1);
void Md5Compress(uint8_t* state, const uint8_t* blocks, std::size_t count = 1);
// The original SHA when rotateExpansion is false, SHA-1 when true; Count
// consecutive blocks.
void ShaCompress(uint8_t* state, const uint8_t* blocks, std::size_t count, bool rotateExpansion);
void RipeMD128Compress(uint8_t* state, const uint8_t* block);
void RipeMD160Compress(uint8_t* state, const uint8_t* block);
void RipeMD256Compress(uint8_t* state, const uint8_t* block);
void RipeMD320Compress(uint8_t* state, const uint8_t* block);
void TigerCompress(uint8_t* state, const uint8_t* block, int passes);

// SHA-1 on the processor's SHA instructions, and the portable form it is
// checked against. Sha1HasShaExtensions tells whether the first can run here.
bool Sha1HasShaExtensions() noexcept;
void Sha1CompressPortable(uint8_t* state, const uint8_t* blocks, std::size_t count = 1);
void Sha1CompressShaExtensions(uint8_t* state, const uint8_t* blocks, std::size_t count = 1);

} // namespace morvel
