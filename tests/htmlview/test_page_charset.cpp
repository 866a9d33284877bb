// UTF-8 pages: which pages are UTF-8, how their text and entities are kept,
// and that measuring, line breaking and selection keep characters whole.
#include "htmlview/base/html_entities.h"
#include "htmlview/parse/page_charset.h"
#include "htmlview/widget/qt_text_host.h"
#include "htmlview/layout/section.h"
#include "htmlview/base/utf8_text.h"
#include "htmlview/widget/qt_canvas.h"
#include "parser_fixture.h"
#include "viewer_fixture.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <gtest/gtest.h>

#include <cstdio>

namespace morvel::htmlview::testing {
namespace {

// Bytes as the document dump writes them.
std::string DumpText(const std::string& text)
{
    // Printable ASCII other than the quote and backslash passes through, and every other byte
    // becomes \xHH in upper-case hex. This lets a test look for Text "..." in the document dump.
    std::string escaped;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 32 && byte < 127 && c != '"' && c != '\\') {
            escaped += c;
        } else {
            // "\xFF" plus its terminator is 5 bytes, which fits in 8.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            escaped += hex;
        }
    }
    return escaped;
}

// Utf8SequenceLength gives the byte count of a well-formed sequence at the position and 0 for
// every malformed one: stray, overlong, surrogate, too large, cut off or broken.
TEST(Utf8Text, SequenceLengths)
{
    struct Case {
        const char* why;
        std::string text;
        int length;
    };
    const Case cases[] = {
        {"ASCII", "a", 1},
        {"two bytes", "\xC3\xA4", 2},
        {"three bytes", "\xE2\x82\xAC", 3},
        {"four bytes", "\xF0\x9F\x98\x80", 4},
        {"a lone continuation byte", "\x80", 0},
        {"overlong two-byte NUL", "\xC0\x80", 0},
        {"overlong two-byte slash", "\xC1\xAF", 0},
        {"overlong three-byte form", "\xE0\x80\xAF", 0},
        {"overlong four-byte form", "\xF0\x80\x80\xAF", 0},
        {"a surrogate", "\xED\xA0\x80", 0},
        {"the last code before the surrogates", "\xED\x9F\xBF", 3},
        {"past U+10FFFF", "\xF4\x90\x80\x80", 0},
        {"U+10FFFF", "\xF4\x8F\xBF\xBF", 4},
        {"no lead byte F5 and up", "\xF5\x80\x80\x80", 0},
        {"cut off", "\xE2\x82", 0},
        {"a second byte that is no continuation",
         "\xC3"
         "a",
         0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8SequenceLength(c.text, 0), c.length) << c.why;
}

// The text is 9 bytes, so boundary has 10 entries, one for each position including the end.
// Positions inside the 2-byte and 3-byte characters are not boundaries, while bytes that start no
// valid sequence stand alone.
TEST(Utf8Text, BoundariesFollowTheDecoding)
{
    // a, ä (2), a stray continuation byte, € (3), a cut-off lead, b
    const std::string text = "a\xC3\xA4\xA0\xE2\x82\xAC\xE2"
                             "b";
    const bool boundary[] = {true, true, false, true, true, false, false, true, true, true};
    for (size_t pos = 0; pos <= text.size(); ++pos)
        EXPECT_EQ(IsUtf8Boundary(text, pos), boundary[pos]) << pos;
    std::u32string decoded;
    for (size_t pos = 0; pos < text.size();)
        decoded += DecodeUtf8Char(text, pos);
    // Each malformed byte decodes as a single character.
    EXPECT_EQ(decoded, U"a\u00E4\u00A0\u20AC\u00E2b") << "stray bytes read as Windows-1252";
    // From inside the 2-byte character, the next boundary is its end at 3. From inside the 3-byte
    // character, it is 7.
    EXPECT_EQ(NextUtf8Boundary(text, 2), 3u);
    EXPECT_EQ(NextUtf8Boundary(text, 5), 7u);
    // Backing up from inside the 3-byte character lands on its lead byte at 4.
    EXPECT_EQ(Utf8BoundaryAtOrBefore(text, 6), 4u);
    EXPECT_EQ(Utf8BoundaryAtOrBefore(text, 2), 1u);
    EXPECT_EQ(Utf8BoundaryAtOrBefore("ab\xE2\x82", 4), 2u) << "a character cut off at the end";
    EXPECT_EQ(Utf8BoundaryAtOrBefore("ab\xC3\xA4", 4), 4u);
    EXPECT_EQ(Utf8BoundaryAtOrBefore("ab\xFF", 3), 3u) << "a byte that starts nothing stands alone";
}

// The same characters, written once in UTF-8 and once as 8-bit bytes, must measure equally. Widths
// of whole characters add up, and marker bytes count nothing.
TEST(PageCharset, TheQtHostMeasuresUtf8AsTheSameCharactersInWindows1252)
{
    TQtTextHost host;
    const TFontSpec ansi{"DejaVu Serif", 12, 0, DEFAULT_CHARSET};
    const TFontSpec utf8{"DejaVu Serif", 12, 0, UTF8_CHARSET};
    EXPECT_EQ(host.TextWidth(utf8, "Gr\xC3\xBC\xC3\x9F"
                                   "e \xE2\x82\xAC"),
              host.TextWidth(ansi, "Gr\xFC\xDF"
                                   "e \x80"));
    EXPECT_GT(host.TextWidth(utf8, "\xE3\x81\x82"), 0) << "a character past the code page";
    EXPECT_EQ(host.TextWidth(utf8, "a\xC3\xA4\xE2\x82\xAC"),
              host.TextWidth(utf8, "a\xC3\xA4") + host.TextWidth(utf8, "\xE2\x82\xAC"));
    EXPECT_EQ(host.TextWidth(utf8, "\x05"), 0) << "marker bytes have no width";
    // A byte that is not valid UTF-8 is read as one 8-bit character.
    EXPECT_EQ(DecodeCharset("Gr\xC3\xBC\xC3\x9F"
                            "e \xE9",
                            UTF8_CHARSET),
              QString::fromUtf8("Grüße é"));
}

// From the cases: a byte-order mark decides first, then the first charset declared in a META.
// Without either, the page is UTF-8 only if it holds non-ASCII bytes and all of them are valid
// UTF-8.
TEST(PageCharset, WhichPagesAreUtf8)
{
    struct Case {
        const char* why;
        std::string page;
        bool utf8;
    };
    const std::string umlauts = "Gr\xC3\xBC\xC3\x9F"
                                "e";
    const Case cases[] = {
        {"META charset", "<meta charset=\"utf-8\"><p>x", true},
        {"META charset without quotes, upper case", "<META CHARSET=UTF-8><p>x", true},
        {"utf8 spelled without the dash", "<meta charset='utf8'><p>x", true},
        {"content type", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">", true},
        {"content type with blanks", "<meta http-equiv=content-type content=\"text/html; charset = utf-8\">", true},
        {"a byte-order mark", "\xEF\xBB\xBF<p>plain", true},
        {"a byte-order mark wins over a declaration", "\xEF\xBB\xBF<meta charset=iso-8859-1>", true},
        {"undeclared valid UTF-8 with non-ASCII bytes", "<p>" + umlauts, true},
        {"undeclared Windows-1252",
         "<p>Gr\xFC\xDF"
         "e",
         false},
        {"undeclared, one invalid byte among UTF-8", "<p>" + umlauts + " caf\xE9", false},
        {"pure ASCII", "<p>Gr&uuml;&szlig;e", false},
        {"declared Windows-1252 though valid UTF-8", "<meta charset=windows-1252><p>" + umlauts, false},
        {"the first declaration counts",
         "<meta http-equiv=content-type content=\"text/html; charset=iso-8859-1\"><meta charset=utf-8>" + umlauts,
         false},
        {"a META without a charset declares nothing", "<meta name=charset content=x><p>" + umlauts, true},
        {"charset outside a META declares nothing", "<p>charset=iso-8859-1 " + umlauts, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PageIsUtf8(c.page), c.utf8) << c.why;
    // DeclaredCharset returns the declared name in lower case, and an empty string without a META.
    EXPECT_EQ(DeclaredCharset("<meta http-equiv=Content-Type content='text/html; charset=ISO-8859-1'>"), "iso-8859-1");
    EXPECT_EQ(DeclaredCharset("<p>no meta"), "");
}

// Each body follows a UTF-8 META. The dump must show the UTF-8 charset number and the text with
// every entity stored as UTF-8 bytes.
TEST(PageCharset, EntitiesOfAUtf8PageAreUtf8)
{
    struct Case {
        const char* why;
        std::string body;
        std::string text;
    };
    const Case cases[] = {
        {"named Latin-1 entities", "Gr&uuml;&szlig;e",
         "Gr\xC3\xBC\xC3\x9F"
         "e"},
        {"literal and entity alike", "\xC3\xBC=&uuml;", "\xC3\xBC=\xC3\xBC"},
        {"trade is U+2122", "&trade;", "\xE2\x84\xA2"},
        {"a numeric entity past 255 is its own character", "&#8364;&#12354;", "\xE2\x82\xAC\xE3\x81\x82"},
        {"128 to 159 mean Windows-1252", "&#150;", "\xE2\x80\x93"},
        {"160 to 255 are Latin-1", "&#233;", "\xC3\xA9"},
        {"a surrogate code is no character", "&#55296;", "\xEF\xBF\xBD"},
        {"fixed texts stay", "&amp;&lt;&hellip;", "&<..."},
    };
    for (const Case& c : cases) {
        TParsedPage page;
        // The parser's dump is searched as text instead of walking the parsed structure.
        const std::string dump = page.Parse("<meta charset=utf-8>" + c.body);
        EXPECT_NE(dump.find("charset=65001"), std::string::npos) << c.why;
        EXPECT_NE(dump.find("Text \"" + DumpText(c.text) + "\""), std::string::npos) << c.why << "\n" << dump;
    }
    // The same entities on an undeclared ASCII page stay single 8-bit bytes.
    TParsedPage ansi;
    const std::string dump = ansi.Parse("Gr&uuml;&szlig;e");
    EXPECT_NE(dump.find("Text \"Gr\\xFC\\xDF"
                        "e\""),
              std::string::npos)
        << "an 8-bit page keeps its bytes\n"
        << dump;
}

// The byte-order mark must not appear as text. A later META naming an 8-bit charset must not
// override it, so the page's literal bytes reach the dump unchanged.
TEST(PageCharset, AByteOrderMarkIsNoTextAndAUtf8PageKeepsItsCharset)
{
    TParsedPage page;
    const std::string dump =
        page.Parse("\xEF\xBB\xBF<meta http-equiv=content-type content=\"text/html; charset=windows-1251\">\xC3\xA4");
    EXPECT_EQ(dump.find("\\xEF\\xBB\\xBF"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("charset=204"), std::string::npos) << "a META does not make a UTF-8 page 8-bit\n" << dump;
    EXPECT_NE(dump.find("Text \"\\xC3\\xA4\""), std::string::npos) << dump;

    TParsedPage plain;
    // Plain text is detected the same way as HTML: valid non-ASCII UTF-8 gives the UTF-8 charset,
    // and an invalid byte does not.
    EXPECT_NE(plain.ParsePlain("caf\xC3\xA9").find("charset=65001"), std::string::npos) << "UTF-8 plain text";
    TParsedPage ansiPlain;
    EXPECT_EQ(ansiPlain.ParsePlain("caf\xE9").find("charset=65001"), std::string::npos);
}

// Writes the page to a file, opens it in the shared viewer, and grabs the widget as an image.
QImage Rendered(TViewerFixture& f, const std::string& name, const std::string& page)
{
    f.Viewer->OpenHtmlFile(f.Write(name, page));
    return f.Viewer->grab().toImage();
}

// Where two pictures differ first, for the failure message.
std::string FirstDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return "a different size or format";
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return "differs first at " + std::to_string(x) + "," + std::to_string(y);
    return "none";
}

// The same words, written as entities and as literal UTF-8 bytes, are repeated 12 times to fill
// several lines. The four UTF-8 variants must draw exactly the pixels of the entity page.
TEST(PageCharset, EntityAndUtf8PagesDrawTheSamePixels)
{
    const std::string words = " Gr&uuml;&szlig;e caf&eacute; &#8364;5 na&iuml;ve &Aring;ngstr&ouml;m";
    const std::string utf8Words = " Gr\xC3\xBC\xC3\x9F"
                                  "e caf\xC3\xA9 \xE2\x82\xAC"
                                  "5 na\xC3\xAFve \xC3\x85ngstr\xC3\xB6m";
    std::string entities = "<h2>Gr&uuml;&szlig;e</h2><p>";
    std::string literal = "<h2>Gr\xC3\xBC\xC3\x9F"
                          "e</h2><p>";
    for (int i = 0; i < 12; ++i) {
        entities += words;
        literal += utf8Words;
    }
    // Taller than the page: no scroll bar comes and goes between pages.
    TViewerFixture f(300, 400);
    const QImage expected = Rendered(f, "entities.htm", entities);
    // An empty page must differ from the entity page, or matching pictures would prove nothing.
    const QImage blank = Rendered(f, "blank.htm", "<h2></h2><p>");
    ASSERT_NE(expected, blank) << "the page draws something";
    // The lambda returns "same" or the place of the first difference, so a failure message says
    // where the pictures part.
    const auto same = [&](const std::string& name, const std::string& page) {
        const QImage image = Rendered(f, name, page);
        return image == expected ? std::string("same") : FirstDifference(image, expected);
    };
    EXPECT_EQ(same("undeclared.htm", literal), "same") << "detected UTF-8";
    EXPECT_EQ(same("declared.htm", "<meta charset=utf-8>" + literal), "same") << "declared UTF-8";
    EXPECT_EQ(same("bom.htm", "\xEF\xBB\xBF" + literal), "same") << "UTF-8 with a byte-order mark";
    EXPECT_EQ(same("mixed.htm", "<meta charset=utf-8>" + entities), "same") << "entities of a UTF-8 page";
}

// A section of UTF-8 text on the Qt host, laid out at a width.
struct TUtf8Section {
    // Host is declared before Document because Document is built from it, and members are
    // initialised in declaration order.
    TQtTextHost Host;
    TSectionList Document{Host};
    TSection* Section = nullptr;

    // Sets the fonts, makes the document UTF-8, and appends the text as one run. The token is
    // filled one byte at a time, so source positions match byte offsets.
    explicit TUtf8Section(const std::string& text)
    {
        Document.SetFonts("DejaVu Serif", "DejaVu Sans Mono", false, clWhite, 0, 0, 0xFF0000, clBlack, 12);
        Document.Charset = UTF8_CHARSET;
        TMyFont font;
        font.Name = Document.FontName;
        font.Charset = UTF8_CHARSET;
        font.SetSizeStep(12, 12);
        auto section = std::make_unique<TSection>(&Document, jLeft, TUrlTarget(), font, 0);
        TokenObj token;
        for (size_t i = 0; i < text.size(); ++i)
            token.AddChar(text[i], int(i));
        section->AppendRun(token, false);
        Section = section.get();
        Document.AddSection(std::move(section));
    }
};

// Eight words of mixed-length characters are followed by one word of 40 five-byte pairs, longer
// than any line. At every width from 20 to 400 in steps of 7, each line must start and end on a
// character boundary.
TEST(PageCharset, LinesAndSelectionsNeverSplitACharacter)
{
    // Words of many-byte characters, one word longer than any line.
    std::string text;
    for (int i = 0; i < 8; ++i)
        text += "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80\xC3\x9F ";
    for (int i = 0; i < 40; ++i)
        text += "\xE2\x82\xAC\xC3\xBC";
    text += " \xC3\xA9nd";
    TUtf8Section page(text);
    const std::string& buff = page.Section->Buff;
    for (int width = 20; width <= 400; width += 7) {
        int maxWidth = 0;
        page.Document.LayOut(width, maxWidth);
        ASSERT_GT(page.Section->Lines.size(), 1u) << width;
        for (const LineRec& line : page.Section->Lines) {
            EXPECT_TRUE(IsUtf8Boundary(buff, size_t(line.Start))) << "width " << width << " line at " << line.Start;
            EXPECT_TRUE(IsUtf8Boundary(buff, size_t(line.Start + line.Ln))) << "width " << width;
        }
    }
    int maxWidth = 0;
    // Laid out at 200 and drawn before the hit tests, which read the first line's LineDrawX and
    // LineDrawY.
    page.Document.LayOut(200, maxWidth);
    QImage canvas(400, 400, QImage::Format_RGB32);
    QPainter painter(&canvas);
    TQtCanvas qtCanvas(painter);
    page.Document.Draw(qtCanvas, canvas.rect(), 200, 0);
    const LineRec& first = page.Section->Lines.front();
    int checked = 0;
    // Probes x from 2 px left of the first line to 200 px past its start, 2 px below its top.
    for (int x = first.LineDrawX - 2; x < first.LineDrawX + 200; ++x) {
        bool inText = false;
        TCell* cell = nullptr;
        int lineHeight = 0;
        int lineTop = 0;
        int charX = 0;
        const int pos = page.Document.CharPosAtPoint(x, first.LineDrawY + 2, inText, cell, lineHeight, lineTop, charX);
        ASSERT_GE(pos, 0);
        // CharPosAtPoint returns a document position, so StartCurs is subtracted to index into the
        // section's Buff.
        EXPECT_TRUE(IsUtf8Boundary(buff, size_t(pos - page.Section->StartCurs))) << "x " << x;
        ++checked;
    }
    // Confirms the loop actually probed more than 100 points.
    EXPECT_GT(checked, 100);
}

} // namespace
} // namespace morvel::htmlview::testing
