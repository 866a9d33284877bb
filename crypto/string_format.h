#pragma once
// String formats: conversions of binary data to printable text and back.
//
// A format is a class with class operations only; it is never instantiated.
// Its descriptor holds the operations, each called with the class it was
// called on, so that an inherited operation works with the calling class's
// character table and display name (as HEXL reuses HEX's coding with its own
// table). Formats are found by number in the process-wide format list, which
// the library's start-up registration fills (crypto/registry_table.cpp).

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "crypto/crypt_object.h"
#include "crypto/formats/line_breaks.h" // InsertLineBreaks

namespace morvel {

struct TStringFormatClassInfo;
using TStringFormatClass = const TStringFormatClassInfo*;

// Format numbers.
inline constexpr int32_t fmtDefault = -1; // stands for kDefaultStringFormat everywhere
inline constexpr int32_t fmtNone = 0;     // conversions give empty results
inline constexpr int32_t fmtCopy = 1;
inline constexpr int32_t fmtHEX = 0x1016;
inline constexpr int32_t fmtHEXL = 0x1017;
inline constexpr int32_t fmtMIME64 = 0x1064;
inline constexpr int32_t fmtPGP = 0x1065;
inline constexpr int32_t fmtUU = 0x5555;
inline constexpr int32_t fmtXX = 0x5858;
inline constexpr int32_t fmtRFC1760 = 1760;
inline constexpr int32_t kDefaultStringFormat = fmtMIME64;

struct TStringFormatClassInfo : TClassInfo {
    bool (*IsFormatNumberOp)(TStringFormatClass self, int32_t number) = nullptr;
    std::string (*TextToDataOp)(TStringFormatClass self, std::string_view text) = nullptr;
    std::string (*DataToTextOp)(TStringFormatClass self, std::string_view data) = nullptr;
    std::string (*DisplayNameOp)(TStringFormatClass self) = nullptr;
    int32_t (*FormatNumberOp)(TStringFormatClass self) = nullptr;
    bool (*IsValidInputOp)(TStringFormatClass self, std::string_view input, bool decoding) = nullptr;
    std::string_view (*CharTableOp)(TStringFormatClass self) = nullptr;

    bool IsFormatNumber(int32_t number) const { return IsFormatNumberOp(this, number); }
    // Text in this format to binary; EStringFormat code 2 for text it cannot read.
    std::string TextToData(std::string_view text) const { return TextToDataOp(this, text); }
    std::string DataToText(std::string_view data) const { return DataToTextOp(this, data); }
    std::string DisplayName() const { return DisplayNameOp(this); }
    int32_t FormatNumber() const { return FormatNumberOp(this); }
    // Decoding: whether the text is in this format; encoding: whether the data
    // can be written in it.
    bool IsValidInput(std::string_view input, bool decoding) const { return IsValidInputOp(this, input, decoding); }
    // The format's characters: its digits first, then the characters its
    // decoder tolerates.
    std::string_view CharTable() const { return CharTableOp(this); }

    template <class T>
    static TStringFormatClassInfo Describe(std::string_view name)
    {
        return {TClassInfo::Describe<T>(name),
                &T::IsFormatNumber,
                &T::TextToData,
                &T::DataToText,
                &T::DisplayName,
                &T::FormatNumber,
                &T::IsValidInput,
                &T::CharTable};
    }
};

// The base format copies bytes unchanged both ways and accepts every input.
// Descendants hide the class operations they change.
class TStringFormat : public TCryptObject {
public:
    using ClassInfoType = TStringFormatClassInfo;
    MORVEL_CRYPT_CLASS(TStringFormat, TCryptObject)

public:
    TStringFormat() = delete;

    static bool IsFormatNumber(TStringFormatClass self, int32_t number);
    static std::string TextToData(TStringFormatClass self, std::string_view text);
    static std::string DataToText(TStringFormatClass self, std::string_view data);
    static std::string DisplayName(TStringFormatClass self);
    static int32_t FormatNumber(TStringFormatClass self);
    static bool IsValidInput(TStringFormatClass self, std::string_view input, bool decoding);
    static std::string_view CharTable(TStringFormatClass self);
};

// Class as a string format class; none when it is none or no string format.
TStringFormatClass AsStringFormatClass(TCryptClass cls);

// Enters classes into the format list (skipping none and classes whose
// number is -1) and into the registry under their short class names with
// their display names as descriptions. A class that answers to a listed
// class's number, which in turn answers to the new class's number, takes its
// place; any other class is appended, and the earlier class keeps answering
// lookups of a shared number.
void RegisterStringFormats(std::initializer_list<TStringFormatClass> classes);

// The first listed class answering to Number (-1: the default); none when
// none does.
TStringFormatClass FindStringFormat(int32_t number);

// Data as text in format Number (-1: the default). Empty for empty data and
// for Number 0; Number 1 copies. EStringFormat code 1 for an unknown number,
// code 3 for data the format cannot hold.
std::string EncodeToFormat(std::string_view data, int32_t number = fmtDefault);
// Text in format Number (-1: the default) as binary. The same rules; code 2
// for text that is not in the format.
std::string DecodeFromFormat(std::string_view text, int32_t number = fmtDefault);

// The same for raw memory: none gives an empty result, and a negative Length
// means Data is zero-terminated.
std::string EncodeToFormat(const void* data, int64_t length, int32_t number);
std::string DecodeFromFormat(const void* text, int64_t length, int32_t number);

} // namespace morvel
