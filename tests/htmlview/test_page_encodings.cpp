// Pages in the encoding they name: each page is made at test time from its
// UTF-8 twin by Qt's encoder and must give the twin's document and drawing,
// through the parser, the viewer fed in small batches, and the command-line
// driver.
#include "htmlview/layout/document_dump.h"
#include "htmlview/parse/html_font_rules.h"
#include "htmlview/parse/page_charset.h"
#include "parser_fixture.h"
#include "viewer_fixture.h"

#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <string_view>

namespace morvel::htmlview::testing {
namespace {

// A case: the encoding Qt encodes with, the page's declaration, and text that encoding holds.
struct TEncodedPage {
    const char* why;
    // Must be a name Qt's encoder accepts, since Encoded checks isValid.
    const char* encoding;    // as Qt's encoder names it
    const char* declaration; // what the page's head says; empty: a byte-order mark does
    const char* text;        // characters the encoding holds
};

const char* const Russian = "Съешь же ещё этих мягких французских булок, да выпей чаю.";
const char* const Japanese = "いろはにほへと、ソフトの表示は日本語です。";
const char* const Chinese = "我能吞下玻璃而不伤身体。";
const char* const Traditional = "我能吞下玻璃而不傷身體。許功蓋";

// clang-format off
const TEncodedPage EncodedPages[] = {
    {"KOI8-R by META charset", "KOI8-R", "<meta charset=\"koi8-r\">", Russian},
    {"KOI8-R by a content type", "KOI8-R",
     "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=KOI8-R\">", Russian},
    {"KOI8-U", "KOI8-U", "<meta http-equiv=content-type content='text/html; charset=koi8-u'>",
     "Чуєш їх, доцю, га? Кумедна ж ти, прощайся без ґольфів!"},
    {"ISO-8859-2 is no Windows-1250", "ISO-8859-2",
     "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-2\">",
     "Zażółć gęślą jaźń. Příliš žluťoučký kůň úpěl ďábelské ódy."},
    {"ISO-8859-5 is no Windows-1251", "ISO-8859-5", "<meta charset=ISO-8859-5>", Russian},
    {"ISO-8859-7", "ISO-8859-7", "<meta charset=iso-8859-7>", "Ξεσκεπάζω την ψυχοφθόρα βδελυγμία."},
    {"ISO-8859-15 has the euro sign", "ISO-8859-15", "<meta charset=iso-8859-15>", "Œuvre à 5 €, ŠŽšžŸ"},
    {"Windows-1251 by META charset", "windows-1251", "<meta charset=windows-1251>", Russian},
    {"EUC-KR", "EUC-KR", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=euc-kr\">",
     "다람쥐 헌 쳇바퀴에 타고파. 키스의 고유조건은 입술끼리 만나야 하고 특별한 기술은 필요치 않다."},
    {"Shift_JIS, second bytes that are a backslash", "Shift_JIS", "<meta charset=Shift_JIS>", Japanese},
    {"EUC-JP", "EUC-JP", "<meta charset=euc-jp>", Japanese},
    {"ISO-2022-JP, a stateful encoding", "ISO-2022-JP", "<meta charset=iso-2022-jp>", Japanese},
    {"GB2312", "GB2312", "<meta http-equiv=Content-Type content=\"text/html; charset=gb2312\">", Chinese},
    {"GBK", "GBK", "<meta charset=gbk>", Traditional},
    {"GB18030, four-byte characters", "GB18030", "<meta charset=gb18030>", "中文 𠀀 Grüße"},
    {"Big5, second bytes that are a backslash", "Big5", "<meta charset=big5>", Traditional},
    {"UTF-16 little-endian with a byte-order mark", "UTF-16LE", "", "Grüße, Привет, 日本語, 𠀀"},
    {"UTF-16 big-endian with a byte-order mark", "UTF-16BE", "", "Grüße, Привет, 日本語, 𠀀"},
};
// clang-format on

// The text in the places a page puts text: title, heading, runs, a link,
// a picture's ALT, pre-formatted lines; entities around it.
std::string Body(const std::string& text)
{
    // Puts the text in eight places: title, heading, paragraph, bold run, link, ALT, and the
    // preformatted block twice. The entities are ASCII, so each page's dump must hold the same
    // decoded characters for them.
    return "<title>" + text + "</title></head><body><h1>" + text + "</h1><p>" + text + " <b>" + text +
           "</b> <a href=\"x.htm\">" + text + "</a> <img src=x.gif alt=\"" + text + "\"></p><pre>" + text + "\n" +
           text + "</pre><p>&amp; &eacute; &rarr; &#x263A;</p></body></html>";
}

std::string Twin(const std::string& text)
{
    // The reference page: the same body in UTF-8 with its own declaration.
    return "<html><head><meta charset=utf-8>" + Body(text);
}

std::string Encoded(const TEncodedPage& c, const std::string& utf8)
{
    // An empty declaration asks the encoder for a byte-order mark, the only sign of encoding the
    // UTF-16 pages carry.
    const bool bom = std::string_view(c.declaration).empty();
    QStringEncoder encoder(c.encoding, bom ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
    EXPECT_TRUE(encoder.isValid()) << c.why;
    const QByteArray bytes = encoder.encode(QString::fromUtf8(utf8));
    // The text is all written in one call, so a character the encoding lacks fails the case here
    // rather than in the parse.
    EXPECT_FALSE(encoder.hasError()) << c.why << ": the encoding holds the text";
    return bytes.toStdString();
}

// Bytes as the document dump writes them past ASCII.
std::string DumpEscaped(std::string_view text)
{
    std::string escaped;
    for (const char c : text) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", unsigned(static_cast<unsigned char>(c)));
        escaped += hex;
    }
    return escaped;
}

std::string EncodedPage(const TEncodedPage& c)
{
    // The markup is encoded as well, so for UTF-16 the tags themselves are two-byte units after
    // the byte-order mark.
    return Encoded(c, "<html><head>" + std::string(c.declaration) + Body(c.text));
}

TEST(PageEncodings, EachEncodingGivesTheDocumentOfItsUtf8Twin)
{
    // Each encoded page must give the twin's dump and title, and the document must report UTF-8.
    for (const TEncodedPage& c : EncodedPages) {
        TParsedPage twin;
        const std::string expected = twin.Parse(Twin(c.text));
        TParsedPage page;
        EXPECT_EQ(page.Parse(EncodedPage(c)), expected) << c.why;
        EXPECT_EQ(page.Parser.Title, c.text) << c.why;
        EXPECT_EQ(page.Doc.Document.Charset, UTF8_CHARSET) << c.why;
    }
}

TEST(PageEncodings, TheViewerDecodesBatchesThatCutCharacters)
{
    TViewerFixture f;
    // Batches of five bytes split two-byte and four-byte characters and the markup between them at
    // changing offsets.
    f.Viewer->ParseBatch = 5;
    for (const TEncodedPage& c : EncodedPages) {
        f.Viewer->OpenHtmlFile(f.Write("twin.htm", Twin(c.text)));
        const std::string expected = DumpDocument(f.Viewer->Document());
        f.Viewer->OpenHtmlFile(f.Write("page.htm", EncodedPage(c)));
        EXPECT_EQ(DumpDocument(f.Viewer->Document()), expected) << c.why;
        // The viewer's title must also come out as the UTF-8 text.
        EXPECT_EQ(f.Viewer->DocumentTitle(), c.text) << c.why;
    }
}

// The include handler returns text in the page's KOI8-R, and it must be decoded as the page is,
// giving the twin's document whose included text is UTF-8.
TEST(PageEncodings, IncludedTextIsReadInThePagesEncoding)
{
    const TEncodedPage koi8{"KOI8-R", "KOI8-R", "<meta charset=koi8-r>", Russian};
    TParsedPage twin;
    twin.Events.IncludeHandler = true;
    twin.Events.IncludeText = std::string("<b>") + Russian + "</b>";
    const std::string expected = twin.Parse("<meta charset=utf-8><p>a<!--#include file=x-->b");
    TParsedPage page;
    page.Events.IncludeHandler = true;
    page.Events.IncludeText = Encoded(koi8, twin.Events.IncludeText);
    EXPECT_EQ(page.Parse(Encoded(koi8, "<meta charset=koi8-r><p>a<!--#include file=x-->b")), expected);
}

// PageEncoding reports how the parser will take the page: decoded with a named converter, read as
// UTF-8, or left as bytes. Cases to note: Latin-1, by either declaration, is left as bytes; a
// little-endian UTF-32 mark begins like the UTF-16 one and is told apart by the two zero bytes
// after it; a META naming UTF-16 reads as UTF-8; and an unknown name or an undeclared page that is
// not UTF-8 leaves the bytes.
TEST(PageEncodings, WhatAPageDeclaresDecidesHowItIsRead)
{
    struct Case {
        const char* why;
        std::string page;
        TPageText text;
        std::string name;
    };
    const Case cases[] = {
        {"a named encoding is decoded", "<meta charset=KOI8-R><p>x", TPageText::Decoded, "koi8-r"},
        {"a content type's encoding", "<meta http-equiv=content-type content='text/html; charset=euc-kr'>",
         TPageText::Decoded, "euc-kr"},
        {"a Windows code page that a content type names is decoded as META charset's is",
         "<meta http-equiv=Content-Type content='text/html; charset=windows-1251'>", TPageText::Decoded,
         "windows-1251"},
        {"Latin-1 by a content type is Windows-1252 text",
         "<meta http-equiv=Content-Type content='text/html; charset=ISO-8859-1'>", TPageText::Bytes, ""},
        {"Latin-1 by META charset too: its quotes are Windows-1252 bytes", "<meta charset=iso-8859-1>\x93q\x94",
         TPageText::Bytes, ""},
        {"a Windows code page named by META charset is decoded", "<meta charset=windows-1251>", TPageText::Decoded,
         "windows-1251"},
        {"a UTF-16 byte-order mark", std::string("\xFF\xFE<\0p\0", 6), TPageText::Decoded, "UTF-16LE"},
        {"a UTF-32 byte-order mark is no UTF-16 one", std::string("\xFF\xFE\0\0<\0\0\0", 8), TPageText::Decoded,
         "UTF-32LE"},
        {"a big-endian UTF-16 byte-order mark", std::string("\xFE\xFF\0<", 4), TPageText::Decoded, "UTF-16BE"},
        {"UTF-8", "<meta charset=utf-8>", TPageText::Utf8, ""},
        {"a META read as ASCII is no UTF-16 text",
         "<meta charset=utf-16><p>Gr\xC3\xBC\xC3\x9F"
         "e",
         TPageText::Utf8, ""},
        {"a name no converter knows leaves the bytes", "<meta charset=x-no-such-code><p>\xE9", TPageText::Bytes, ""},
        {"nothing declared, not UTF-8", "<p>caf\xE9", TPageText::Bytes, ""},
    };
    for (const Case& c : cases) {
        const TPageEncoding encoding = PageEncoding(c.page);
        EXPECT_EQ(encoding.Text, c.text) << c.why;
        EXPECT_EQ(encoding.Name, c.name) << c.why;
    }
}

// CharsetFromContent maps a content type's charset to a font charset constant: the listed
// windows-125x pages and iso-8859-1 get their constants, while KOI8-R and the ISO-8859-2, -5 and
// -4 pages get the default passed in.
TEST(PageEncodings, TheMetaTableNamesOnlyCodePagesThatHoldThePagesLetters)
{
    struct Case {
        const char* content;
        int charset;
    };
    const Case cases[] = {
        {"text/html; charset=windows-1251", RUSSIAN_CHARSET}, {"text/html; charset=windows-1250", EASTEUROPE_CHARSET},
        {"text/html; charset=iso-8859-1", ANSI_CHARSET},      {"text/html; charset=windows-1253", GREEK_CHARSET},
        {"text/html; charset=koi8-r", DEFAULT_CHARSET},       {"text/html; charset=iso-8859-2", DEFAULT_CHARSET},
        {"text/html; charset=iso-8859-5", DEFAULT_CHARSET},   {"text/html; charset=iso-8859-4", DEFAULT_CHARSET},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CharsetFromContent(c.content, DEFAULT_CHARSET), c.charset) << c.content;
}

// The command-line driver: real files, real processes.
class EncodedPageDriver : public ::testing::Test {
protected:
    // The whole fixture is skipped when the driver binary is absent; otherwise a temporary
    // directory must exist for the files.
    void SetUp() override
    {
        if (!QFile::exists(Driver))
            GTEST_SKIP() << "morvel-html not built";
        ASSERT_TRUE(dir_.isValid());
    }
    // Writes the bytes unchanged into the temporary directory and returns the file's full path; a
    // failed open fails the test but still returns the path.
    QString Write(const QString& name, const std::string& bytes) const
    {
        QFile file(dir_.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), qint64(bytes.size()));
        return file.fileName();
    }
    // Starts the driver and waits up to 120 seconds; a crash or non-zero exit fails the test with
    // the driver's standard error, and its standard output is returned.
    QByteArray Run(const QStringList& arguments) const
    {
        QProcess process;
        process.start(Driver, arguments);
        process.waitForFinished(120000);
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return process.readAllStandardOutput();
    }
    // Asks the driver to render the page to a PNG next to it, then reads it back in one pixel
    // format so two pictures compare pixel by pixel.
    QImage Render(const QString& page) const
    {
        const QString picture = page + ".png";
        Run({"render", page, "600", picture});
        return QImage(picture).convertToFormat(QImage::Format_RGB32);
    }

    // The driver's path is fixed at build time from MORVEL_BIN_DIR.
    const QString Driver = QStringLiteral(MORVEL_BIN_DIR "/morvel-html");
    QTemporaryDir dir_;
};

// True when any pixel's gray value is below 128, so a blank picture, which would equal a blank
// twin, does not pass as drawn.
bool HasInk(const QImage& picture)
{
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qGray(picture.pixel(x, y)) < 128)
                return true;
    return false;
}

TEST_F(EncodedPageDriver, PagesDrawAsTheirUtf8Twins)
{
    // Index 1 is KOI8-R by a content type, 3 ISO-8859-2, 8 EUC-KR, 9 Shift_JIS and 15 Big5; a
    // windows-1251 page declared by a content type is added.
    const TEncodedPage cases[] = {
        EncodedPages[1],
        EncodedPages[3],
        EncodedPages[8],
        EncodedPages[9],
        EncodedPages[15],
        {"Windows-1251 by a content type", "windows-1251",
         "<meta http-equiv=Content-Type content=\"text/html; charset=windows-1251\">", Russian},
    };
    for (const TEncodedPage& c : cases) {
        const QImage expected = Render(Write("twin.htm", Twin(c.text)));
        const QImage drawn = Render(Write("page.htm", EncodedPage(c)));
        ASSERT_FALSE(drawn.isNull()) << c.why;
        EXPECT_TRUE(HasInk(drawn)) << c.why;
        // The twin is rendered first in each pass; both files are rewritten on every case, so each
        // picture comes from that case's page.
        EXPECT_TRUE(drawn == expected) << c.why;
    }
}

// Paragraphs of a real Korean manual page (the passwd package's, which every
// Debian system has), each line the EUC-KR encoder holds; a made-up text
// where the page is missing.
std::string KoreanManualText()
{
    // Decompresses the manual page with gzip; when the file or gzip is missing the output is empty
    // and the fallback text is used.
    QProcess unpack;
    unpack.start("gzip", {"-dc", "/usr/share/man/ko/man5/passwd.5.gz"});
    unpack.waitForFinished(60000);
    std::string text;
    for (const QByteArray& line : unpack.readAllStandardOutput().split('\n')) {
        // Empty lines and lines starting with '.' or '\'', the roff requests, carry no paragraph
        // text and are skipped.
        if (line.isEmpty() || line.startsWith('.') || line.startsWith('\''))
            continue;
        // A fresh encoder per line, so an error on one line does not reject the lines after it.
        QStringEncoder encoder("EUC-KR");
        const QString characters = QString::fromUtf8(line).replace("\\-", "-");
        (void)encoder.encode(characters);
        // A line is kept only when EUC-KR holds it and it has no '<' or '&', so it can go into the
        // HTML as it is.
        if (!encoder.hasError() && !characters.contains('<') && !characters.contains('&'))
            text += characters.toStdString() + "\n";
    }
    if (text.empty())
        text = "다람쥐 헌 쳇바퀴에 타고파.\n각 필드에 대한 설명은 다음과 같다.\n";
    return text;
}

TEST_F(EncodedPageDriver, ARealKoreanManualInEucKrReadsAndDrawsAsItsUtf8Twin)
{
    // The page uses a content-type declaration; euc's own declaration is only non-empty so that
    // Encoded writes no byte-order mark.
    const std::string manual = KoreanManualText();
    const std::string body = "<title>passwd</title></head><body><h1>PASSWD</h1><p>" + manual + "</p><pre>" +
                             manual.substr(0, manual.find('\n')) + "</pre></body></html>";
    const TEncodedPage euc{"EUC-KR", "EUC-KR", "<meta charset=euc-kr>", ""};
    const QString twin = Write("twin.htm", "<html><head><meta charset=utf-8>" + body);
    const QString page = Write("page.htm", Encoded(euc, "<html><head><meta http-equiv=\"Content-Type\" "
                                                        "content=\"text/html; charset=euc-kr\">" +
                                                            body));
    // The dumps of the EUC-KR page and its twin must match byte for byte.
    const QByteArray dump = Run({"dump", page});
    EXPECT_EQ(dump, Run({"dump", twin}));
    // One of the words is looked for in the dump's escaped form: a word of the manual when the
    // manual was read, or one of the fallback text otherwise.
    EXPECT_TRUE(dump.contains(DumpEscaped("패스워드").c_str()) || dump.contains(DumpEscaped("다람쥐").c_str()))
        << "Hangul in the document";
    const QImage drawn = Render(page);
    EXPECT_TRUE(HasInk(drawn));
    EXPECT_TRUE(drawn == Render(twin));
}

// A commented UTF-8 META before the real EUC-KR one, and a stray byte between two EUC-KR parts;
// the page must dump like a twin that has one replacement character in the stray byte's place.
TEST_F(EncodedPageDriver, AStrayByteAndACommentedCharsetLeaveTheKoreanPageWhole)
{
    const std::string body = "<title>passwd</title></head><body><h1>PASSWD</h1><p>다람쥐 헌 쳇바퀴에 타고파.";
    const std::string rest = " 각 필드에 대한 설명은 다음과 같다.</p><p>마지막 문단</p></body></html>";
    const TEncodedPage euc{"EUC-KR", "EUC-KR", "<meta charset=euc-kr>", ""};
    const QString page = Write("page.htm", Encoded(euc, "<html><head><!-- <meta charset=utf-8> --><meta "
                                                        "http-equiv=Content-Type content='text/html; charset=euc-kr'>" +
                                                            body) +
                                               "\xFF" + Encoded(euc, rest));
    const QString twin = Write("twin.htm", "<html><head><meta charset=utf-8>" + body + "\xEF\xBF\xBD" + rest);
    const QByteArray dump = Run({"dump", page});
    EXPECT_EQ(dump, Run({"dump", twin}));
    // The last paragraph comes after the stray byte, so finding it shows reading went on past it.
    EXPECT_TRUE(dump.contains(DumpEscaped("마지막").c_str())) << "the text after the stray byte";
}

TEST_F(EncodedPageDriver, HangulOfAnEucKrPageIsDrawnWhereAFontHoldsIt)
{
    // The rendering needs a font that holds Hangul; without one the test is skipped.
    if (QFontDatabase::families(QFontDatabase::Korean).isEmpty())
        GTEST_SKIP() << "no font here draws Hangul";
    const TEncodedPage euc{"EUC-KR", "EUC-KR", "<meta charset=euc-kr>", ""};
    const QImage drawn = Render(Write("page.htm", Encoded(euc, "<meta charset=euc-kr><h1>패스워드 파일</h1>")));
    EXPECT_TRUE(HasInk(drawn));
}

} // namespace
} // namespace morvel::htmlview::testing
