/*
 * Builds exception messages. Each exception family pairs an area code with a message table. The
 * shared constructor ORs the area into the code, picks the table entry named by the low 16 bits
 * (counted from 1), and fills it in through FormatText. Codes outside the table, or from another
 * area, get the generic message showing the code and the class name. FormatText is a small
 * printf-like formatter for %d, %u, %x and %s with an optional explicit argument index, left
 * alignment, width and precision.
 */
#include "crypto/exceptions.h"

#include "crypto/ascii_case.h"

#include <array>
#include <algorithm>

namespace morvel {

namespace {

// clang-format off
constexpr std::array<std::string_view, 11> kProtectionMessages = {
    "Circular Protection detected, Protection Object is invalid.",
    "Protection Registration Error.\nProtectionclass %0:s can't be registered,\n%1:s have the same Identity. Please rename the Class %0:s.",
    "Invalid Stream Object in TProtection.LoadFromStream or TProtection.SaveToStream.",
    "Invalid %s Streamformat detected.",
    "Init Vector are to large, can't save Protection Chain.",
    "Protection Chain are to large, only 255 Protections in a Chain supported.",
    "Invalid Checksum detected, can't load %s from Stream.",
    "Invalid Init Vector Data for current Protection Chain detected in SetIV().",
    "Can't load %s, Password are invalid.",
    "Protection Algorithm is not registered. Can't load %s.",
    "%s loading aborted.",
};

constexpr std::array<std::string_view, 4> kStringFormatMessages = {
    "String Format \"%d\" not exists.",
    "Input is not an valid %s Format.",
    "Input can not be convert to %s Format.",
    "Used Dictionary in %s is invalid.",
};

constexpr std::array<std::string_view, 5> kCipherMessages = {
    "Decryptionkey is invalid",
    "Length from Encryptionkey is invalid.\nKeysize for %s must be %d-%d bytes",
    "%s is not initialized call Init() or InitKey() before.",
    "Invalid Ciphermode selected to produce a MAC.\nPlease use Modes cmCBC, cmCTS, cmCFB, cmCBCMAC, cmCFBMAC or cmCTSMAC for CalcMAC.",
    "Invalid Ciphermode selected.",
};

constexpr std::array<std::string_view, 5> kRandomMessages = {
    "Invalid Random Data detected.",
    "Random Data are protected.",
    "The Critical Section of any Random Generator can not be change iff these is locked.",
    "BBS Generator is not seekable.",
    "BBS Error: Index out of Range.",
};

constexpr std::array<std::string_view, 4> kOTPMessages = {
    "Challenge is not an RFC2289 Format.",
    "Invalid Seed Value in OTPCalc.",
    "Invalid Parameters in OTPCalc.",
    "Invalid Passphraselength, must be more than 9 Chars.",
};
// clang-format on

constexpr std::string_view kGenericMessage = "Generic Error in Crypt. ErrorCode: %0.8x. ErrorClass: %s";

// A null argument formats as empty text, which is still padded to the width. Precision zero-fills
// numbers but truncates text.
std::string FormatOne(const TFormatArg* arg, char type, bool leftAlign, int width, int precision)
{
    std::string text;
    if (arg) {
        switch (type) {
        case 'd':
        case 'u':
            // For 'u' the value is cut to 32 bits first, so -1 prints as 4294967295.
            text = arg->IsNumber() ? std::to_string(type == 'u' ? int64_t(uint32_t(arg->Number())) : arg->Number())
                                   : arg->Text();
            if (arg->IsNumber() && precision > 0) {
                // Zeros go after a minus sign: -5 with precision 3 gives "-005".
                const bool negative = !text.empty() && text[0] == '-';
                const std::size_t digits = text.size() - (negative ? 1 : 0);
                if (digits < std::size_t(precision))
                    text.insert(negative ? 1 : 0, std::size_t(precision) - digits, '0');
            }
            break;
        case 'x':
            if (arg->IsNumber()) {
                // Upper-case, as the designed messages show codes.
                auto value = static_cast<uint32_t>(arg->Number());
                do {
                    text.insert(text.begin(), "0123456789ABCDEF"[value & 15]);
                    value >>= 4;
                } while (value);
                if (precision > 0 && text.size() < std::size_t(precision))
                    text.insert(0, std::size_t(precision) - text.size(), '0');
            } else {
                text = arg->Text();
            }
            break;
        default: // 's'
            text = arg->IsNumber() ? std::to_string(arg->Number()) : arg->Text();
            // Text longer than the precision is cut: "abcdef" with .3 gives "abc".
            if (precision >= 0 && std::size_t(precision) < text.size())
                text.resize(std::size_t(precision));
            break;
        }
    }
    // Width counts the whole text, sign and zeros included, and pads with spaces on the side that
    // leftAlign selects.
    if (width > 0 && text.size() < std::size_t(width)) {
        const std::string pad(std::size_t(width) - text.size(), ' ');
        text = leftAlign ? text + pad : pad + text;
    }
    return text;
}

} // namespace

std::string FormatText(std::string_view format, std::span<const TFormatArg> args)
{
    std::string out;
    // After each formatted argument this moves past the index just used, so "%1:s %s" takes
    // argument 1 and then argument 2.
    std::size_t next = 0; // argument index for specifiers without one
    std::size_t i = 0;
    auto readNumber = [&](int& value) {
        bool any = false;
        value = 0;
        while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
            // The clamp keeps a long run of digits from overflowing int.
            value = std::min(value * 10 + (format[i] - '0'), 1 << 20);
            ++i;
            any = true;
        }
        return any;
    };
    while (i < format.size()) {
        const char c = format[i++];
        if (c != '%') {
            out += c;
            continue;
        }
        // "%%" yields a literal percent sign and consumes no argument.
        if (i < format.size() && format[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        const std::size_t start = i;
        int number = 0;
        std::size_t index = next;
        // Digits count as an index only when followed by ':'. Otherwise parsing rewinds and reads
        // them again as flag and width, so "%8x" has width 8 and "%0:s" has index 0.
        if (readNumber(number) && i < format.size() && format[i] == ':') {
            index = std::size_t(number);
            ++i;
        } else {
            i = start;
        }
        bool leftAlign = false;
        if (i < format.size() && format[i] == '-') {
            leftAlign = true;
            ++i;
        }
        int width = 0;
        readNumber(width);
        int precision = -1;
        if (i < format.size() && format[i] == '.') {
            ++i;
            readNumber(precision);
        }
        if (i >= format.size())
            break; // an unfinished specifier at the end formats as nothing
        const char type = AsciiLower(format[i++]);
        // An unknown type letter copies the specifier verbatim, from the '%' through that letter:
        // "%5q" stays "%5q".
        if (type != 'd' && type != 'u' && type != 'x' && type != 's') {
            out.append(format.substr(start - 1, i - start + 1));
            continue;
        }
        // An index beyond the arguments formats as empty text rather than failing.
        out += FormatOne(index < args.size() ? &args[index] : nullptr, type, leftAlign, width, precision);
        next = index + 1;
    }
    return out;
}

// With area 0 and no table, every code gets the generic message.
ECryptException::ECryptException(uint32_t code, std::initializer_list<TFormatArg> args)
    : ECryptException(TErrorClass{"ECryptException", 0, {}}, code, args)
{}

// Example with an area of 0x10000: code 1 becomes 0x10001 and selects entry 1. Code 0x10002 stays
// in the area and selects entry 2. Code 0x20001 becomes 0x30001, which is outside the area, so it
// gets the generic text.
ECryptException::ECryptException(const TErrorClass& errorClass, uint32_t code, std::initializer_list<TFormatArg> args)
    : errorCode_(code | errorClass.Area)
{
    // A code given with its area already set finds its text too; a code of
    // another area does not.
    const bool inArea = (errorCode_ & 0xFFFF0000u) == errorClass.Area;
    // Index 0 and indexes past the table end both fall to the generic message.
    const uint32_t index = errorCode_ & 0xFFFFu;
    if (inArea && index >= 1 && index <= errorClass.Messages.size()) {
        message_ = FormatText(errorClass.Messages[index - 1], std::span<const TFormatArg>(args.begin(), args.size()));
    } else {
        // In the generic format, "%0.8x" has no ':' after its 0, so it parses as width 0 and
        // precision 8 and prints the code as eight hex digits. The following "%s" then takes
        // argument 1, the class name.
        const TFormatArg generic[] = {errorCode_, errorClass.Name};
        message_ = FormatText(kGenericMessage, generic);
    }
}

// Each family passes its own name, area and table to the constructor of ECryptException.
#define MORVEL_DEFINE_CRYPT_EXCEPTION(Name, Parent, Area, Table)                                                       \
    Name::Name(uint32_t code, std::initializer_list<TFormatArg> args)                                                  \
        : Parent(TErrorClass{#Name, Area, Table}, code, args)                                                          \
    {}

MORVEL_DEFINE_CRYPT_EXCEPTION(EProtection, ECryptException, kProtectionArea, kProtectionMessages)
MORVEL_DEFINE_CRYPT_EXCEPTION(EStringFormat, ECryptException, kStringFormatArea, kStringFormatMessages)
MORVEL_DEFINE_CRYPT_EXCEPTION(ECipher, ECryptException, kCipherArea, kCipherMessages)
MORVEL_DEFINE_CRYPT_EXCEPTION(ERandom, ECryptException, kRandomArea, kRandomMessages)
MORVEL_DEFINE_CRYPT_EXCEPTION(EOTP, ECryptException, kOTPArea, kOTPMessages)

} // namespace morvel
