#pragma once
// The word dictionary of the RFC 1760 format in its resource layout:
//   u32 LE  CRC-32 (standard, reflected) of the word area
//   u32 LE  number of words
//   u32 LE  bytes per word
//   words in dictionary order, upper case, each padded with zero bytes.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace morvel::formats {

class WordDictionary {
public:
    // The dictionary held by blob, which must outlive it; none when the blob is
    // shorter than its header says, the header is unusable (fewer than two
    // words, no bytes per word) or the word area fails its CRC-32.
    static std::optional<WordDictionary> Parse(std::span<const uint8_t> blob);

    uint32_t Count() const { return count_; }
    uint32_t WordBytes() const { return wordBytes_; }
    // Bits one word carries: floor(log2(Count)).
    unsigned BitsPerWord() const { return bitsPerWord_; }
    // The word at index (below Count) without its padding.
    std::string_view Word(uint32_t index) const;
    // Index of the first word whose padded bytes equal padded (WordBytes long).
    std::optional<uint32_t> Find(std::string_view padded) const;
    // The whole resource, header included.
    std::span<const uint8_t> Blob() const { return blob_; }

private:
    std::string_view PaddedWord(uint32_t index) const;

    std::span<const uint8_t> blob_;
    uint32_t count_ = 0;
    uint32_t wordBytes_ = 0;
    unsigned bitsPerWord_ = 0;
    std::vector<uint32_t> byWord_; // indices sorted by padded word, then index
};

// The dictionary resource shipped in the library.
std::span<const uint8_t> Rfc1760DictionaryBlob();

} // namespace morvel::formats
