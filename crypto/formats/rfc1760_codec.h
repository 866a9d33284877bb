#pragma once
// Binary data as words of a dictionary (RFC 1760): each word carries
// BitsPerWord bits, the last word also a checksum. Eight bytes give the six
// words of RFC 1760 and RFC 2289; other lengths follow the same rule.

#include <optional>
#include <string>
#include <string_view>

#include "crypto/formats/rfc1760_dictionary.h"

namespace morvel::formats {

// Words separated by single blanks.
std::string WordsFromData(std::string_view data, const WordDictionary& dict);

// The data of a word text; none when a word is unknown or too long, the text
// is empty or ends in a separator, or the checksum does not match.
std::optional<std::string> DataFromWords(std::string_view text, const WordDictionary& dict);

// Characters that separate words (and the parts of a one-time-password challenge).
bool IsWordSeparator(char c);

} // namespace morvel::formats
