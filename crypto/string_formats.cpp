/*
 * Implements the built-in string formats as class operations that read their character table
 * through self. HEX and MIME64 hand their coding to the shared text codecs. PGP and UU do the
 * same, but turn a codec's missing result into EStringFormat code 2. HEXL and XX define only a
 * name, a number and a table. The operations they inherit receive them as self and so read their
 * own table.
 */
#include "crypto/string_formats.h"

#include "crypto/exceptions.h"
#include "crypto/formats/base64_text.h"
#include "crypto/formats/char_tables.h"
#include "crypto/formats/digit_map.h"
#include "crypto/formats/hex_text.h"
#include "crypto/formats/pgp_armor.h"
#include "crypto/formats/uu_text.h"

namespace morvel {

namespace {

[[noreturn]] void ThrowInvalidText(TStringFormatClass self)
{
    // Code 2 carries the display name of the class called. For an inherited operation that is the
    // descendant's name.
    throw EStringFormat(2, {self->DisplayName()});
}

} // namespace

// HEX

std::string TStringFormat_HEX::TextToData(TStringFormatClass self, std::string_view text)
{
    // No validity check is made here, because DecodeFromFormat calls IsValidInput first. With HEXL
    // as self, the lowercase table is used.
    return formats::DataFromHex(text, self->CharTable());
}

std::string TStringFormat_HEX::DataToText(TStringFormatClass self, std::string_view data)
{
    return formats::HexFromData(data, self->CharTable());
}

std::string TStringFormat_HEX::DisplayName(TStringFormatClass)
{
    return "Hexadecimal";
}

int32_t TStringFormat_HEX::FormatNumber(TStringFormatClass)
{
    return fmtHEX;
}

bool TStringFormat_HEX::IsValidInput(TStringFormatClass self, std::string_view input, bool decoding)
{
    // Only decoding is checked, and only for every character being in the table. Any data can be
    // encoded.
    return !decoding || formats::AllCharsInTable(input, self->CharTable());
}

std::string_view TStringFormat_HEX::CharTable(TStringFormatClass)
{
    return formats::kHexTable;
}

// HEXL

std::string TStringFormat_HEXL::DisplayName(TStringFormatClass)
{
    return "Hexadecimal lowercase";
}

int32_t TStringFormat_HEXL::FormatNumber(TStringFormatClass)
{
    return fmtHEXL;
}

std::string_view TStringFormat_HEXL::CharTable(TStringFormatClass)
{
    // HEX's TextToData, DataToText and IsValidInput pick up this table through self, so HEXL
    // writes and accepts its own digits.
    return formats::kHexLowerTable;
}

// MIME64

std::string TStringFormat_MIME64::TextToData(TStringFormatClass self, std::string_view text)
{
    return formats::DataFromBase64(text, self->CharTable());
}

std::string TStringFormat_MIME64::DataToText(TStringFormatClass self, std::string_view data)
{
    return formats::Base64FromData(data, self->CharTable());
}

std::string TStringFormat_MIME64::DisplayName(TStringFormatClass)
{
    return "MIME Base 64";
}

int32_t TStringFormat_MIME64::FormatNumber(TStringFormatClass)
{
    return fmtMIME64;
}

std::string_view TStringFormat_MIME64::CharTable(TStringFormatClass)
{
    return formats::kBase64Table;
}

// PGP

std::string TStringFormat_PGP::TextToData(TStringFormatClass self, std::string_view text)
{
    // The armor decoder gives no value for text it cannot read, and that becomes code 2 with this
    // class's display name.
    auto data = formats::DataFromArmor(text, self->CharTable());
    if (!data)
        ThrowInvalidText(self);
    return std::move(*data);
}

std::string TStringFormat_PGP::DataToText(TStringFormatClass self, std::string_view data)
{
    return formats::ArmorFromData(data, self->CharTable());
}

std::string TStringFormat_PGP::DisplayName(TStringFormatClass)
{
    return "MIME Base 64 PGP Armor";
}

int32_t TStringFormat_PGP::FormatNumber(TStringFormatClass)
{
    return fmtPGP;
}

// UU

std::string TStringFormat_UU::TextToData(TStringFormatClass self, std::string_view text)
{
    // The UU decoder also signals unreadable text by giving no value.
    auto data = formats::DataFromUU(text, self->CharTable());
    if (!data)
        ThrowInvalidText(self);
    return std::move(*data);
}

std::string TStringFormat_UU::DataToText(TStringFormatClass self, std::string_view data)
{
    return formats::UUFromData(data, self->CharTable());
}

std::string TStringFormat_UU::DisplayName(TStringFormatClass)
{
    return "UU Coding";
}

int32_t TStringFormat_UU::FormatNumber(TStringFormatClass)
{
    return fmtUU;
}

bool TStringFormat_UU::IsValidInput(TStringFormatClass self, std::string_view input, bool decoding)
{
    // Decoding checks the text with the UU validator against self's table, so a class reusing this
    // operation is checked against its own characters.
    return !decoding || formats::IsValidUUText(input, self->CharTable());
}

std::string_view TStringFormat_UU::CharTable(TStringFormatClass)
{
    return formats::kUUTable;
}

// XX

std::string TStringFormat_XX::DisplayName(TStringFormatClass)
{
    return "XX Coding";
}

int32_t TStringFormat_XX::FormatNumber(TStringFormatClass)
{
    return fmtXX;
}

std::string_view TStringFormat_XX::CharTable(TStringFormatClass)
{
    return formats::kXXTable;
}

} // namespace morvel
