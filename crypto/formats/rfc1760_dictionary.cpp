/*
 * Checks a dictionary resource and indexes it for lookup. Parse checks the 12-byte header against
 * the blob size and the CRC-32 of the word area, keeps a view of the blob, and fills byWord_ with
 * word indices sorted by their padded bytes. Word and Find read words in place through PaddedWord,
 * so the blob must outlive the dictionary.
 */
#include "crypto/formats/rfc1760_dictionary.h"

#include <algorithm>
#include <bit>

#include "crypto/bit_ops.h"
#include "crypto/crc.h"

namespace morvel::formats {

namespace {

constexpr size_t kHeaderBytes = 12;

uint32_t StandardCrc32(std::span<const uint8_t> data)
{
    // Starting from all ones and inverting the result are the conditioning steps of the standard
    // CRC-32 that the header stores.
    return ~Crc32Update(0xFFFFFFFFu, data.data(), int64_t(data.size()));
}

} // namespace

std::optional<WordDictionary> WordDictionary::Parse(std::span<const uint8_t> blob)
{
    if (blob.size() < kHeaderBytes)
        return std::nullopt;
    const uint32_t storedCrc = LoadLE32(blob.data());
    const uint32_t count = LoadLE32(blob.data() + 4);
    const uint32_t wordBytes = LoadLE32(blob.data() + 8);
    // A single word would carry no bits and the encoder would never advance.
    if (count < 2 || wordBytes == 0)
        return std::nullopt;
    // The header's sizes come from the resource: never read past its end.
    const uint64_t area = uint64_t(count) * wordBytes;
    // blob.size() is at least kHeaderBytes here, so the subtraction cannot wrap. The 64-bit
    // product cannot overflow; for example, 2048 words of 4 bytes need 8192 bytes after the
    // header.
    if (area > blob.size() - kHeaderBytes)
        return std::nullopt;
    const auto words = blob.subspan(kHeaderBytes, size_t(area));
    if (StandardCrc32(words) != storedCrc)
        return std::nullopt;

    WordDictionary dict;
    dict.blob_ = blob;
    dict.count_ = count;
    dict.wordBytes_ = wordBytes;
    // This is floor(log2(count)): 2048 has bit_width 12 and gives 11 bits, and 3000 also gives 11.
    dict.bitsPerWord_ = unsigned(std::bit_width(count) - 1);
    dict.byWord_.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        dict.byWord_[i] = i;
    // The stable sort keeps equal padded words in index order, so Find returns the lowest index
    // among duplicates.
    std::stable_sort(dict.byWord_.begin(), dict.byWord_.end(),
                     [&dict](uint32_t a, uint32_t b) { return dict.PaddedWord(a) < dict.PaddedWord(b); });
    return dict;
}

std::string_view WordDictionary::PaddedWord(uint32_t index) const
{
    const auto* p = reinterpret_cast<const char*>(blob_.data() + kHeaderBytes + size_t(index) * wordBytes_);
    return {p, wordBytes_};
}

std::string_view WordDictionary::Word(uint32_t index) const
{
    const auto padded = PaddedWord(index);
    // find gives npos when a word fills all wordBytes_ with no zero byte; min clamps that to the
    // full size.
    return padded.substr(0, std::min(padded.find('\0'), padded.size()));
}

std::optional<uint32_t> WordDictionary::Find(std::string_view padded) const
{
    if (padded.size() != wordBytes_)
        return std::nullopt;
    const auto it = std::lower_bound(byWord_.begin(), byWord_.end(), padded,
                                     [this](uint32_t i, std::string_view w) { return PaddedWord(i) < w; });
    // lower_bound stops at the first word not less than padded, so only an exact match yields an
    // index.
    if (it == byWord_.end() || PaddedWord(*it) != padded)
        return std::nullopt;
    return *it;
}

} // namespace morvel::formats
