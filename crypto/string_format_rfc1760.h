#pragma once
// The word format of one-time passwords: binary data as short English words
// of the RFC 1760 dictionary, 11 bits a word, with checksum bits in the last
// word. Eight bytes give the six words of RFC 1760 and RFC 2289.

#include "crypto/string_format.h"

namespace morvel {

namespace formats {
class WordDictionary;
}

class TStringFormat_RFC1760 : public TStringFormat {
    MORVEL_CRYPT_CLASS(TStringFormat_RFC1760, TStringFormat)

public:
    // Words joined by single blanks; empty data gives "A".
    static std::string DataToText(TStringFormatClass self, std::string_view data);
    // Words in either case between any separators; EStringFormat code 2 for
    // an unknown or too long word, a missing word or a wrong checksum.
    static std::string TextToData(TStringFormatClass self, std::string_view text);
    // "RFC1760", the short class name.
    static std::string DisplayName(TStringFormatClass self);
    static int32_t FormatNumber(TStringFormatClass self);
    static bool IsValidInput(TStringFormatClass self, std::string_view input, bool decoding);
    // The dictionary resource, header included.
    static std::string_view CharTable(TStringFormatClass self);

    // The dictionary, checked with its CRC-32 on first use; EStringFormat
    // code 4 when it is corrupt.
    static const formats::WordDictionary& Dictionary();
};

} // namespace morvel
