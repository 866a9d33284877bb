#pragma once
// The library's base string formats (besides TStringFormat, which copies).

#include "crypto/string_format.h"

namespace morvel {

// Two digits per byte, upper case. Decoding reads digits of either case,
// skips other characters, restarts at the first "$" and drops an odd last digit.
class TStringFormat_HEX : public TStringFormat {
    MORVEL_CRYPT_CLASS(TStringFormat_HEX, TStringFormat)

public:
    static std::string TextToData(TStringFormatClass self, std::string_view text);
    static std::string DataToText(TStringFormatClass self, std::string_view data);
    static std::string DisplayName(TStringFormatClass self);
    static int32_t FormatNumber(TStringFormatClass self);
    // Decoding: every character is in the class's character table.
    static bool IsValidInput(TStringFormatClass self, std::string_view input, bool decoding);
    static std::string_view CharTable(TStringFormatClass self);
};

// As HEX with lower-case digits.
class TStringFormat_HEXL : public TStringFormat_HEX {
    MORVEL_CRYPT_CLASS(TStringFormat_HEXL, TStringFormat_HEX)

public:
    static std::string DisplayName(TStringFormatClass self);
    static int32_t FormatNumber(TStringFormatClass self);
    static std::string_view CharTable(TStringFormatClass self);
};

// Base64 of RFC 2045 without line breaks.
class TStringFormat_MIME64 : public TStringFormat_HEX {
    MORVEL_CRYPT_CLASS(TStringFormat_MIME64, TStringFormat_HEX)

public:
    static std::string TextToData(TStringFormatClass self, std::string_view text);
    static std::string DataToText(TStringFormatClass self, std::string_view data);
    static std::string DisplayName(TStringFormatClass self);
    static int32_t FormatNumber(TStringFormatClass self);
    static std::string_view CharTable(TStringFormatClass self);
};

// Base64 in lines of 64 characters with a CRC-24 check line.
class TStringFormat_PGP : public TStringFormat_MIME64 {
    MORVEL_CRYPT_CLASS(TStringFormat_PGP, TStringFormat_MIME64)

public:
    static std::string TextToData(TStringFormatClass self, std::string_view text);
    static std::string DataToText(TStringFormatClass self, std::string_view data);
    static std::string DisplayName(TStringFormatClass self);
    static int32_t FormatNumber(TStringFormatClass self);
};

// UU coding: lines of at most 45 bytes, one after the other.
class TStringFormat_UU : public TStringFormat {
    MORVEL_CRYPT_CLASS(TStringFormat_UU, TStringFormat)

public:
    static std::string TextToData(TStringFormatClass self, std::string_view text);
    static std::string DataToText(TStringFormatClass self, std::string_view data);
    static std::string DisplayName(TStringFormatClass self);
    static int32_t FormatNumber(TStringFormatClass self);
    static bool IsValidInput(TStringFormatClass self, std::string_view input, bool decoding);
    static std::string_view CharTable(TStringFormatClass self);
};

// As UU over the XX digits.
class TStringFormat_XX : public TStringFormat_UU {
    MORVEL_CRYPT_CLASS(TStringFormat_XX, TStringFormat_UU)

public:
    static std::string DisplayName(TStringFormatClass self);
    static int32_t FormatNumber(TStringFormatClass self);
    static std::string_view CharTable(TStringFormatClass self);
};

} // namespace morvel
