// String formats: the format list and the conversions (their known answers
// are in the known-answer files).

#include <gtest/gtest.h>

#include <string>

#include "crypto/exceptions.h"
#include "crypto/formats/pgp_armor.h"
#include "crypto/protection.h"
#include "crypto/registry.h"
#include "crypto/string_format.h"
#include "crypto/string_formats.h"

namespace morvel {
namespace {

// Returns the error code of the EStringFormat thrown while decoding, or 0 when the text decodes;
// other exception types are not caught and so fail the test.
uint32_t DecodeError(std::string_view text, int32_t number)
{
    try {
        DecodeFromFormat(text, number);
    } catch (const EStringFormat& e) {
        return e.ErrorCode();
    }
    return 0;
}

// Fills size bytes from a linear congruential step, each byte taken from bit 23 upward of the
// state, so a given size and seed always give the same bytes without a fixed table.
std::string Pattern(size_t size, unsigned seed = 1)
{
    std::string data(size, '\0');
    uint32_t x = seed;
    for (char& c : data) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 23);
    }
    return data;
}

TEST(StringFormatList, RegistryBeginsWithTheFormats)
{
    // Only the first eight entries are checked; ASSERT_GE lets entries registered later, such as
    // the test formats below, follow them.
    const auto lines = ListRegisteredClasses(nullptr, nullptr, lmEntry);
    const std::vector<std::string> expected = {
        "StringFormat=copy Input to Output",
        "HEX=Hexadecimal",
        "HEXL=Hexadecimal lowercase",
        "MIME64=MIME Base 64",
        "PGP=MIME Base 64 PGP Armor",
        "UU=UU Coding",
        "XX=XX Coding",
        "RFC1760=RFC1760",
    };
    ASSERT_GE(lines.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(lines[i].Text, expected[i]);
}

// Number 0 and an unregistered number like 0x1234 both find no class and give nullptr rather than
// the default.
TEST(StringFormatList, FindByNumber)
{
    const struct {
        int32_t Number;
        TCryptClass Class;
    } cases[] = {
        {fmtDefault, TStringFormat_MIME64::StaticClass()}, // -1 is the default, Base64
        {1, TStringFormat::StaticClass()},
        {0x1016, TStringFormat_HEX::StaticClass()},
        {0x1017, TStringFormat_HEXL::StaticClass()},
        {0x1064, TStringFormat_MIME64::StaticClass()},
        {0x1065, TStringFormat_PGP::StaticClass()},
        {0x5555, TStringFormat_UU::StaticClass()},
        {0x5858, TStringFormat_XX::StaticClass()},
        {0, nullptr},
        {0x1234, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindStringFormat(c.Number), c.Class) << c.Number;
}

TEST(StringFormatConversions, SpecialNumbersAndEmptyInput)
{
    // fmtNone gives empty text both ways, fmtCopy passes bytes through unchanged even with an
    // embedded NUL, and a call without a number uses Base64: "ABC" becomes "QUJD".
    EXPECT_EQ(EncodeToFormat("ABC", fmtNone), "");
    EXPECT_EQ(DecodeFromFormat("QUJD", fmtNone), "");
    EXPECT_EQ(EncodeToFormat(std::string("A\0B", 3), fmtCopy), std::string("A\0B", 3));
    EXPECT_EQ(DecodeFromFormat("@@", fmtCopy), "@@");
    EXPECT_EQ(EncodeToFormat("ABC"), "QUJD");
    EXPECT_EQ(DecodeFromFormat("QUJD", fmtDefault), "ABC");
    EXPECT_EQ(EncodeToFormat("", fmtHEX), "");
    EXPECT_EQ(DecodeFromFormat("", fmtHEX), "");
}

TEST(StringFormatConversions, RawMemoryForms)
{
    // A null pointer gives empty text whatever the size; a size of -1 means the data ends at its
    // first NUL.
    EXPECT_EQ(EncodeToFormat(nullptr, 5, fmtHEX), "");
    EXPECT_EQ(DecodeFromFormat(nullptr, -1, fmtHEX), "");
    const char text[] = "ABC\0DEF";
    EXPECT_EQ(EncodeToFormat(text, -1, fmtHEX), "414243"); // zero-terminated
    EXPECT_EQ(EncodeToFormat(text, 7, fmtHEX), "41424300444546");
    EXPECT_EQ(EncodeToFormat(text, 0, fmtHEX), "");
    EXPECT_EQ(DecodeFromFormat("414243", -1, fmtHEX), "ABC");
}

TEST(StringFormatConversions, UnknownNumberIsCode1)
{
    try {
        // 0x1234 is 4660, and the message shows the number in decimal.
        EncodeToFormat("x", 0x1234);
        FAIL() << "no exception";
    } catch (const EStringFormat& e) {
        EXPECT_EQ(e.ErrorCode(), 0x20001u);
        EXPECT_EQ(e.Message(), "String Format \"4660\" not exists.");
    }
    EXPECT_EQ(DecodeError("x", 0x1234), 0x20001u);
}

TEST(StringFormatConversions, InvalidTextNamesTheFormat)
{
    try {
        // The message carries the display name of the format, here "MIME Base 64", after the "@"
        // makes the text invalid.
        DecodeFromFormat("QUJD@", fmtMIME64);
        FAIL() << "no exception";
    } catch (const EStringFormat& e) {
        EXPECT_EQ(e.Message(), "Input is not an valid MIME Base 64 Format.");
    }
}

// Lengths 1 to 140 cover every remainder of the 3-byte and line groupings; each encoded text must
// also pass the format's own decoding check before it is decoded back.
TEST(StringFormatConversions, EveryFormatRoundTripsEveryLength)
{
    for (int32_t number : {fmtHEX, fmtHEXL, fmtMIME64, fmtPGP, fmtUU, fmtXX}) {
        for (size_t size = 1; size <= 140; ++size) {
            const std::string data = Pattern(size, unsigned(size));
            const std::string text = EncodeToFormat(data, number);
            EXPECT_TRUE(FindStringFormat(number)->IsValidInput(text, true)) << number << " size " << size;
            EXPECT_EQ(DecodeFromFormat(text, number), data) << number << " size " << size;
        }
        // One string holding all 256 byte values, so no byte value is lost in any format.
        std::string all(256, '\0');
        for (int i = 0; i < 256; ++i)
            all[size_t(i)] = char(i);
        EXPECT_EQ(DecodeFromFormat(EncodeToFormat(all, number), number), all) << number;
    }
}

TEST(StringFormatHEX, DigitsAndTextLength)
{
    EXPECT_EQ(EncodeToFormat("\x1F\xA0", fmtHEX), "1FA0");
    EXPECT_EQ(EncodeToFormat("\x1F\xA0", fmtHEXL), "1fa0");
    // "X" is tolerated and skipped, as in "0X1F" where the "0" still counts.
    EXPECT_EQ(DecodeFromFormat("X1F", fmtHEX), "\x1F");
    // A "$" alone decodes to empty data with no exception.
    EXPECT_EQ(DecodeFromFormat("$", fmtHEX), "");
}

// A width of zero or less, or at least the text length, leaves the text as it is; otherwise "\r\n"
// goes after every Width characters but not at the end, so "abcdefg" at 3 gives "abc\r\ndef\r\ng".
TEST(StringFormatLineBreaks, EveryWidthCharacters)
{
    const struct {
        const char* Text;
        int64_t Width;
        const char* Expected;
    } cases[] = {
        {"abcdef", 0, "abcdef"},
        {"abcdef", -3, "abcdef"},
        {"abcdef", 6, "abcdef"},
        {"abcdef", 9, "abcdef"},
        {"abcdef", 2, "ab\r\ncd\r\nef"},
        {"abcdefg", 3, "abc\r\ndef\r\ng"},
        {"", 2, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InsertLineBreaks(c.Text, c.Width), c.Expected) << c.Text << " " << c.Width;
}

TEST(StringFormatPGP, LineSplitsAndCheckLine)
{
    // 48 bytes fill exactly one 64-character line, so the "\r\n" and the 5-character "=" check
    // line follow directly; 49 bytes spill 4 characters onto a second line before the check line.
    const std::string t48 = EncodeToFormat(Pattern(48), fmtPGP);
    ASSERT_EQ(t48.size(), 64u + 2 + 5);
    EXPECT_EQ(t48.substr(64, 3), "\r\n=");
    const std::string t49 = EncodeToFormat(Pattern(49), fmtPGP);
    ASSERT_EQ(t49.size(), 64u + 2 + 4 + 2 + 5);
    EXPECT_EQ(t49.substr(64, 2), "\r\n");
    EXPECT_EQ(t49.substr(70, 3), "\r\n=");
    const std::string t96 = EncodeToFormat(Pattern(96), fmtPGP);
    EXPECT_EQ(t96.size(), 64u + 2 + 64 + 2 + 5); // no empty line before the check line
}

TEST(StringFormatPGP, Crc24CheckValue)
{
    EXPECT_EQ(formats::ArmorCrc24("123456789"), 0x21CF02u);
    EXPECT_EQ(formats::ArmorCrc24(""), 0xB704CEu);
}

TEST(StringFormatPGP, CheckLineOnlyWithinTheLastFiveCharacters)
{
    // A check line followed by a line break is not recognised: the body is
    // read up to its first "=" and not checked.
    EXPECT_EQ(DecodeFromFormat("QUJD\r\n=AAAA\r\n", fmtPGP), "ABC");
    // Without the trailing break, "=AAAA" lies within the last five characters and is read as the
    // check line, and the decode fails with code 0x20002.
    EXPECT_EQ(DecodeError("QUJD\r\n=AAAA", fmtPGP), 0x20002u);
}

TEST(StringFormatUU, LineLengths)
{
    // 45 bytes make one line of a length digit plus 60 characters, 61 in all; a 46th byte adds 5
    // characters, and XX makes 90 bytes into two lines of 61.
    EXPECT_EQ(EncodeToFormat(Pattern(45), fmtUU).size(), 61u);
    EXPECT_EQ(EncodeToFormat(Pattern(46), fmtUU).size(), 61u + 5);
    EXPECT_EQ(EncodeToFormat(Pattern(45), fmtUU)[0], 'M'); // digit 45
    EXPECT_EQ(EncodeToFormat(Pattern(90), fmtXX).size(), 122u);
}

TEST(StringFormatUU, ValidInput)
{
    const struct {
        const char* Text;
        bool Valid;
        const char* Why;
    } cases[] = {
        {"#0V%T", true, "one complete line"},
        {"!00", true, "two digits hold one byte"},
        {"!00``", true, "padding digits read as empty lines"},
        {"#0V%T\r\n", true, "line breaks are not counted"},
        {"#0V", false, "the line ends early"},
        {"N0V%T", false, "length digit above 45"},
        {"#0v%T", false, "lower case is not in the table"},
        {"", true, "no line at all"},
    };
    TStringFormatClass uu = TStringFormat_UU::StaticClass();
    for (const auto& c : cases)
        EXPECT_EQ(uu->IsValidInput(c.Text, true), c.Valid) << c.Why;
    // When decoding is false, IsValidInput accepts any text, even text with "@".
    EXPECT_TRUE(uu->IsValidInput("anything@", false));
}

TEST(StringFormatUU, TextToDataStopsAtTheEndOfTheText)
{
    // Reached only by direct calls: the line owes more bytes than follow.
    TStringFormatClass uu = TStringFormat_UU::StaticClass();
    EXPECT_EQ(uu->TextToData("M0V%T"), "Cat");
    EXPECT_EQ(uu->TextToData("#0V"), "C");
    EXPECT_THROW(uu->TextToData("\x7F"), EStringFormat);
}

TEST(StringFormatProcessString, UsesTheFormatOfTheCall)
{
    // A plain TProtection only converts formats: the format number passed to ProcessString decides
    // the conversion, and without one it is Base64.
    TRef<TProtection> copy = NewProtection<TProtection>();
    EXPECT_EQ(copy->ProcessString("ABC", actEncode, fmtHEX), "414243");
    EXPECT_EQ(copy->ProcessString("ABC", actEncode), "QUJD");
    EXPECT_EQ(copy->ProcessString("414243", actDecode, fmtHEX), "ABC");
    EXPECT_EQ(copy->ProcessString("QUJD", actDecode, fmtDefault), "ABC");
    EXPECT_THROW(copy->ProcessString("QUJD@", actDecode), EStringFormat);
}

// Test formats for the list's replacement rules.
class TStringFormat_TestA : public TStringFormat {
    MORVEL_CRYPT_CLASS(TStringFormat_TestA, TStringFormat)

public:
    // IsValidInput returns decoding, so every text counts as valid for decoding, while any encode
    // is refused; C inherits this, which gives the code 0x20003 below.
    static int32_t FormatNumber(TStringFormatClass) { return 0x7001; }
    static std::string DisplayName(TStringFormatClass) { return "Test A"; }
    static bool IsValidInput(TStringFormatClass, std::string_view, bool decoding) { return decoding; }
};

// Answers to 0x7001 and its own 0x7002.
class TStringFormat_TestB : public TStringFormat {
    MORVEL_CRYPT_CLASS(TStringFormat_TestB, TStringFormat)

public:
    static int32_t FormatNumber(TStringFormatClass) { return 0x7002; }
    // B's own number is 0x7002, but it also claims 0x7001, which A does not claim back.
    static bool IsFormatNumber(TStringFormatClass, int32_t n) { return n == 0x7001 || n == 0x7002; }
};

// C keeps A's number 0x7001 and A's validity rule and changes only the display name, so A and C
// each answer to the other's number.
class TStringFormat_TestC : public TStringFormat_TestA {
    MORVEL_CRYPT_CLASS(TStringFormat_TestC, TStringFormat_TestA)

public:
    static std::string DisplayName(TStringFormatClass) { return "Test C"; }
};

class TStringFormat_TestNone : public TStringFormat {
    MORVEL_CRYPT_CLASS(TStringFormat_TestNone, TStringFormat)

public:
    // TestNone has the number -1.
    static int32_t FormatNumber(TStringFormatClass) { return -1; }
};

TEST(StringFormatList, RegistrationReplacesOrAppends)
{
    // TestNone, numbered -1, does not end up registered, as the lookups below show.
    RegisterStringFormats({TStringFormat_TestA::StaticClass(), nullptr, TStringFormat_TestNone::StaticClass()});
    EXPECT_EQ(FindStringFormat(0x7001), TStringFormat_TestA::StaticClass());
    // For a class that is not registered, RegisteredName still gives the class name without its
    // "TStringFormat_" prefix.
    EXPECT_EQ(RegisteredName(TStringFormat_TestNone::StaticClass()), "TestNone"); // not registered: short name
    std::string name, description;
    EXPECT_EQ(GetRegisteredEntry(TStringFormat_TestNone::StaticClass(), name, description), 0u);

    // B answers to A's number, but A not to B's: appended, A keeps 0x7001.
    RegisterStringFormats({TStringFormat_TestB::StaticClass()});
    EXPECT_EQ(FindStringFormat(0x7001), TStringFormat_TestA::StaticClass());
    EXPECT_EQ(FindStringFormat(0x7002), TStringFormat_TestB::StaticClass());

    // C and A answer to each other's number: C takes A's place.
    RegisterStringFormats({TStringFormat_TestC::StaticClass()});
    EXPECT_EQ(FindStringFormat(0x7001), TStringFormat_TestC::StaticClass());
    // After the replacement, C's entry gives its short name and its display name as the
    // description.
    EXPECT_NE(GetRegisteredEntry(TStringFormat_TestC::StaticClass(), name, description), 0u);
    EXPECT_EQ(name, "TestC");
    EXPECT_EQ(description, "Test C");

    // A format that refuses the data: code 3 with its display name.
    try {
        EncodeToFormat("x", 0x7001);
        FAIL() << "no exception";
    } catch (const EStringFormat& e) {
        EXPECT_EQ(e.ErrorCode(), 0x20003u);
        // The message uses the display name of C, which now answers to 0x7001.
        EXPECT_EQ(e.Message(), "Input can not be convert to Test C Format.");
    }
}

} // namespace
} // namespace morvel
