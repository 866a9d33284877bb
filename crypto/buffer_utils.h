#pragma once
// Byte-buffer routines shared by the ciphers, hashes and string formats.
// Sizes are signed 64-bit; a size of 0 or less does nothing.

#include <cstdint>

namespace morvel {

// Dest[k] := A[k] XOR B[k] for k below Size; Dest may be A or B.
void XorInto(const void* a, const void* b, int64_t size, void* dest) noexcept;

// 0 when the Size bytes are equal, else the first differing byte of A minus
// that of B.
int32_t CompareBytes(const void* a, const void* b, int64_t size) noexcept;

// Spreads Data over Buffer: a longer Data is added byte-wise modulo 256 onto
// a zeroed buffer (byte k onto position k mod BufferSize); a shorter or equal
// Data is repeated to fill the buffer, the last copy cut.
void FoldIntoBuffer(void* buffer, int64_t bufferSize, const void* data, int64_t dataLength) noexcept;

// Reverses the order of Length bytes in place.
void ReverseBytes(void* buffer, int64_t length) noexcept;

// Dest[k] := Source[k] with its four bytes reversed, for Count 32-bit words;
// Source and Dest may be the same array. Runs the routine the library start
// chose by processor family (crypto/byte_swap.h).
void SwapDwordArray(const void* source, void* dest, int64_t count) noexcept;

} // namespace morvel
