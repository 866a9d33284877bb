// The RFC 1760 word format: dictionary, round trips of every length and the
// decoder's edge cases. The RFC 2289 word vectors are in data/kat/rfc1760.txt.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "crypto/bit_ops.h"
#include "crypto/exceptions.h"
#include "crypto/formats/rfc1760_codec.h"
#include "crypto/formats/rfc1760_dictionary.h"
#include "crypto/string_format_rfc1760.h"

namespace morvel {
namespace {

using formats::WordDictionary;

TStringFormatClass Words()
{
    return TStringFormat_RFC1760::StaticClass();
}

// Decodes through the format class directly and returns the EStringFormat code, or 0 when the text
// decodes.
uint32_t ErrorOf(std::string_view text)
{
    try {
        Words()->TextToData(text);
    } catch (const EStringFormat& e) {
        return e.ErrorCode();
    }
    return 0;
}

// A writable copy of the built-in resource, so each case below can damage its own copy.
std::vector<uint8_t> BuiltinBlob()
{
    const auto blob = formats::Rfc1760DictionaryBlob();
    return {blob.begin(), blob.end()};
}

TEST(RFC1760Dictionary, BuiltinResource)
{
    // 2048 words of 4 bytes carry 11 bits each; the short words come first, up to "YOU" at 570,
    // and the four-letter words follow from "ABED".
    const WordDictionary& dict = TStringFormat_RFC1760::Dictionary();
    EXPECT_EQ(dict.Count(), 2048u);
    EXPECT_EQ(dict.WordBytes(), 4u);
    EXPECT_EQ(dict.BitsPerWord(), 11u);
    EXPECT_EQ(dict.Word(0), "A");
    EXPECT_EQ(dict.Word(4), "AD");
    EXPECT_EQ(dict.Word(570), "YOU");
    EXPECT_EQ(dict.Word(571), "ABED");
    EXPECT_EQ(dict.Word(2047), "YOKE");
    // Find takes a word padded with NULs to 4 bytes and matches case-sensitively, so "ad" is not
    // found.
    EXPECT_EQ(dict.Find(std::string("YOKE", 4)), 2047u);
    EXPECT_EQ(dict.Find(std::string("AD\0\0", 4)), 4u);
    EXPECT_FALSE(dict.Find(std::string("ad\0\0", 4)));
    // The character table is the whole resource: a 12-byte header followed by 2048 words of 4
    // bytes.
    EXPECT_EQ(Words()->CharTable().size(), 12u + 2048 * 4);
}

TEST(RFC1760Dictionary, DamagedResourcesAreRejected)
{
    // The header holds a little-endian CRC-32 at offset 0, the word count at 4 and the bytes per
    // word at 8; the words start at 12.
    const struct {
        const char* Why;
        void (*Damage)(std::vector<uint8_t>&);
    } cases[] = {
        {"a changed word", [](std::vector<uint8_t>& b) { b[12 + 5] ^= 1; }},
        {"a changed CRC", [](std::vector<uint8_t>& b) { b[0] ^= 1; }},
        {"cut short", [](std::vector<uint8_t>& b) { b.resize(b.size() - 1); }},
        {"header only", [](std::vector<uint8_t>& b) { b.resize(12); }},
        {"shorter than its header", [](std::vector<uint8_t>& b) { b.resize(11); }},
        {"more words than it holds", [](std::vector<uint8_t>& b) { b[5] = 0x09; }},
        {"huge word count", [](std::vector<uint8_t>& b) { b[7] = 0xFF; }},
        {"one word carries no bits",
         [](std::vector<uint8_t>& b) {
             // With the word count set to 1, a single word gives zero bits per word.
             b[4] = 1;
             b[5] = 0;
         }},
        {"no bytes per word", [](std::vector<uint8_t>& b) { b[8] = 0; }},
    };
    for (const auto& c : cases) {
        auto blob = BuiltinBlob();
        c.Damage(blob);
        EXPECT_FALSE(WordDictionary::Parse(blob)) << c.Why;
    }
    EXPECT_TRUE(WordDictionary::Parse(BuiltinBlob()));
}

TEST(RFC1760Dictionary, OtherDictionariesFollowTheirHeader)
{
    // Three words of two bytes: one bit a word.
    std::vector<uint8_t> blob = {0, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 'N', 'O', 'Y', 'E', 'Z', 0};
    StoreLE32(blob.data(), 0xDE33BFFAu); // CRC-32 of "NOYEZ\0"
    const auto dict = WordDictionary::Parse(blob);
    ASSERT_TRUE(dict);
    // Three words give one bit a word, the largest power of two not above the count; the NUL
    // padding is dropped, so word 2 reads "Z".
    EXPECT_EQ(dict->BitsPerWord(), 1u);
    EXPECT_EQ(dict->Word(2), "Z");
    const std::string data = "\xA5";
    const std::string text = formats::WordsFromData(data, *dict);
    EXPECT_EQ(formats::DataFromWords(text, *dict), data);
}

TEST(RFC1760Format, PartExamples)
{
    // Empty data encodes to the single word "A", word 0, and "A" decodes back to empty data.
    EXPECT_EQ(Words()->DataToText("abc"), "BUSS FAT MUDD");
    EXPECT_EQ(Words()->TextToData("BUSS FAT MUDD"), "abc");
    EXPECT_EQ(Words()->DataToText("A"), "TO AT");
    EXPECT_EQ(Words()->TextToData("TO AT"), "A");
    EXPECT_EQ(Words()->DataToText(""), "A");
    EXPECT_EQ(Words()->TextToData("A"), "");
    EXPECT_EQ(Words()->DisplayName(), "RFC1760");
    EXPECT_EQ(Words()->FormatNumber(), 1760);
    EXPECT_EQ(FindStringFormat(1760), Words());
}

TEST(RFC1760Format, EightBytesAreSixWords)
{
    // 8 bytes are 64 bits, and with the 2 checksum bits they make 66 bits, exactly six words of 11
    // bits, hence five separators.
    for (unsigned seed = 0; seed < 64; ++seed) {
        std::string data(8, '\0');
        for (size_t i = 0; i < 8; ++i)
            data[i] = char(seed * 37 + i * 101 + (seed >> 2) * i);
        // Every fourth seed ends the data with a zero byte.
        data[7] = seed % 4 == 0 ? '\0' : data[7]; // also with a last zero byte
        const std::string text = Words()->DataToText(data);
        EXPECT_EQ(std::count(text.begin(), text.end(), ' '), 5) << text;
        EXPECT_EQ(Words()->TextToData(text), data) << text;
    }
}

TEST(RFC1760Format, EveryLengthRoundTrips)
{
    // Sizes whose text the plain rule would share with another size: even
    // data ending in a zero byte and seven-byte data.
    for (size_t size = 0; size <= 40; ++size) {
        // The last byte takes 0, 1 and 0xFF, so both cases in the comment above occur at each
        // size.
        for (const char last : {'\0', '\x01', '\xFF'}) {
            std::string data(size, '\0');
            for (size_t i = 0; i < size; ++i)
                data[i] = char(i * 29 + 7);
            if (size > 0)
                data[size - 1] = last;
            const std::string text = Words()->DataToText(data);
            EXPECT_EQ(Words()->TextToData(text), data) << "size " << size << " text " << text;
            EXPECT_TRUE(Words()->IsValidInput(text, true));
        }
    }
    // Two bytes ending in a NUL, and seven and eight zero bytes, are the shortest cases of those
    // shapes.
    EXPECT_EQ(Words()->TextToData(Words()->DataToText(std::string("A\0", 2))), std::string("A\0", 2));
    EXPECT_EQ(Words()->TextToData(Words()->DataToText(std::string(7, '\0'))), std::string(7, '\0'));
    EXPECT_EQ(Words()->TextToData(Words()->DataToText(std::string(8, '\0'))), std::string(8, '\0'));
}

TEST(RFC1760Format, DecoderEdgeCases)
{
    const struct {
        const char* Text;
        bool Valid;
        const char* Why;
    } cases[] = {
        {"ROME MUG FRED SCAN LIVE LACE", true, "an RFC 2289 vector"},
        {"rome,mug;fred scan-live-lace", true, "any separators, any case"},
        {"\"ROME\" (MUG) [FRED] {SCAN} $LIVE* +LACE", true, "quotes and brackets separate"},
        {"  ROME MUG FRED SCAN LIVE LACE", true, "leading separators"},
        {"ROME MUG FRED SCAN LIVE LACE ", false, "a trailing separator"},
        {"", false, "no word"},
        {" ", false, "separators only"},
        {"ROME MUG FRED SCAN LIVE LACES", false, "a word of five letters"},
        {"ROME MUG FRED SCAN LIVE ZZZZ", false, "an unknown word"},
        {"ROME MUG FRED SCAN LIVE LAME", false, "a changed word breaks the checksum"},
        {"ROME_MUG FRED SCAN LIVE LACE", false, "the underscore is no separator"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Words()->IsValidInput(c.Text, true), c.Valid) << c.Why;
        // Each valid text decodes with code 0, and each invalid text fails with 0x20002, whatever
        // the reason.
        EXPECT_EQ(ErrorOf(c.Text), c.Valid ? 0u : 0x20002u) << c.Why;
    }
    // When decoding is false, any text passes the check.
    EXPECT_TRUE(Words()->IsValidInput("not words at all", false));
    EXPECT_EQ(ErrorOf(std::string("ROME\0MUG FRED SCAN LIVE LACE", 28)), 0u); // NUL separates too
}

TEST(RFC1760Format, InvalidTextMessage)
{
    try {
        // The message names the format by its display name "RFC1760".
        DecodeFromFormat("ROME ZZZZ", fmtRFC1760);
        FAIL() << "no exception";
    } catch (const EStringFormat& e) {
        EXPECT_EQ(e.Message(), "Input is not an valid RFC1760 Format.");
    }
}

} // namespace
} // namespace morvel
