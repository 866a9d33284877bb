#pragma once
// The compression coder: compresses on encoding and decompresses on
// decoding, and can sit in front of a cipher in a chain (compress, then
// encrypt the compressed bytes). Only the stream driver changes; the buffer,
// file and string drivers reach it through ProcessStream.
//
// Compressed form, before the chained protection codes it:
//   offset 0  2     "ZL"
//   offset 2  4     signed little-endian length of the uncompressed data
//   offset 6  rest  zlib stream (header, deflate at level 9, Adler-32)

#include <cstdint>
#include <string_view>

#include "crypto/exceptions.h"
#include "crypto/protection.h"

namespace morvel {

// A failure of zlib, or compressed data that are corrupt or truncated: an
// EProtection of code 1 (0x10001), so handlers of EProtection and of that
// code take it, with a message that names zlib and the reason.
class EZlibError : public EProtection {
public:
    explicit EZlibError(std::string_view reason);
    const char* ClassName() const noexcept override { return "EZlibError"; }
};

class TCompress : public TProtection {
    MORVEL_CRYPT_CLASS(TCompress, TProtection)
};

class TCompress_ZLIB : public TCompress {
    MORVEL_CRYPT_CLASS(TCompress_ZLIB, TCompress)

public:
    using TProtection::Create;
    // Chains Protection.
    virtual void Create(TProtection* protection);

    // actEncode: Size bytes of Source (all of it from 0 when Size < 0) become
    // the compressed form at Dest's position, coded by the chained
    // protection; Dest's bytes after the region stay after it. actDecode: the
    // reverse; data without the "ZL" head are passed through unchanged.
    // Other actions: the plain driver.
    void ProcessStream(TStream* source, TStream* dest, TAction action, int64_t size = -1) override;
};

} // namespace morvel
