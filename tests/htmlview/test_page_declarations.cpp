// Where a page's encoding comes from: its markup as the tokenizer reads it,
// a META late in the page from its place on, and bytes no encoding holds.
#include "htmlview/forms/form.h"
#include "htmlview/forms/form_controls.h"
#include "htmlview/layout/document_dump.h"
#include "htmlview/parse/page_charset.h"
#include "htmlview/parse/page_decoder.h"
#include "parser_fixture.h"
#include "viewer_fixture.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

#include <string_view>

namespace morvel::htmlview::testing {
namespace {

// Encodes UTF-8 test text into the named encoding with Qt's encoder; the expectation fails a case
// whose text the encoding cannot hold, so a page cannot lose characters before it reaches the
// parser unnoticed.
std::string Encoded(const char* encoding, const std::string& utf8)
{
    QStringEncoder encoder(encoding);
    const QByteArray bytes = encoder.encode(QString::fromUtf8(utf8));
    EXPECT_FALSE(encoder.hasError()) << encoding << " holds " << utf8;
    return bytes.toStdString();
}

const std::string Russian = "Съешь же ещё этих мягких французских булок";
const std::string Japanese = "いろはにほへと、日本語です。";
// The UTF-8 bytes of the replacement character, which these tests expect a decoded document to
// hold wherever the page's bytes form no character of its encoding.
const std::string Fffd = "\xEF\xBF\xBD";

// One page in two spellings: in page a charset is named inside a comment, script, style sheet,
// attribute value or past the head; in plain the attribute name becomes xxxxxxx, the same length,
// so both parse to a document equal to the byte unless the hidden name is taken as a declaration.
struct TDistractedPage {
    const char* why;
    const char* encoding; // of the page's bytes
    std::string page;     // with a charset named where no tag is
    std::string plain;    // the same page, the name spelt so that it names none
};

// Each distraction keeps its length in the plain page: the documents are
// then equal to the byte.
const TDistractedPage DistractedPages[] = {
    {"a commented META before the title of a UTF-8 page", "UTF-8",
     "<html><head><!-- old: <meta charset=windows-1251> --><title>" + Russian + "</title></head><p>" + Russian,
     "<html><head><!-- old: <meta xxxxxxx=windows-1251> --><title>" + Russian + "</title></head><p>" + Russian},
    {"a commented META before the real one", "windows-1251",
     "<head><!-- <meta charset=iso-8859-2> --><meta charset=windows-1251><title>" + Russian + "</title><p>" + Russian,
     "<head><!-- <meta xxxxxxx=iso-8859-2> --><meta charset=windows-1251><title>" + Russian + "</title><p>" + Russian},
    {"a META a script writes", "UTF-8",
     "<head><script>document.write('<meta charset=\"iso-8859-1\">')</script><title>" + Japanese + "</title><p>" +
         Japanese,
     "<head><script>document.write('<meta xxxxxxx=\"iso-8859-1\">')</script><title>" + Japanese + "</title><p>" +
         Japanese},
    {"a META in a style sheet", "KOI8-R",
     "<head><style>/* <meta charset=utf-8> */</style><meta charset=koi8-r><p>" + Russian,
     "<head><style>/* <meta xxxxxxx=utf-8> */</style><meta charset=koi8-r><p>" + Russian},
    {"a META in an attribute value", "UTF-8", "<head><img alt='<meta charset=koi8-r>'><p>" + Japanese,
     "<head><img alt='<meta xxxxxxx=koi8-r>'><p>" + Japanese},
    {"a commented META past the head", "UTF-8",
     "<p>" + std::string(1100, 'x') + "<p>" + Japanese + "<!-- <meta charset=euc-jp> --><p>" + Japanese,
     "<p>" + std::string(1100, 'x') + "<p>" + Japanese + "<!-- <meta xxxxxxx=euc-jp> --><p>" + Japanese},
};

// Each distracted page must give the plain page's dump and title, so a charset named where the
// tokenizer sees no tag changes neither how the page is read nor what it shows.
TEST(PageDeclarations, ACharsetNamedWhereNoTagIsDecidesNothing)
{
    for (const TDistractedPage& c : DistractedPages) {
        TParsedPage plain;
        // The plain spelling is parsed first and serves as the reference for its twin.
        const std::string expected = plain.Parse(Encoded(c.encoding, c.plain));
        TParsedPage page;
        EXPECT_EQ(page.Parse(Encoded(c.encoding, c.page)), expected) << c.why;
        EXPECT_EQ(page.Parser.Title, plain.Parser.Title) << c.why;
        // The document reports UTF8_CHARSET even for the windows-1251 and KOI8-R pages, so the
        // document holds decoded text whatever the page's bytes were.
        EXPECT_EQ(page.Doc.Document.Charset, UTF8_CHARSET) << c.why;
    }
}

// DeclaredCharset returns the declared name folded to lower case, or an empty string when no META
// counts. The 1024-byte window is traced by the two position cases: "<p>" plus 1030 x puts the tag
// at byte 1033, outside it, while "<p>" plus 1000 x puts it at byte 1003, inside. A name no
// converter knows does not end the search: the next META is taken, so x-none then big5 gives big5.
TEST(PageDeclarations, TheFirstMetaTheTokenizerMeetsInTheHeadDecides)
{
    struct Case {
        const char* why;
        std::string page;
        std::string charset;
    };
    const Case cases[] = {
        {"a charset attribute", "<meta charset=\"KOI8-R\">", "koi8-r"},
        {"a content type", "<meta http-equiv=Content-Type content='text/html; charset=EUC-KR'>", "euc-kr"},
        {"a content without its http-equiv names nothing", "<meta name=x content='text/html; charset=euc-kr'>", ""},
        {"a name no converter knows is passed over", "<meta charset=x-none><meta charset=big5>", "big5"},
        {"a comment", "<!-- <meta charset=big5> -->", ""},
        {"a script", "<script>x='<meta charset=big5>'</script><meta charset=gbk>", "gbk"},
        {"a style sheet", "<style><meta charset=big5></style>", ""},
        {"an attribute value", "<a title=\"<meta charset=big5>\">", ""},
        {"a tag that starts past the first 1024 bytes", "<p>" + std::string(1030, 'x') + "<meta charset=big5>", ""},
        {"a tag that starts in them", "<p>" + std::string(1000, 'x') + "<meta charset=big5>", "big5"},
        {"folded as ASCII", "<META CHARSET=ISO-8859-9>", "iso-8859-9"},
    };
    // Only the page's bytes are given, with no parser state, so each case tests the scan of the
    // markup alone.
    for (const Case& c : cases)
        EXPECT_EQ(DeclaredCharset(c.page), c.charset) << c.why;
}

// UTF-32 is no encoding of the web: a META naming it is passed over.
TEST(PageDeclarations, Utf16NamedInAMetaReadsAsUtf8)
{
    // The body is already UTF-8, so a page that says UTF-16 in an ASCII META can only be read
    // correctly as UTF-8.
    const std::string body = "<p>Gr\xC3\xBC\xC3\x9F"
                             "e \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";
    // The twin declares UTF-8 outright; every UTF-16 spelling must give its dump.
    TParsedPage twin;
    const std::string expected = twin.Parse("<meta charset=utf-8>" + body);
    // The names mix aliases and letter case, and none of them may lead to UTF-16 decoding.
    for (const char* name : {"ucs-2", "csUnicode", "unicode", "UTF-16", "utf-16le", "utf-16be", "iso-10646-ucs-2"}) {
        TParsedPage page;
        EXPECT_EQ(page.Parse(std::string("<meta charset=") + name + ">" + body), expected) << name;
        // PageEncoding sees only the META here, and still reports TPageText::Utf8 rather than a
        // decoded UTF-16 page.
        EXPECT_EQ(PageEncoding(std::string("<meta charset=") + name + ">").Text, TPageText::Utf8) << name;
    }
}

// A META past the head: the text before it keeps the encoding it was read
// in, the text after it is read in the one it names.
TEST(PageDeclarations, AMetaPastTheHeadAppliesFromItsPlaceOn)
{
    // The head declares nothing and holds a byte that starts no UTF-8 sequence, so the page begins
    // as bytes; the 1100 x push the later META past the first 1024 bytes, out of reach of the head
    // scan.
    const std::string head = "<html><head><title>caf\xE9</title></head><body><p>" + std::string(1100, 'x');
    const std::string meta = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">";
    const std::string after = "<p>" + Russian + "<form><input name=a value='" + Russian + "'></form>";
    TParsedPage page;
    // Only the part after the META is windows-1251; the text before it stays in the page's first
    // reading.
    const std::string dump = page.Parse(head + "<p>caf\xE9 cr\xE8me" + meta + Encoded("windows-1251", after));
    TParsedPage twin;
    // The twin is all UTF-8, and is used only for the dump line of the Russian paragraph after the
    // META.
    const std::string expected = twin.Parse("<meta charset=utf-8>" + std::string("<title>caf\xC3\xA9</title><p>") +
                                            std::string(1100, 'x') + "<p>caf\xC3\xA9 cr\xC3\xA8me" + after);
    std::string missing;
    // The dump escapes bytes past ASCII, so the paragraph before the META must still show its
    // original single bytes.
    EXPECT_TRUE(HasLinesInOrder(dump, {"    Text \"caf\\xE9 cr\\xE8me\""}, missing)) << "8-bit before it\n" << dump;
    // The last Text line of the twin is the Russian paragraph; only its first line is looked for
    // in the page's dump.
    const std::string russianLine = expected.substr(expected.rfind("    Text"));
    EXPECT_NE(dump.find(russianLine.substr(0, russianLine.find('\n'))), std::string::npos) << "UTF-8 after it\n"
                                                                                           << dump;
    EXPECT_EQ(page.Doc.Document.Charset, UTF8_CHARSET);
    // The title is given in UTF-8 even though the paragraph beside it in the body keeps its raw
    // bytes.
    EXPECT_EQ(page.Parser.Title, "caf\xC3\xA9") << "the document's title in its encoding";
    ASSERT_EQ(page.Doc.Document.HtmlFormList.size(), 1u);
    // The input's value comes after the META, so its windows-1251 bytes must be decoded to the
    // same UTF-8 as the source text.
    EXPECT_EQ(page.Doc.Document.HtmlFormList[0]->FormControlObjs[0]->ControlValue, Russian);

    // A page whose head declared its encoding keeps it past a later META.
    const std::string body =
        "<p>" + std::string(1100, 'x') + "<p>" + Russian + "<meta charset=windows-1251><p>" + Russian;
    TParsedPage declaredTwin;
    const std::string declaredExpected = declaredTwin.Parse("<meta charset=utf-8>" + body);
    TParsedPage declared;
    EXPECT_EQ(declared.Parse(Encoded("KOI8-R", "<meta charset=koi8-r>" + body)), declaredExpected);
}

// The text a form shows: its controls' values, options and lines.
std::vector<std::string> FormTexts(const TSectionList& document)
{
    std::vector<std::string> texts;
    for (const auto& form : document.HtmlFormList)
        for (const auto& owned : form->FormControlObjs) {
            const TFormControlObj* control = owned.get();
            texts.push_back(control->ControlValue);
            // Only list boxes and text areas add more than the value; any other control gives one
            // entry.
            if (const auto* list = dynamic_cast<const TListBoxFormControlObj*>(control))
                for (const TOptionObj& option : list->Options)
                    texts.push_back(option.Text + "|" + option.Value);
            if (const auto* area = dynamic_cast<const TTextAreaFormControlObj*>(control))
                texts.insert(texts.end(), area->InitialLines.begin(), area->InitialLines.end());
        }
    return texts;
}

// The same windows-1251 page declared by a content type and by META charset must give the UTF-8
// twin's dump, title and form texts.
TEST(PageDeclarations, AWindowsCodePageOfAContentTypeReadsTheFormAndTheTitle)
{
    const std::string body = "<title>Привет, мир!</title></head><body><p>Текст<form><input name=a value='Привет, мир!'>"
                             "<select name=s><option value='ёж'>Ёлка<option>Ель</select>"
                             "<textarea name=t>Строка один\nСтрока два</textarea></form></body></html>";
    TParsedPage twin;
    const std::string expected = twin.Parse("<html><head><meta charset=utf-8>" + body);
    // Three controls give three values and the select's two options two more, so 7 leaves two for
    // the text area's lines; the check also keeps two empty form lists from comparing equal.
    ASSERT_EQ(FormTexts(twin.Doc.Document).size(), 7u);
    for (const char* declaration : {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">",
                                    "<meta charset=windows-1251>"}) {
        TParsedPage page;
        EXPECT_EQ(page.Parse(Encoded("windows-1251", "<html><head>" + std::string(declaration) + body)), expected)
            << declaration;
        EXPECT_EQ(page.Parser.Title, "Привет, мир!") << declaration;
        EXPECT_EQ(FormTexts(page.Doc.Document), FormTexts(twin.Doc.Document)) << declaration;
        // Both declarations leave the document in UTF-8.
        EXPECT_EQ(page.Doc.Document.Charset, UTF8_CHARSET) << declaration;
    }
}

// A page that declares nothing, read as UTF-8 by its head: its invalid
// bytes are replacement characters, and a META after them applies from its
// own place on.
TEST(PageDeclarations, AMetaPastInvalidBytesOfAUtf8PageAppliesFromItsPlaceOn)
{
    // The head reads as UTF-8 because its only byte past ASCII is a valid sequence, so the invalid
    // bytes after it are repaired rather than the page being read as bytes.
    const std::string head = "<p>caf\xC3\xA9 " + std::string(1100, 'x');
    const std::string meta = "<meta http-equiv=Content-Type content='text/html; charset=windows-1251'>";
    const std::string after = "<p>" + Russian;
    // Traced against repaired: a byte that starts nothing gives one replacement, a three-byte
    // start cut by "C" gives one, and the two-byte overlong pair gives two, since its first byte
    // starts no sequence.
    const std::string invalid = std::string("<p>A\xFF") + "B\xE2\x82" + "C\xC0\xAF" + "D";
    const std::string repaired = "<p>A" + Fffd + "B" + Fffd + "C" + Fffd + Fffd + "D";
    TParsedPage page;
    // ParseInBatches is given head.size(), so the head arrives whole before the invalid bytes and
    // the META, which lie past the first 1024 bytes.
    const std::string dump = page.ParseInBatches(head + invalid + meta + Encoded("windows-1251", after), head.size());
    TParsedPage twin;
    // After the META the windows-1251 bytes must read as the twin's UTF-8 Russian, with the META
    // itself still in the document.
    EXPECT_EQ(dump, twin.Parse("<meta charset=utf-8>" + head + repaired + meta + after));
}

// The head's lone 8-bit byte makes the page bytes; the UTF-8 META past the head then leaves the
// first paragraph raw and decodes what follows it.
TEST(PageDeclarations, AUtf8MetaPastTheHeadOfAn8BitPageRepairsTheTextAfterIt)
{
    TParsedPage page;
    const std::string dump = page.Parse("<p>caf\xE9 " + std::string(1100, 'x') + "<meta charset=utf-8><p>A\xFF" +
                                        "B\xE2\x82" + "C\xC0\xAF" + "D \xC3\xA9");
    std::string missing;
    // In the expected second line four replacement characters stand for the four invalid units,
    // and the valid two-byte sequence at the end stays as it was.
    EXPECT_TRUE(HasLinesInOrder(dump,
                                {"    Text \"caf\\xE9 " + std::string(1100, 'x') + "\"",
                                 "    Text \"A\\xEF\\xBF\\xBDB\\xEF\\xBF\\xBDC\\xEF\\xBF\\xBD\\xEF\\xBF\\xBDD "
                                 "\\xC3\\xA9\""},
                                missing))
        << missing << "\n"
        << dump;
}

// This META sits in the body but inside the first 1024 bytes, so the head scan finds it and the
// text before it is decoded too, unlike a META past that window.
TEST(PageDeclarations, TextBeforeAMetaInTheBodyReadsInItsEncoding)
{
    const std::string body = "<p>Привет<meta http-equiv=Content-Type content='text/html; charset=windows-1251'><p>мир";
    TParsedPage twin;
    const std::string expected = twin.Parse("<meta charset=utf-8>" + body);
    TParsedPage page;
    EXPECT_EQ(page.Parse(Encoded("windows-1251", body)), expected);
}

// Bytes an encoding does not hold, each before markup and text that must
// survive it.
struct TInvalidByte {
    const char* encoding;
    std::string bytes;       // no character of the encoding
    std::string replacement; // what the document holds for them
    std::string text;        // characters of the encoding
};

// clang-format off
const TInvalidByte InvalidBytes[] = {
    {"Shift_JIS", "\xFF", Fffd, "日本語です"},
    {"Shift_JIS", "\x81", Fffd, "日本語です"}, // a lead byte before "<"
    {"EUC-JP", "\xFF", Fffd, "日本語です"},
    {"EUC-JP", "\xB0", Fffd, "日本語です"},
    {"EUC-KR", "\xFF", Fffd, "다람쥐 헌 쳇바퀴"},
    {"EUC-KR", "\xB0", Fffd, "다람쥐 헌 쳇바퀴"},
    {"GB18030", "\xFF", Fffd, "我能吞下玻璃 𠀀"},
    {"GBK", "\x81", Fffd, "我能吞下玻璃"},
    {"Big5", "\xA1", Fffd, "我能吞下玻璃"},
    {"UTF-8", "\xFF", Fffd, "日本語 다람쥐"},
};
// clang-format on

std::string Why(const TInvalidByte& c)
{
    // Labels a case with its encoding and its first byte as a decimal number, the byte being
    // unprintable.
    return std::string(c.encoding) + " byte " + std::to_string(unsigned(static_cast<unsigned char>(c.bytes[0])));
}

// Each page declares its encoding, puts the invalid byte after "AB" and then encoded markup; it
// must parse like the UTF-8 twin with the replacement in the byte's place.
TEST(PageDecoder, AnInvalidByteIsAReplacementCharacterAndReadingGoesOn)
{
    for (const TInvalidByte& c : InvalidBytes) {
        const std::string tail = "<b>x</b>CD " + c.text + "</p><p>second paragraph</p>";
        TParsedPage twin;
        const std::string expected = twin.Parse("<meta charset=utf-8><p>AB" + c.replacement + tail);
        TParsedPage page;
        EXPECT_EQ(
            page.Parse(std::string("<meta charset=") + c.encoding + "><p>AB" + c.bytes + Encoded(c.encoding, tail)),
            expected)
            << Why(c);
    }
}

// Decodes each page whole and then split into two pieces at every inner position; all splits must
// give the whole text, the replacement and the NUL byte included.
TEST(PageDecoder, EveryBatchBoundaryGivesTheSameText)
{
    for (const TInvalidByte& c : InvalidBytes) {
        if (c.replacement != Fffd)
            continue; // not decoded
        // The NUL is kept as text, not taken as the end of the page.
        const std::string nul(1, '\0');
        const std::string page = "AB" + c.bytes + Encoded(c.encoding, "<b>" + c.text + "</b>") + nul + "z";
        TPageDecoder whole(c.encoding);
        whole.Decode(page);
        EXPECT_EQ(whole.Text(), "AB" + Fffd + "<b>" + c.text + "</b>" + nul + "z") << Why(c);
        // Cuts run from 1 to size - 1, so each piece holds at least one byte.
        for (size_t cut = 1; cut < page.size(); ++cut) {
            TPageDecoder batches(c.encoding);
            batches.Decode(std::string_view(page).substr(0, cut));
            batches.Decode(std::string_view(page).substr(cut));
            EXPECT_EQ(batches.Text(), whole.Text()) << Why(c) << " cut at " << cut;
        }
    }
}

// A page that ends inside a sequence (a lead byte, the last of the page)
// ends in the replacement character, streamed or decoded whole.
TEST(PageDecoder, ASequenceThePagesEndCutsOffIsAReplacementCharacter)
{
    for (const TInvalidByte& c : InvalidBytes) {
        if (c.replacement != Fffd)
            continue; // not decoded
        TPageDecoder streamed(c.encoding);
        streamed.Decode("AB" + c.bytes);
        streamed.Finish();
        EXPECT_EQ(streamed.Text(), "AB" + Fffd) << Why(c);
        // DecodeWhole on the decoder used above must not carry its earlier state: "CD" followed by
        // the byte gives "CD" plus one replacement, nothing left from before.
        EXPECT_EQ(streamed.DecodeWhole("AB" + c.bytes + "\n"), "AB" + Fffd + "\n") << Why(c);
        EXPECT_EQ(streamed.DecodeWhole("CD" + c.bytes), "CD" + Fffd) << Why(c);
    }
}

// Invalid UTF-8: one replacement character for each byte that starts no
// sequence and for each longest start of one that the next byte breaks.
struct TInvalidUtf8 {
    const char* why;
    std::string bytes;
    int replacements;
};

// clang-format off
const TInvalidUtf8 InvalidUtf8[] = {
    {"a byte that starts nothing", "\xFF", 1},
    {"a lone continuation byte", "\x80", 1},
    {"a 2-byte sequence cut short", "\xC3", 1},
    {"a 3-byte sequence cut short", "\xE2\x82", 1},
    {"a 4-byte sequence cut short", "\xF0\x9F\x98", 1},
    {"an overlong slash", "\xC0\xAF", 2},
    {"a surrogate", "\xED\xA0\x80", 3},
    {"a code past U+10FFFF", "\xF4\x90\x80\x80", 4},
    {"a sequence cut short by the lead of another", "\xE2\x82\xF0\x9F\x98", 2},
};
// clang-format on

std::string Replacements(int count)
{
    // Concatenates count copies of the replacement character; zero gives an empty string.
    std::string text;
    for (int i = 0; i < count; ++i)
        text += Fffd;
    return text;
}

// The bytes inside the text and at the very end of the page.
std::string Utf8Body(const std::string& bytes)
{
    // The bytes appear once before markup and once as the last bytes of the page, so both a break
    // by the next byte and a cut by the page's end are tested.
    return "<p>AB" + bytes + "<b>x</b>CD 日本語</p><p>second " + bytes;
}

TEST(PageDecoder, EachInvalidUtf8SequenceIsAReplacementCharacterAndReadingGoesOn)
{
    // UTF-8 is declared either by META or by the byte-order mark, and each invalid sequence must
    // give its count of replacements under both.
    for (const std::string& declaration : {std::string("<meta charset=utf-8>"), std::string(Utf8Bom)})
        for (const TInvalidUtf8& c : InvalidUtf8) {
            TParsedPage twin;
            const std::string expected = twin.Parse(declaration + Utf8Body(Replacements(c.replacements)));
            TParsedPage page;
            EXPECT_EQ(page.Parse(declaration + Utf8Body(c.bytes)), expected) << c.why << " after " << declaration;
        }
}

TEST(PageDecoder, AUtf8PageGivesTheSameTextAtEveryBatchBoundary)
{
    // Past the head, so that the text is read batch by batch.
    const std::string head = "<meta charset=utf-8><p>" + std::string(1100, 'x') + "<p>caf\xC3\xA9";
    for (const TInvalidUtf8& c : InvalidUtf8) {
        TParsedPage twin;
        const std::string expected = twin.Parse(head + Utf8Body(Replacements(c.replacements)));
        const std::string page = head + Utf8Body(c.bytes);
        // Cuts start two bytes before the head's end, so the valid sequence is split too, and run
        // to the last byte, so each byte of each invalid sequence falls at a boundary once.
        for (size_t cut = head.size() - 2; cut < page.size(); ++cut) {
            TParsedPage batches;
            EXPECT_EQ(batches.ParseInBatches(page, cut), expected) << c.why << " cut at " << cut;
        }
    }
}

TEST(PageDecoder, TheViewerFedInSmallBatchesShowsTheTextAfterAnInvalidByte)
{
    // Batches of three bytes cut multi-byte characters and sequences in many places.
    TViewerFixture f;
    f.Viewer->ParseBatch = 3;
    // Past the head, so that the decoder reads the rest batch by batch.
    const std::string head = "<p>" + std::string(1100, 'x') + "<p>AB";
    const std::string tail = "<b>x</b>CD 다람쥐 헌 쳇바퀴에 타고파</p><p>second paragraph</p>";
    // The twin holds the replacement character itself where the other pages hold the invalid byte.
    f.Viewer->OpenHtmlFile(f.Write("twin.htm", "<meta charset=utf-8>" + head + Fffd + tail));
    const std::string expected = DumpDocument(f.Viewer->Document());
    // The same page in EUC-KR and in UTF-8, each with the same invalid byte after "AB", must show
    // the twin's document.
    for (const std::string encoding : {"euc-kr", "utf-8"}) {
        f.Viewer->OpenHtmlFile(f.Write(encoding + ".htm", "<meta charset=" + encoding + ">" + head + "\xFF" +
                                                              Encoded(encoding.c_str(), tail)));
        EXPECT_EQ(DumpDocument(f.Viewer->Document()), expected) << encoding;
    }
}

} // namespace
} // namespace morvel::htmlview::testing
