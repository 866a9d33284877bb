/*
 * Checks WriteRtf mostly by round trip: a QTextDocument is built, written to RTF and read back
 * with ReadRtf, and the dump before must equal the dump after; some cases also look for a fixed
 * piece in the RTF text itself. DocumentBuilder and the chars and para helpers build the
 * documents, and roundTrip passes a start, an end and RtfWriteOptions through to the writer.
 * Further tests write part of the text, pictures held as document resources, the plainRtf option
 * and a link's format.
 */
#include "components/widgets/rtf/rtf_writer.h"

#include "components/widgets/rtf/rtf_reader.h"

#include "rtf_dump.h"
#include "scratch_folder.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace morvel {
namespace {

using test::dump;

// Runs are "text" pieces with a format; a "\n" piece starts a paragraph in
// the given paragraph format.
class DocumentBuilder {
public:
    // One cursor, starting at the document's beginning, serves every call, so each piece lands
    // right after the one before.
    explicit DocumentBuilder(QTextDocument& document) : cursor_(&document) {}

    DocumentBuilder& Text(const QString& text, const QTextCharFormat& format = {})
    {
        cursor_.insertText(text, format);
        return *this;
    }
    // insertBlock starts a new paragraph and moves the cursor into it; later Text calls fill that
    // paragraph.
    DocumentBuilder& Paragraph(const QTextBlockFormat& format = {})
    {
        cursor_.insertBlock(format);
        return *this;
    }
    // Sets the paragraph the cursor is in, which is how the first paragraph, one no insertBlock
    // made, gets its format.
    DocumentBuilder& Format(const QTextBlockFormat& format)
    {
        cursor_.setBlockFormat(format);
        return *this;
    }

private:
    QTextCursor cursor_;
};

// Lets a case give a character format as an inline lambda that sets only the properties under
// test.
QTextCharFormat chars(const std::function<void(QTextCharFormat&)>& set)
{
    QTextCharFormat format;
    set(format);
    return format;
}

// Margins and text indent go in the same units the dump prints; a negative first-line indent is a
// hanging one.
QTextBlockFormat para(Qt::Alignment alignment, double left = 0, double right = 0, double first = 0)
{
    QTextBlockFormat format;
    format.setAlignment(alignment);
    format.setLeftMargin(left);
    format.setRightMargin(right);
    format.setTextIndent(first);
    return format;
}

// An end of -1 writes through to the end of the document; when the RTF fails to read back it is
// printed.
std::string roundTrip(const QTextDocument& document, int start = 0, int end = -1, const RtfWriteOptions& options = {})
{
    const std::string rtf = WriteRtf(document, start, end, options);
    QTextDocument again;
    EXPECT_TRUE(ReadRtf(rtf, again)) << rtf;
    return dump(again);
}

struct RoundTripCase {
    const char* why;
    std::function<void(DocumentBuilder&)> build;
    std::string expected;    // the dump of the document, before and after
    std::string rtfContains; // a piece the RTF must hold
};

TEST(RtfWriter, DocumentsReadBackAsTheyWere)
{
    const auto bold = chars([](QTextCharFormat& f) { f.setFontWeight(QFont::Bold); });
    const RoundTripCase cases[] = {
        {"an empty document", [](DocumentBuilder&) {}, "", "{\\rtf1\\ansi"},
        {"plain text", [](DocumentBuilder& b) { b.Text("Hello world"); }, "Hello world", "Hello world"},
        {"each character format",
         [&](DocumentBuilder& b) {
             // The run at 14.5 points is written as \fs29 half points, and its dump shows pt=15.
             b.Text("b", bold)
                 .Text("i", chars([](QTextCharFormat& f) { f.setFontItalic(true); }))
                 .Text("u", chars([](QTextCharFormat& f) { f.setFontUnderline(true); }))
                 .Text("s", chars([](QTextCharFormat& f) { f.setFontStrikeOut(true); }))
                 .Text("pt", chars([](QTextCharFormat& f) { f.setFontPointSize(14.5); }))
                 .Text("red", chars([](QTextCharFormat& f) { f.setForeground(QColor(255, 0, 0)); }))
                 .Text("font", chars([](QTextCharFormat& f) { f.setFontFamilies({"Courier New"}); }))
                 .Text("all", chars([](QTextCharFormat& f) {
                           f.setFontWeight(QFont::Bold);
                           f.setFontItalic(true);
                           f.setForeground(QColor(0, 128, 255));
                           f.setFontFamilies({"Crème Sans"});
                       }))
                 .Text("plain");
         },
         "<b|b><i|i><u|u><s|s><pt=15|pt><#ff0000|red><font=Courier New|font>"
         "<b i #0080ff font=Crème Sans|all>plain",
         "\\fs29"},
        {"colours and fonts used twice share one table entry",
         [](DocumentBuilder& b) {
             // Red is used for a and c, so the table holds the empty automatic entry and a single
             // red one.
             const auto red = chars([](QTextCharFormat& f) { f.setForeground(QColor(255, 0, 0)); });
             b.Text("a", red).Text("b").Text("c", red);
         },
         "<#ff0000|a>b<#ff0000|c>", "{\\colortbl ;\\red255\\green0\\blue0;}"},
        {"paragraph alignment and indents",
         [](DocumentBuilder& b) {
             // The indents 48, 96 and -24 are written as 720, 1440 and -360 twips, fifteen twips
             // to each unit.
             b.Format(para(Qt::AlignHCenter))
                 .Text("centre")
                 .Paragraph(para(Qt::AlignRight))
                 .Text("right")
                 .Paragraph(para(Qt::AlignJustify))
                 .Text("justified")
                 .Paragraph(para(Qt::AlignLeft, 48, 96, -24))
                 .Text("indented")
                 .Paragraph(para(Qt::AlignLeft))
                 .Text("left");
         },
         "[qc]centre\n[qr]right\n[qj]justified\n[li=48 ri=96 fi=-24]indented\nleft", "\\li720\\ri1440\\fi-360"},
        {"empty paragraphs stay", [](DocumentBuilder& b) { b.Text("a").Paragraph().Paragraph().Text("b").Paragraph(); },
         "a\n\nb\n", "\\par"},
        {"Windows-1252 text as \\'hh", [](DocumentBuilder& b) { b.Text(QStringLiteral("café € ÿ")); }, "café € ÿ",
         "caf\\'e9 \\'80 \\'ff"},
        {"characters outside Windows-1252 as \\uN", [](DocumentBuilder& b) { b.Text(QStringLiteral("Ωmega ‑ 😊")); },
         "Ωmega ‑ 😊", "\\u937?mega \\u8209? \\u-10179?\\u-8694?"},
        {"braces and backslashes are text", [&](DocumentBuilder& b) { b.Text("{\\rtf1 \\b x}").Text("\\}{", bold); },
         "{\\rtf1 \\b x}<b|\\}{>", "\\{\\\\rtf1 \\\\b x\\}"},
        {"tabs and line breaks", [](DocumentBuilder& b) { b.Text(QStringLiteral("a\tb\u2028c")); }, "a\tb\u2028c",
         "a\\tab b\\line c"},
        {"text after a word keeps its leading space and digits", [&](DocumentBuilder& b) { b.Text(" 1 2", bold); },
         "<b| 1 2>", "\\b  1 2"},
    };
    for (const RoundTripCase& c : cases) {
        QTextDocument document;
        DocumentBuilder builder(document);
        c.build(builder);
        EXPECT_EQ(dump(document), c.expected) << c.why;
        EXPECT_EQ(roundTrip(document), c.expected) << c.why;
        // Prints the whole RTF on failure, so a missing piece can be found in it.
        EXPECT_NE(WriteRtf(document).find(c.rtfContains), std::string::npos) << c.why << "\n" << WriteRtf(document);
    }
}

TEST(RtfWriter, ReadDocumentsWriteBackTheSame)
{
    // Each fixture is read once, then written and read again; the second dump must equal the
    // first.
    for (const char* name : {"styled.rtf", "picture_png.rtf", "picture_jpeg.rtf", "picture_bin.rtf"}) {
        QTextDocument document;
        ASSERT_TRUE(ReadRtf(test::readFile(std::string(MORVEL_TEST_DATA) + "/rtf/" + name), document)) << name;
        EXPECT_EQ(roundTrip(document), dump(document)) << name;
    }
}

TEST(RtfWriter, SelectionOnly)
{
    // Positions: "first " takes 0 to 5, the bold "line" 6 to 9, the paragraph end 10, and "second"
    // starts at 11.
    QTextDocument document;
    DocumentBuilder(document)
        .Format(para(Qt::AlignHCenter))
        .Text("first ")
        .Text("line", chars([](QTextCharFormat& f) { f.setFontWeight(QFont::Bold); }))
        .Paragraph(para(Qt::AlignRight))
        .Text("second");
    // Ranges run from start up to end: 8 to 14 takes "ne", the paragraph end and "sec"; 0 to 11
    // takes the end at 10, so an empty right-aligned paragraph follows; even an empty range writes
    // its paragraph's format.
    struct {
        const char* why;
        int start, end;
        std::string expected;
    } const cases[] = {
        {"inside one run", 1, 4, "[qc]irs"},
        {"across runs", 4, 8, "[qc]t <b|li>"},
        {"across a paragraph end", 8, 14, "[qc]<b|ne>\n[qr]sec"},
        {"up to a paragraph end", 0, 11, "[qc]first <b|line>\n[qr]"},
        {"an empty selection", 3, 3, "[qc]"},
        {"past the end is cut", 11, 1000, "[qr]second"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(roundTrip(document, c.start, c.end), c.expected) << c.why;
}

TEST(RtfWriter, Pictures)
{
    // A 4 by 3 image with one blue pixel at (1, 2), so the pixel-exact compare after reading back
    // notices a lost or moved pixel.
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(QColor(255, 0, 0));
    image.setPixelColor(1, 2, QColor(0, 0, 255));
    QTextDocument document;
    document.addResource(QTextDocument::ImageResource, QUrl("picture"), image);
    QTextImageFormat format;
    format.setName("picture");
    // 8 by 6 is the display size: the RTF carries 4 and 3 as the picture's own pixels and 120 and
    // 90, fifteen twips a unit, as its goal.
    format.setWidth(8);
    format.setHeight(6);
    QTextCursor cursor(&document);
    cursor.insertText("a");
    cursor.insertImage(format);
    cursor.insertText("b");
    // One without a size shows at its own.
    QTextImageFormat ownSize;
    ownSize.setName("picture");
    cursor.insertImage(ownSize);
    // A picture whose data is gone is left out.
    QTextImageFormat missing;
    missing.setName("missing");
    cursor.insertImage(missing);

    const std::string rtf = WriteRtf(document);
    EXPECT_NE(rtf.find("\\pngblip\\picw4\\pich3\\picwgoal120\\pichgoal90"), std::string::npos) << rtf;
    QTextDocument again;
    ASSERT_TRUE(ReadRtf(rtf, again));
    // The picture with no resource is absent from the dump, the sized one shows at 8 by 6 and the
    // unsized one at its own 4 by 3.
    EXPECT_EQ(dump(again), "a<img 8x6>b<img 4x3>");
    QTextCursor first(&again);
    // "a" sits at 0 and the picture at 1, so the format at position 2, that of the character
    // before it, is the picture's.
    first.setPosition(2);
    const QImage read =
        again.resource(QTextDocument::ImageResource, QUrl(first.charFormat().toImageFormat().name())).value<QImage>();
    // Both sides are compared in ARGB32, so the format the reader stores the image in does not
    // matter.
    EXPECT_EQ(read.convertToFormat(QImage::Format_ARGB32), image);

    // With pictures off, neither picture is written and only the text reads back.
    EXPECT_EQ(roundTrip(document, 0, -1, {.pictures = false, .plainRtf = false}), "ab");
}

TEST(RtfWriter, PlainRtfLeavesOutTheCodePageWord)
{
    QTextDocument document;
    document.setPlainText(QStringLiteral("café"));
    // By default the header names code page 1252; with plainRtf no \ansicpg word appears, yet é
    // still reads back.
    EXPECT_NE(WriteRtf(document).find("\\ansicpg1252"), std::string::npos);
    const std::string plain = WriteRtf(document, 0, -1, {.pictures = true, .plainRtf = true});
    EXPECT_EQ(plain.find("\\ansicpg"), std::string::npos) << plain;
    EXPECT_EQ(roundTrip(document, 0, -1, {.pictures = true, .plainRtf = true}), "café");
}

TEST(RtfWriter, LinksAreWrittenAsText)
{
    QTextDocument document;
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref("http://x");
    link.setFontUnderline(true);
    link.setForeground(QColor(0, 0, 255));
    DocumentBuilder(document).Text("see ").Text("http://x", link);
    // Neither the anchor nor the link's underline and colour come back: the dump shows the words
    // alone.
    EXPECT_EQ(roundTrip(document), "see http://x");
}

} // namespace
} // namespace morvel
