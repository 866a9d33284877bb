#pragma once
// What the hash tests share: digests as lower-case hex (as the data files
// write them), a message pattern, and digests of a message fed in pieces.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "crypto/hash.h"
#include "tests/crypto/vector_file.h"

namespace morvel::hashtest {

using vectorfile::ReadRecords;
using vectorfile::Record;

inline std::string Hex(const void* data, size_t size)
{
    return vectorfile::ToHex(data, size, false);
}

inline std::string Pattern(size_t size)
{
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i)
        s[i] = static_cast<char>(i * 131 + 7);
    return s;
}

// The digest of Message hashed in pieces of the Cuts sizes, repeated.
inline std::string DigestInPieces(TCryptClass cls, const std::string& message, const std::vector<size_t>& cuts)
{
    TRef<THash> hash = NewHash(cls);
    hash->ResetDigest();
    size_t pos = 0;
    for (size_t i = 0; pos < message.size(); ++i) {
        const size_t n = std::min(cuts[i % cuts.size()], message.size() - pos);
        hash->HashData(message.data() + pos, static_cast<int64_t>(n));
        pos += n;
    }
    hash->FinishDigest();
    return Hex(hash->DigestBytes(), hash->DigestSize());
}

// Every class gives a message of every size the same digest however the
// message is cut.
inline void ExpectCutsDoNotMatter(const std::vector<TCryptClass>& classes,
                                  const std::vector<std::vector<size_t>>& cutPatterns, const std::vector<size_t>& sizes)
{
    for (TCryptClass cls : classes) {
        for (size_t size : sizes) {
            const std::string message = Pattern(size);
            const std::string whole = DigestInPieces(cls, message, {message.size() + 1});
            for (const auto& cuts : cutPatterns)
                EXPECT_EQ(DigestInPieces(cls, message, cuts), whole) << cls->Name << " size " << size;
        }
    }
}

} // namespace morvel::hashtest
