/*
 * Checks ReadRtf, which fills a QTextDocument from RTF text, by comparing test::dump of the result
 * with short strings: <attributes|text> for a formatted run, [..] for a paragraph format, a
 * newline between paragraphs and <img WxH> for a picture. Most tests are tables of Case whose why
 * is printed when a comparison fails. Inputs are inline RTF or fixtures from the test data folder,
 * read under default RtfLimits unless a test narrows one field. The later tests cover nesting
 * depth, JPEG scans, paragraph count, picture bytes and pixels, and input that is not RTF at all,
 * which must leave the document as it was.
 */
#include "components/widgets/rtf/rtf_reader.h"

#include "rtf_dump.h"
#include "scratch_folder.h"
#include "tests/common/test_pictures.h"

#include "crypto/jpeg_scans.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace morvel {
namespace {

using test::dump;

// Fixtures sit in an rtf subfolder of MORVEL_TEST_DATA; the file comes back as raw bytes in a
// std::string.
std::string fixture(const std::string& name)
{
    return test::readFile(std::string(MORVEL_TEST_DATA) + "/rtf/" + name);
}

// Reads into a fresh document and returns its dump; a failed read is reported together with the
// input, but the dump is still returned so the caller's comparison shows too.
std::string read(const std::string& rtf, const RtfLimits& limits = {})
{
    QTextDocument document;
    EXPECT_TRUE(ReadRtf(rtf, document, limits)) << rtf;
    return dump(document);
}

struct Case {
    const char* why;
    std::string rtf;
    std::string expected;
};

TEST(RtfReader, Features)
{
    // The dump converts units: \fs counts half points, so \fs28 shows as pt=14, and indents in
    // twips show divided by fifteen, so \li720 is li=48 and \fi-360 is fi=-24.
    const Case cases[] = {
        {"plain text", R"({\rtf1 Hello world})", "Hello world"},
        {"the space after a word is its delimiter", R"({\rtf1\b bold\b0  plain})", "<b|bold> plain"},
        {"\\b1 and \\b0", R"({\rtf1 a\b1 b\b0 c})", "a<b|b>c"},
        {"italic", R"({\rtf1 \i x\i0 y})", "<i|x>y"},
        {"underline kinds and their ends", R"({\rtf1 \ul x\ulnone y\uldb z\ul0 w})", "<u|x>y<u|z>w"},
        {"strike-out", R"({\rtf1 \strike x})", "<s|x>"},
        {"size in half points", R"({\rtf1 \fs28 x})", "<pt=14|x>"},
        {"colours by index into the table, 0 the automatic one",
         R"({\rtf1{\colortbl;\red255\green0\blue0;\red0\green128\blue255;}\cf2 x\cf1 y\cf0 z})",
         "<#0080ff|x><#ff0000|y>z"},
        {"a colour outside the table is the pane's", R"({\rtf1{\colortbl;\red255\green0\blue0;}\cf7 x})", "x"},
        {"fonts by number, \\deff for text without \\f",
         R"({\rtf1\deff1{\fonttbl{\f0 Times;}{\f1\fswiss Arial;}}a\f0 b})", "<font=Arial|a><font=Times|b>"},
        {"a font's name runs over nested groups", R"({\rtf1{\fonttbl{\f0 Courier{\*\panose 0207} New;}}x})",
         "<font=Courier New|x>"},
        {"centred", R"({\rtf1\qc x})", "[qc]x"},
        {"right", R"({\rtf1\qr x})", "[qr]x"},
        {"justified", R"({\rtf1\qj x})", "[qj]x"},
        {"\\pard goes back to the default paragraph", R"({\rtf1\qr a\par\pard b})", "[qr]a\nb"},
        {"indents in twips", R"({\rtf1\li720\ri1440\fi-360 x})", "[li=48 ri=96 fi=-24]x"},
        {"\\par ends a paragraph", R"({\rtf1 a\par b})", "a\nb"},
        {"backslash and line end is a paragraph", "{\\rtf1 a\\\nb}", "a\nb"},
        {"line ends of the file mean nothing", "{\\rtf1 a\r\nb\n}", "ab"},
        {"\\line and \\tab", R"({\rtf1 a\line b\tab c})", "a\u2028b\tc"},
        {"\\cell and \\row", R"({\rtf1\trowd a\cell b\cell\row c})", "a\tb\t\nc"},
        {"\\'hh under \\ansicpg1252", R"({\rtf1\ansi\ansicpg1252 caf\'e9 \'80})", "café €"},
        {"\\'hh under another code page", R"({\rtf1\ansi\ansicpg1251 \'c0})", "А"},
        {"a double-byte code page", R"({\rtf1\ansi\ansicpg932 \'82\'a0})", "あ"},
        {"an unknown code page reads as 1252", R"({\rtf1\ansicpg99999 \'e9})", "é"},
        {"\\u8364? skips its fallback", R"({\rtf1 \u8364?x})", "€x"},
        {"\\uc2 skips two", R"({\rtf1\uc2\u8364 abx})", "€x"},
        {"\\uc0 skips none", R"({\rtf1\uc0\u233 x})", "éx"},
        {"a fallback \\'hh counts as one", R"({\rtf1\u233\'e9x})", "éx"},
        {"negative \\u and surrogate pairs", R"({\rtf1\u-10179?\u-8694?})", "\U0001F60A"},
        {"\\uc belongs to its group", R"({\rtf1{\uc2 a}\u8364 xy})", "a€y"},
        {"a group ends the fallback", R"({\rtf1\uc3\u8364 {x}y})", "€xy"},
        {"nested groups restore the format", R"({\rtf1 a{\b b{\i c}d}e})", "a<b|b><b i|c><b|d>e"},
        {"\\* destinations are skipped", R"({\rtf1 a{\*\unknown hidden {\b more}}b})", "ab"},
        {"\\* before a known formatting word skips too", R"({\rtf1 a{\*\b x}c})", "ac"},
        {"known destinations are skipped",
         R"({\rtf1{\stylesheet{\s0 Normal;}}{\info{\author Me}}{\header top}a{\footnote note}})", "a"},
        {"unknown words are ignored, their text stays", R"({\rtf1\unknownword a{\unknowndest b}})", "ab"},
        {"a field shows its result", R"({\rtf1{\field{\*\fldinst HYPERLINK "x"}{\fldrslt link}}})", "link"},
        {"escaped braces and backslash", R"({\rtf1 \{a\}\\})", "{a}\\"},
        {"symbol words", R"({\rtf1\emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote\~\_})",
         "—–•‘’“”\u00A0\u2011"},
        {"\\plain resets the characters", R"({\rtf1\b\i\fs40 a\plain b})", "<b i pt=20|a>b"},
        {"\\bin data outside a picture is skipped", "{\\rtf1 a\\bin3 {}\\b}", "ab"},
        {"text after the document's group is not read", R"({\rtf1 a}b)", "a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read(c.rtf), c.expected) << c.why;
}

TEST(RtfReader, MalformedInput)
{
    // Each string is 100000 braces, beyond the default nesting limit, while the 200-deep case
    // below stays inside it.
    const std::string deep(100000, '{');
    const std::string deepEnd(100000, '}');
    // Each expected dump keeps the text read before the input breaks off; open groups are closed
    // at the end rather than failing the whole read.
    const Case cases[] = {
        {"open groups close at the end", R"({\rtf1 a{\b b)", "a<b|b>"},
        {"a stray brace ends the document", R"({\rtf1 a}}b)", "a"},
        {"\\'h cut by the end", R"({\rtf1 a\'e)", "a"},
        {"\\' cut by the end", R"({\rtf1 a\')", "a"},
        {"\\'h with one digit stands for nothing", R"({\rtf1 a\'4g})", "ag"},
        {"a backslash at the end", "{\\rtf1 a\\", "a"},
        {"\\* at the end", "{\\rtf1 a\\*", "a"},
        {"\\bin longer than the input", R"({\rtf1 a\bin999999 xyz)", "a"},
        {"a negative \\bin reads nothing", R"({\rtf1 a\bin-5 xyz})", "axyz"},
        {"a parameter of many digits saturates", R"({\rtf1\fs99999999999999999999 x})", "<pt=1638|x>"},
        {"\\u beyond Unicode gives nothing", R"({\rtf1\u99999999999?x})", "x"},
        {"an over-long word matches nothing", "{\\rtf1\\" + std::string(40, 'b') + " x}", "x"},
        {"controls and object markers are not text", "{\\rtf1 a\\'00\\'0d\\u-560?\\u65532?b}", "ab"},
        {"nesting within the limit", "{\\rtf1 " + std::string(200, '{') + "x" + std::string(200, '}') + "}", "x"},
        {"groups beyond the limit are skipped", "{\\rtf1 a" + deep + "x\\bin1 }" + deepEnd + "b}", "ab"},
        {"a picture in a picture", R"({\rtf1 a{\pict\pngblip{\pict 00}}b})", "ab"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read(c.rtf), c.expected) << c.why;
}

TEST(RtfReader, NotRtfLeavesTheDocumentAlone)
{
    // Each input lacks the exact "{\rtf" start: it is empty, cut short, plain text, led by a space
    // or in capitals. The "kept" text shows a refused input leaves the document untouched.
    for (const std::string input : {"", "{\\rt", "hello", " {\\rtf1 x}", "{\\RTF1 x}"}) {
        QTextDocument document;
        document.setPlainText("kept");
        EXPECT_FALSE(ReadRtf(input, document)) << input;
        EXPECT_EQ(document.toPlainText(), "kept");
    }
    // IsRtf also accepts the prefix with no version number after it.
    EXPECT_TRUE(IsRtf("{\\rtf1"));
    EXPECT_TRUE(IsRtf("{\\rtf"));
}

TEST(RtfReader, StyledDocument)
{
    // Every paragraph after the title carries li=48, and the dump ends in one more indented
    // paragraph with no text.
    EXPECT_EQ(read(fixture("styled.rtf")),
              "[qc]<pt=16 font=Arial|Title>\n"
              "[li=48 ri=0 fi=0]<pt=10 font=Arial|Café ><b pt=10 font=Arial|bold><pt=10 font=Arial| >"
              "<i pt=10 font=Arial|italic><pt=10 font=Arial| ><u pt=10 font=Arial|under>\n"
              "[li=48 ri=0 fi=0]<pt=10 #ff0000 font=Arial|red><pt=10 font=Arial| ><pt=10 font=Courier New|mono>"
              "<pt=10 font=Arial| €>\n"
              "[li=48 ri=0 fi=0]");
}

TEST(RtfReader, Pictures)
{
    // The size in <img WxH> is the size the picture shows at: the PNG's own pixels, the JPEG's
    // goal size, or the \bin PNG after its percent scaling.
    const Case cases[] = {
        {"PNG in hex at its own size; the metafile copy is skipped", fixture("picture_png.rtf"),
         "before<img 3x2>after\n"},
        {"JPEG at its goal size in twips", fixture("picture_jpeg.rtf"), "<img 80x40>\n"},
        {"PNG as \\bin data, scaled in percent", fixture("picture_bin.rtf"), "<img 6x6>x"},
        {"a header that claims 10^10 pixels is not decoded", fixture("huge_picture.rtf"), "ab"},
        {"a metafile is not shown", R"({\rtf1 a{\pict\wmetafile8 0100090000}b})", "ab"},
        {"data that is no PNG", R"({\rtf1 a{\pict\pngblip 0102030405}b})", "ab"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read(c.rtf), c.expected) << c.why;

    // Beyond sizes, the decoded pixels are checked: the image is fetched from the document's
    // resources under the name held in its image format.
    QTextDocument document;
    ASSERT_TRUE(ReadRtf(fixture("picture_png.rtf"), document));
    QTextImageFormat picture;
    // Only the fragments of the first block are walked, the one that holds before, the picture and
    // after.
    for (auto it = document.begin().begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().isImageFormat())
            picture = it.fragment().charFormat().toImageFormat();
    ASSERT_TRUE(picture.isValid());
    const QImage image = document.resource(QTextDocument::ImageResource, QUrl(picture.name())).value<QImage>();
    ASSERT_EQ(image.size(), QSize(3, 2));
    EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(Qt::blue));
    EXPECT_EQ(QColor(image.pixel(1, 0)), QColor(Qt::red));
}

TEST(RtfReader, JpegPastTheScanLimitIsLeftOut)
{
    // Each scan of a progressive JPEG is decoded in turn: past the limit the
    // picture is left out before any is, as one the reader cannot read.
    const QByteArray jpeg = testing::ProgressiveJpeg();
    // The counts are at the cap, one past it and far past it; only the first keeps the picture.
    const struct {
        int scans;
        std::string expected;
    } cases[] = {
        {kMaxJpegScans, "a<img 16x16>b"},
        {kMaxJpegScans + 1, "ab"},
        {20000, "ab"},
    };
    for (const auto& c : cases) {
        const QByteArray data = testing::JpegWithScans(jpeg, c.scans);
        // Checks the helper first, so the reader is judged on data with exactly the asked number
        // of scans.
        ASSERT_EQ(testing::JpegScans(data), c.scans);
        // The JPEG goes in as hex digits in a \jpegblip picture group between a and b.
        const std::string rtf = "{\\rtf1 a{\\pict\\jpegblip " + data.toHex().toStdString() + "}b}";
        EXPECT_EQ(read(rtf), c.expected) << c.scans << " scans";
    }
}

TEST(RtfReader, ParagraphsPastTheLimitAreRefusedBeforeReading)
{
    // With the cap at 3, "a\par b\par c" makes three paragraphs and is read; one more \par makes
    // four and is refused.
    RtfLimits limits;
    limits.maxParagraphs = 3;
    const struct {
        const char* why;
        std::string rtf;
        std::string expected; // empty: refused
    } cases[] = {
        {"at the limit", R"({\rtf1 a\par b\par c})", "a\nb\nc"},
        {"one past it", R"({\rtf1 a\par b\par c\par d})", ""},
        {"a line end after a backslash ends a paragraph too", "{\\rtf1 a\\par b\\par c\\\nd}", ""},
        {"paragraphs of a skipped group are none", R"({\rtf1 a{\*\x \par\par\par\par}b})", "ab"},
    };
    for (const auto& c : cases) {
        QTextDocument document;
        document.setPlainText("before");
        QString refusal = QStringLiteral("left over");
        // A refusal still returns true: the document is emptied, as the empty dump against the
        // preset "before" shows, and the message names the cap. The preset "left over" shows the
        // message is cleared when the read goes through.
        EXPECT_TRUE(ReadRtf(c.rtf, document, limits, &refusal)) << c.why;
        EXPECT_EQ(dump(document), c.expected) << c.why;
        if (c.expected.empty())
            EXPECT_EQ(refusal, QStringLiteral("This RTF document has more than 3 paragraphs: too many to show."))
                << c.why;
        else
            EXPECT_TRUE(refusal.isEmpty()) << c.why;
    }
}

TEST(RtfReader, PictureBounds)
{
    const std::string png = fixture("picture_png.rtf");
    const std::size_t start = png.find("{\\pict");
    // Copies from {\pict to the first closing brace after it, so the whole picture group is taken
    // only while it holds no inner group.
    const std::string group = png.substr(start, png.find('}', start) + 1 - start);

    RtfLimits smallData;
    // One byte short of the data drops the picture while the text around it stays.
    smallData.maxPictureBytes = 100; // the picture has 101
    EXPECT_EQ(read(png, smallData), "beforeafter\n");

    RtfLimits fewPixels;
    // The picture is 3 by 2, six pixels, one more than allowed.
    fewPixels.maxPicturePixels = 5; // the picture has 6
    EXPECT_EQ(read(png, fewPixels), "beforeafter\n");

    RtfLimits budget;
    budget.maxDocumentPicturePixels = 6; // room for one of the two
    // Both copies of the group need 6 pixels, so a budget of 6 lets the first in and leaves the
    // second out.
    EXPECT_EQ(read("{\\rtf1 " + group + "x" + group + "}", budget), "<img 3x2>x");

    RtfLimits shallow;
    // {\rtf1 is the first level and {b..} the second, so only {c}, at the third, is dropped with
    // its text.
    shallow.maxGroupDepth = 2;
    EXPECT_EQ(read(R"({\rtf1 a{b{c}d}e})", shallow), "abde");
}

} // namespace
} // namespace morvel
