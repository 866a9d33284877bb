// Pages that name their encoding read as browsers read them: the web's
// label table says what a name means and its decoders what a byte makes,
// U+FFFD for what maps to nothing. Each page is a few bytes written out,
// the text a browser shows beside them; the multi-byte ones are checked a
// second way against the system converter of the same repertoire.
#include "htmlview/parse/encoding_labels.h"
#include "htmlview/parse/page_charset.h"
#include "htmlview/parse/page_decoder.h"
#include "htmlview/parse/single_byte_tables.h"
#include "parser_fixture.h"

#include <QFile>
#include <QProcess>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace morvel::htmlview::testing {
namespace {

// One page to test: the encoding its META names, the bytes written as its title, and the text a
// browser shows for them. When converter is set, the second test encodes shows with that system
// converter and expects exactly bytes back.
struct TLabelledPage {
    const char* why;
    const char* declared;            // the charset the META names
    std::string bytes;               // the page's title, as written
    const char* shows;               // what a browser shows of it
    const char* converter = nullptr; // a system converter that encodes shows as bytes
};

// clang-format off
const TLabelledPage LabelledPages[] = {
    {"gb2312 pages hold GBK characters", "gb2312", "\x86\xB4\xE9\x46\x82\x83\xDF\x40", "喆镕們這", "gb18030"},
    {"gb2312 by another of its names", "csgb2312", "\x86\xB4\xE9\x46", "喆镕", "gb18030"},
    {"euc-kr pages hold Windows-949 syllables", "euc-kr", "\x8C\x63\xC1\x64\x92\xDE\x94\xEE", "똠햏믜뷁", "windows-949"},
    {"euc-kr by another of its names", "cseuckr", "\x8C\x63\xB0\xA1", "똠가", "windows-949"},
    {"big5 pages hold the Hong Kong additions", "big5", "\x9D\xEF\x9D\xF7\x9D\xF6", "嘅咗喺", "big5-hkscs"},
    {"big5, a letter with a combining mark", "big5", "\x88\x62\x88\xA5", "\u00CA\u0304\u00EA\u030C"},
    {"iso-8859-9 is Windows-1254: quotes, dash, euro, Turkish letters", "iso-8859-9",
     "\x93q\x94\x96\x80\x85\xD0\xDD\xFE", "“q”–€…Ğİş"},
    {"latin5 is Windows-1254", "latin5", "\x91\x92\x9C", "‘’œ"},
    {"koi8-u holds the Belarusian short u", "koi8-u", "\xAE\xBE\xA4", "ўЎє"},
    {"koi is KOI8-R", "koi", "\xF0\xD2\xC9\xD7\xC5\xD4", "Привет"},
    {"tis-620 is Windows-874", "tis-620", "\x80\xA1\x85\xDB", "€ก…\uFFFD"},
    {"iso-8859-11 is Windows-874", "iso-8859-11", "\x91\x92\x80", "‘’€"},
    {"GBK 0xFF maps to nothing, 0x80 is the euro sign", "gbk", "a\xFF\x80" "b", "a\uFFFD€b"},
    {"Big5 0x80 and 0xFF map to nothing", "big5", "a\x80" "b\xFF" "c", "a\uFFFDb\uFFFDc"},
    {"Windows-1253 0xAA maps to nothing", "windows-1253", "\xAA\xE1", "\uFFFDα"},
    {"an invalid Shift_JIS pair keeps its ASCII byte", "shift_jis", "X\x85" "AY", "X\uFFFDAY"},
    {"an unmapped Big5 pair keeps its ASCII byte", "big5", "X\x81" "@Y", "X\uFFFD@Y"},
    {"EBCDIC is no encoding of the web: the page keeps its own", "ibm037", "hello", "hello"},
    {"nor is cp037", "cp037", "hello", "hello"},
    {"nor ebcdic-cp-us", "ebcdic-cp-us", "hello", "hello"},
    {"nor ibm1047", "ibm1047", "hello", "hello"},
};
// clang-format on

std::string Page(const TLabelledPage& c)
{
    // The fixture bytes are the only content of the title element, so the parsed Title holds just
    // their decoded text.
    return "<meta charset=\"" + std::string(c.declared) + "\"><title>" + c.bytes + "</title><p>x";
}

// Each page goes through the whole parser: the label is read from the META, mapped through the
// label table, and the title bytes are decoded with that encoding.
TEST(PageLabels, EachPageShowsWhatABrowserShows)
{
    for (const TLabelledPage& c : LabelledPages) {
        TParsedPage page;
        page.Parse(Page(c));
        // Title and shows are both compared as UTF-8. For the EBCDIC rows the expected text equals
        // the raw bytes, because the page keeps its own bytes.
        EXPECT_EQ(page.Parser.Title, c.shows) << c.why;
    }
}

// This test checks the fixtures themselves rather than the viewer, so a wrong byte string in the
// table cannot pass the first test by matching a wrong decoder.
TEST(PageLabels, TheFixturesAreWhatTheSystemConverterMakesOfTheText)
{
    for (const TLabelledPage& c : LabelledPages) {
        // Rows whose expected text includes U+FFFD, or whose encoding has no matching system
        // converter, leave converter null and are skipped.
        if (c.converter == nullptr)
            continue;
        QStringEncoder encoder(c.converter);
        // ASSERT ends the whole test on the first converter name Qt does not know, instead of
        // reporting each row that uses it.
        ASSERT_TRUE(encoder.isValid()) << c.converter;
        const QByteArray bytes = encoder.encode(QString::fromUtf8(c.shows));
        // hasError catches a character the converter cannot encode. Such a character would
        // otherwise become a substitute byte and could still happen to match.
        EXPECT_FALSE(encoder.hasError()) << c.why;
        EXPECT_EQ(bytes.toStdString(), c.bytes) << c.why;
    }
}

// Decoding in two batches, split at every possible byte, must give the same text as decoding in
// one batch. This includes splits inside a multi-byte character or a broken sequence.
TEST(PageLabels, EveryBatchBoundaryGivesTheSameText)
{
    // Pairs of label and bytes. The fixture bytes are wrapped in <p> so every row has ASCII on
    // both sides of its non-ASCII bytes.
    std::vector<std::pair<std::string, std::string>> texts;
    for (const TLabelledPage& c : LabelledPages)
        texts.emplace_back(c.declared, "<p>" + c.bytes + "</p>");
    // Four-byte characters, and a broken one whose bytes are read again.
    texts.emplace_back("gb18030", "\x81\x30\x81\x30\x95\x32\x82\x36X\x81\x30\x81"
                                  "AY\x81\x30\x81\x30\x81\x30");
    for (const auto& [label, bytes] : texts) {
        const std::optional<std::string_view> encoding = EncodingOfLabel(label);
        // Labels the table refuses, such as the EBCDIC rows, have no decoder and are skipped.
        if (!encoding)
            continue;
        TPageDecoder whole{std::string(*encoding)};
        whole.Decode(bytes);
        whole.Finish();
        // cut runs from 1 to size - 1, so neither batch is ever empty. A 5-byte string, for
        // example, is split 1+4, 2+3, 3+2 and 4+1.
        for (size_t cut = 1; cut < bytes.size(); ++cut) {
            TPageDecoder batches{std::string(*encoding)};
            batches.Decode(std::string_view(bytes).substr(0, cut));
            batches.Decode(std::string_view(bytes).substr(cut));
            batches.Finish();
            EXPECT_EQ(batches.Text(), whole.Text()) << label << ", cut at " << cut;
        }
    }
    // The last entry is the gb18030 string with no <p> wrapper, so its decoded text is compared
    // here in full.
    TPageDecoder gb18030("gb18030");
    gb18030.Decode(texts.back().second);
    gb18030.Finish();
    EXPECT_EQ(gb18030.Text(), "\u0080𠀀X\uFFFD0丄Y\u0080\uFFFD");
}

// The label table alone, with no page around it: each label maps to the encoding name a browser
// uses, or to nothing.
TEST(PageLabels, NamesMeanWhatTheLabelTableSays)
{
    struct Case {
        const char* label;
        const char* encoding; // null: no encoding of the web
    };
    const Case cases[] = {
        {"gb2312", "gbk"},
        {"GB_2312-80", "gbk"},
        {"chinese", "gbk"},
        {"csGB2312", "gbk"},
        {"gb18030", "gb18030"},
        {"big5-hkscs", "big5"},
        {"cn-big5", "big5"},
        {"ksc5601", "euc-kr"},
        {"windows-949", "euc-kr"},
        {"korean", "euc-kr"},
        {"latin5", "windows-1254"},
        {"ISO_8859-9:1989", "windows-1254"},
        {"l1", "windows-1252"},
        {"us-ascii", "windows-1252"},
        {"ansi_x3.4-1968", "windows-1252"},
        {"tis-620", "windows-874"},
        {"iso-8859-11", "windows-874"},
        {"koi", "koi8-r"},
        {"koi8", "koi8-r"},
        {"koi8-ru", "koi8-u"},
        {"x-mac-ukrainian", "x-mac-cyrillic"},
        {" Shift_JIS ", "shift_jis"},
        {"ms932", "shift_jis"},
        {"iso-2022-kr", "replacement"},
        {"hz-gb-2312", "replacement"},
        {"csiso2022kr", "replacement"},
        {"iso-2022-cn", "replacement"},
        {"iso-2022-cn-ext", "replacement"},
        {"ucs-2", "utf-16le"},
        {"unicodefffe", "utf-16be"},
        {"ibm037", nullptr},
        {"cp037", nullptr},
        {"ebcdic-cp-us", nullptr},
        {"ibm1047", nullptr},
        {"utf-32", nullptr},
        {"utf-7", nullptr},
        {"x-none", nullptr},
        {"", nullptr},
    };
    // value_or("none") makes a missing result show up as a failed comparison naming "none",
    // instead of throwing from value().
    for (const Case& c : cases) {
        const std::optional<std::string_view> encoding = EncodingOfLabel(c.label);
        // Every null row, including the empty label, must leave the optional empty. The "
        // Shift_JIS " row requires the lookup to ignore surrounding spaces and letter case.
        if (c.encoding == nullptr)
            EXPECT_FALSE(encoding) << c.label;
        else
            EXPECT_EQ(encoding.value_or("none"), c.encoding) << c.label;
    }
}

// A META naming an encoding outside the web's table counts as no declaration at all. The page
// stays as raw bytes, so the non-ASCII byte after "caf" is left untouched.
TEST(PageLabels, AnEncodingNoBrowserReadsLeavesThePageItsOwn)
{
    for (const char* name : {"ibm037", "cp037", "ebcdic-cp-us", "ibm1047", "utf-32"}) {
        EXPECT_FALSE(EncodingOfCharset(name)) << name;
        const TPageEncoding encoding = PageEncoding("<meta charset=" + std::string(name) + "><p>caf\xE9");
        EXPECT_EQ(encoding.Text, TPageText::Bytes) << name;
        EXPECT_FALSE(encoding.Declared) << name;
    }
}

TEST(PageLabels, AReplacementLabelReadsTheWholePageAsOneReplacementCharacter)
{
    // The page's bytes look like text in that encoding, but the replacement encoding ignores their
    // content.
    const TPageEncoding encoding = PageEncoding("<meta charset=iso-2022-kr><p>\x1B$)C\x0E!!");
    EXPECT_EQ(encoding.Text, TPageText::Decoded);
    EXPECT_EQ(encoding.Name, "replacement");
    TPageDecoder decoder(encoding.Name);
    // Fed in two batches, even the ASCII META markup is swallowed: the whole input yields exactly
    // one U+FFFD.
    decoder.Decode("<meta charset=iso-2022-kr>");
    decoder.Decode("<p>\x1B$)C\x0E!!");
    decoder.Finish();
    EXPECT_EQ(decoder.Text(), "\uFFFD");
    TParsedPage page;
    page.Parse("<meta charset=hz-gb-2312><title>x</title><p>~{<:Ky2;S{#,NpJ)l6HK!#~}");
    // Because the entire page, <title> included, becomes a single replacement character, the
    // parser never sees a title element.
    EXPECT_EQ(page.Parser.Title, "");
}

// A META inside a <? ... ?> processing instruction is not a declaration, either to the prescan or
// to the parser.
TEST(PageLabels, AProcessingInstructionHidesTheMetaInIt)
{
    const std::string page = "<? <meta charset=\"koi8-r\"> ?><title>\xF0\xD2</title>";
    EXPECT_EQ(DeclaredCharset(page), "");
    EXPECT_FALSE(PageEncoding(page).Declared);
    TParsedPage parsed;
    // The XML declaration and the processing instruction come first. The real utf-8 META after
    // them is still found, and the ASCII title survives.
    parsed.Parse("<?xml version=\"1.0\"?><? <meta charset=\"koi8-r\"> ?><meta charset=utf-8><title>a</title>");
    EXPECT_EQ(parsed.Parser.Title, "a");
    // Nor does the tokenizer meet it later in the page.
    const std::string head = "<title>" + std::string(1100, 'x') + "</title>";
    TParsedPage late;
    TParsedPage without;
    // Parse results must be identical to those of a page with an unrelated processing instruction
    // in the same place. This shows the tokenizer did not act on the hidden META either.
    EXPECT_EQ(late.Parse(head + "<? <meta charset=\"koi8-r\"> ?><p>\xF0\xD2"),
              without.Parse(head + "<? x> ?><p>\xF0\xD2"));
}

// After Finish the decoder is closed: later Decode and Finish calls must leave Text unchanged.
// This holds for every converter listed, including ones the label table refuses.
TEST(PageLabels, AFinishedDecoderAddsNothingWhateverTheConverter)
{
    // Names the label table refuses still reach the converters through a
    // byte-order mark's path: a converter in which a line end is no line
    // end must not grow the text either.
    for (const char* name : {"ibm037", "ibm1047", "euc-jp", "iso-2022-jp", "UTF-16LE", "shift_jis", "gbk"}) {
        TPageDecoder decoder(name);
        // The trailing byte 0x81 leaves an unfinished sequence in several of these encodings, so
        // the first Finish has something pending to flush.
        decoder.Decode("hello\x81");
        decoder.Finish();
        const std::string text = decoder.Text();
        // A second Finish must not flush or append anything again.
        decoder.Finish();
        decoder.Decode("more");
        decoder.Finish();
        EXPECT_EQ(decoder.Text(), text) << name;
    }
}

// The tables were written from a second source; the system converters read
// each byte the same way but where browsers read it otherwise.
TEST(PageLabels, SingleByteTablesAgreeWithTheSystemConvertersButWhereBrowsersDiffer)
{
    // A byte of an encoding where the browser table deliberately differs from Qt's converter.
    // Every other byte in the tested encodings must agree.
    struct TDifference {
        const char* encoding;
        unsigned byte;
    };
    const TDifference differences[] = {
        {"koi8-u", 0xAE},      {"koi8-u", 0xBE},      {"windows-1253", 0xAA}, {"windows-1255", 0xCA},
        {"windows-874", 0xDB}, {"windows-874", 0xDC}, {"windows-874", 0xDD},  {"windows-874", 0xDE},
        {"windows-874", 0xFC}, {"windows-874", 0xFD}, {"windows-874", 0xFE},  {"windows-874", 0xFF},
    };
    for (const char* name :
         {"ibm866",       "iso-8859-2",    "iso-8859-3",   "iso-8859-4",   "iso-8859-5",   "iso-8859-6",
          "iso-8859-7",   "iso-8859-8",    "iso-8859-10",  "iso-8859-13",  "iso-8859-14",  "iso-8859-15",
          "koi8-r",       "koi8-u",        "macintosh",    "windows-874",  "windows-1250", "windows-1251",
          "windows-1252", "windows-1253",  "windows-1254", "windows-1255", "windows-1256", "windows-1257",
          "windows-1258", "x-mac-cyrillic"}) {
        // The table holds 128 UTF-16 units, one for each byte from 0x80 to 0xFF, indexed by byte -
        // 0x80.
        const char16_t* table = SingleByteTable(name);
        ASSERT_NE(table, nullptr) << name;
        for (unsigned byte = 0x80; byte < 0x100; ++byte) {
            // A fresh Stateless converter is made for each byte so no state can carry over from
            // one byte to the next.
            QStringDecoder converter(name, QStringDecoder::Flag::Stateless);
            ASSERT_TRUE(converter.isValid()) << name;
            const char c = char(byte);
            const QString text = converter.decode(QByteArrayView(&c, 1));
            // A result that is not exactly one UTF-16 unit becomes '\0'. Any nonzero table entry
            // then counts as a difference.
            const char16_t system = text.size() == 1 ? text[0].unicode() : u'\0';
            // Names are compared as text through string_view, not as pointers.
            const bool differs = std::any_of(std::begin(differences), std::end(differences), [&](const TDifference& d) {
                return d.encoding == std::string_view(name) && d.byte == byte;
            });
            // A mismatch must occur exactly at the listed bytes. An unlisted disagreement fails,
            // and so does a listed byte where the two now agree.
            EXPECT_EQ(table[byte - 0x80] != system, differs) << name << " byte " << std::hex << byte;
        }
    }
    // The listed differences are pinned to values, so agreeing with the converter by changing both
    // sides cannot pass unnoticed.
    EXPECT_EQ(SingleByteTable("koi8-u")[0xAE - 0x80], u'\u045E');
    EXPECT_EQ(SingleByteTable("windows-1253")[0xAA - 0x80], u'\uFFFD');
    // iso-8859-16 is not in the loop above, so its table is checked at this one byte only.
    EXPECT_EQ(SingleByteTable("iso-8859-16")[0xA4 - 0x80], u'\u20AC');
}

// The command-line driver meets the EBCDIC page as a user would.
TEST(PageLabels, TheDriverEndsOnAnEbcdicPage)
{
    // MORVEL_BIN_DIR is a compile-time macro, so the test looks for the driver in the build's
    // binary folder.
    const QString driver = QStringLiteral(MORVEL_BIN_DIR "/morvel-html");
    if (!QFile::exists(driver))
        GTEST_SKIP() << "morvel-html not built";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"ibm037", "cp037", "ebcdic-cp-us", "ibm1047"}) {
        // Each label reuses the same file name. Opening it WriteOnly truncates the previous page.
        QFile file(dir.filePath("page.htm"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("<meta charset=\"") + name + "\"><p>hello");
        file.close();
        QProcess process;
        process.start(driver, {"dump", file.fileName()});
        // Wait at most 60000 ms. A driver that hangs is killed and waited for before the check
        // below ends the test.
        const bool ended = process.waitForFinished(60000);
        if (!ended) {
            process.kill();
            process.waitForFinished();
        }
        // The ASSERT comes after the kill, so a failed run does not leave the process running when
        // the test returns.
        ASSERT_TRUE(ended) << name;
        EXPECT_EQ(process.exitCode(), 0) << name;
        // The page's text reaches the output as its own bytes, since the EBCDIC label is ignored.
        EXPECT_TRUE(process.readAllStandardOutput().contains("hello")) << name;
    }
}

} // namespace
} // namespace morvel::htmlview::testing
