// Telling a genuine file of a kind from the noise a wrong password or
// algorithm decrypts to, by its first bytes.

#include "app/core/plausible_kind.h"

#include "tests/components/scratch_folder.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace morvel::test {
namespace {

namespace fs = std::filesystem;

// Encodes a 40 by 30 image filled with one colour in the named Qt format, all in memory, so each
// picture kind has a genuine sample without a file on disk.
std::string picture(const char* format)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(10, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toStdString();
}

// Paints one line of text through a QPdfWriter into a memory buffer; painter.end() is called
// before the bytes are taken so the painting is finished when the buffer is read.
std::string pdf()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QPainter painter(&writer);
    painter.drawText(100, 100, QStringLiteral("Hello PDF"));
    painter.end();
    return bytes.toStdString();
}

// Writes each UTF-16 code unit as two bytes in the chosen order, optionally after the mark U+FEFF;
// e.g. u"A" without a mark gives the bytes 0x41 0x00 little-endian and 0x00 0x41 big-endian.
std::string utf16(const std::u16string& text, bool bigEndian, bool mark)
{
    std::string bytes;
    std::u16string units = text;
    if (mark)
        units.insert(units.begin(), u'\uFEFF');
    for (char16_t unit : units) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

// One sample: its path or made-up name, which decides the kind it must pass as, and its whole
// contents.
struct Genuine {
    std::string name;
    std::string bytes;
};

// Every file of a kind the suites and the shared test data hold, and the
// kinds the fixtures make.
std::vector<Genuine> genuineFiles()
{
    std::vector<Genuine> files;
    // The parent of the shared test data folder, so the walk covers the files of every suite kept
    // beside it.
    const fs::path tests = fs::path(MORVEL_SHARED_TESTDATA).parent_path();
    for (const auto& entry : fs::recursive_directory_iterator(tests)) {
        const std::string name = entry.path().filename().string();
        // Made not to be RTF, to show how its reader copes.
        if (entry.is_regular_file() && name != "broken.rtf" && PlainKindByName(name))
            files.push_back({entry.path().string(), readFile(entry.path().string())});
    }
    // Non-Latin letters and an emoji that takes two UTF-16 units, so the UTF-16 samples are not
    // plain ASCII.
    const std::u16string words = u"Grüße, 日本語 and a 😀 in UTF-16\r\n";
    // Samples the walk may not hold: empty files, an embedded zero byte, UTF-16 with and without a
    // mark, a text under an .rtf name, and backspaces, form feeds and an escape sequence in a
    // text; each name carries an extension of a kind.
    const Genuine made[] = {
        {"made.jpg", picture("JPG")},
        {"made.bmp", picture("BMP")},
        {"made.png", picture("PNG")},
        {"made.pdf", pdf()},
        {"made.rtf", "{\\rtf1\\ansi Hello RTF\\par}"},
        {"plain-as.rtf", "Hello, a text saved under the wrong name\n"},
        {"made.htm", "<html><body>page</body></html>"},
        {"with-nul.txt", std::string("second\0file\n", 12)},
        {"empty.txt", ""},
        {"empty.jpg", ""},
        {"le-mark.txt", utf16(words, false, true)},
        {"be-mark.txt", utf16(words, true, true)},
        {"le.txt", utf16(u"Plain Latin text in UTF-16 without a mark\r\n", false, false)},
        {"be.txt", utf16(u"Plain Latin text in UTF-16 without a mark\r\n", true, false)},
        {"utf8.htm", "<p>Grüße — ναι — 日本語</p>\n"},
        {"man.txt", "N\bNA\bAM\bME\bE\n\tls - list\f\x1b[0m\n"},
    };
    files.insert(files.end(), std::begin(made), std::end(made));
    return files;
}

TEST(PlausibleKind, GenuineFilesOfEveryKindPass)
{
    const std::vector<Genuine> files = genuineFiles();
    std::vector<TPlainKind> seen;
    for (const Genuine& file : files) {
        SCOPED_TRACE(file.name);
        // An empty reason means the contents are accepted as the kind the name promises; the name
        // serves as both the encrypted and the plain name.
        EXPECT_EQ(ImplausibleReason(file.name, file.name, file.bytes), "");
        // Dereferenced without a check: the walk keeps only names with a kind, and every made name
        // has one.
        seen.push_back(*PlainKindByName(file.name));
    }
    // Each of the five kinds must appear at least once, so no kind's check goes unexercised.
    for (TPlainKind kind : {TPlainKind::Picture, TPlainKind::Page, TPlainKind::Pdf, TPlainKind::Rtf, TPlainKind::Text})
        EXPECT_NE(std::find(seen.begin(), seen.end(), kind), seen.end()) << PlainKindText(kind);
    EXPECT_GT(files.size(), 100u); // the shared pictures and pages were found
}

TEST(PlausibleKind, RandomBlocksAlwaysFail)
{
    // A fixed seed gives the same 1000 blocks on every run, so a failure can be reproduced from
    // its block number.
    std::mt19937 random(20410);
    std::string block(4096, '\0');
    // Each block is 4096 fresh random bytes; in three of every four the first two bytes are then
    // overwritten with a mark, e.g. block 5 (5 % 4 == 1) starts with FF FE.
    for (int i = 0; i < 1000; ++i) {
        for (char& c : block)
            c = static_cast<char>(random());
        // The marks a text or a picture may start with do not make noise pass.
        if (i % 4 == 1)
            block.replace(0, 2, "\xFF\xFE");
        if (i % 4 == 2)
            block.replace(0, 2, "BM");
        if (i % 4 == 3)
            block.replace(0, 2, "\xFE\xFF");
        // ASSERT stops at the first block accepted as any kind, reporting the block number and the
        // kind.
        for (TPlainKind kind :
             {TPlainKind::Picture, TPlainKind::Page, TPlainKind::Pdf, TPlainKind::Rtf, TPlainKind::Text})
            ASSERT_FALSE(LooksLikeKind(kind, block)) << "block " << i << " as " << PlainKindText(kind);
    }
}

TEST(PlausibleKind, KindsByNameAndTheFailureText)
{
    struct Case {
        const char* plainName;
        const char* reason; // for noise; empty: the name promises no kind
    };
    // Twelve low control bytes, which must be refused as every kind a name promises.
    const std::string noise = "\x01\x02\x03\x04\x05\x06\x07\x0e\x0f\x10\x11\x12";
    const Case cases[] = {
        {"IMG_2041.JPG", "x.cpg does not decrypt to a picture: wrong password or algorithm?"},
        {"Photo.jpeg", "x.cpg does not decrypt to a picture: wrong password or algorithm?"},
        {"a.png", "x.cpg does not decrypt to a picture: wrong password or algorithm?"},
        {"INDEX.HTML", "x.cpg does not decrypt to a page: wrong password or algorithm?"},
        {"b.pdf", "x.cpg does not decrypt to a PDF: wrong password or algorithm?"},
        {"c.rtf", "x.cpg does not decrypt to a rich text: wrong password or algorithm?"},
        {"diary.txt", "x.cpg does not decrypt to a text: wrong password or algorithm?"},
        {"notes.doc", ""},
        {"README", ""},
        {"tool.exe", ""},
        // A user's own files under encrypted extensions: no kind of their own.
        {"a.cmp", ""},
        {"scan.CDF", ""},
        {"index.chtml", ""},
        {"photo.cpg_mv", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plainName);
        // Only the encrypted file's base name x.cpg appears in the message, and the kind word
        // follows the plain name: a.png gives "a picture", notes.doc gives no reason at all.
        EXPECT_EQ(ImplausibleReason("/some/folder/x.cpg", c.plainName, noise), c.reason);
    }
}

// Noise of a few bytes passes the text check often enough (at most two
// control bytes) that only a text as long as the proving length judges the
// password; a signature judges at any length.
TEST(PlausibleKind, OnlyChecksThatTellNoiseJudgeThePassword)
{
    struct Case {
        TPlainKind kind;
        std::string head;
        bool judges;
        const char* why;
    };
    // Repeating this 26-byte phrase until the size reaches 600 gives 24 copies, 624 bytes, so the
    // 100, 511 and 512 byte prefixes all come from the same plain text.
    const std::string words = "buy milk, eggs and bread; ";
    std::string page;
    while (page.size() < 600)
        page += words;
    const Case cases[] = {
        {TPlainKind::Text, "x", false, "a one-byte note"},
        {TPlainKind::Text, page.substr(0, 100), false, "a line of shopping"},
        {TPlainKind::Text, page.substr(0, 511), false, "one byte short of the proving length"},
        {TPlainKind::Text, page.substr(0, 512), true, "as long as the proving length"},
        {TPlainKind::Page, page.substr(0, 60), false, "a short page"},
        {TPlainKind::Page, page, true, "a long page"},
        {TPlainKind::Rtf, page.substr(0, 20), false, "a short text saved as rich text"},
        {TPlainKind::Rtf, "{\\rtf1 milk}", true, "a rich text's signature"},
        {TPlainKind::Picture, "\xFF\xD8", true, "too short for any picture's signature"},
        {TPlainKind::Pdf, "%PDF-1.4\n", true, "a PDF's signature"},
        {TPlainKind::Text, "", false, "an empty file says nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(JudgesPassword(c.kind, c.head), c.judges);
        // Proving needs both: the kind's check can tell noise at this length, and the head passes
        // that check.
        EXPECT_EQ(ProvesPassword(c.kind, c.head), c.judges && LooksLikeKind(c.kind, c.head));
    }
    // Short noise that passes the text check proves nothing.
    std::mt19937 random(55);
    std::size_t passed = 0;
    // A thousand random 20-byte notes; any note that passes the text check must still not judge
    // the password.
    for (int i = 0; i < 1000; ++i) {
        std::string note(20, '\0');
        for (char& c : note)
            c = static_cast<char>(random());
        if (LooksLikeKind(TPlainKind::Text, note)) {
            ++passed;
            EXPECT_FALSE(JudgesPassword(TPlainKind::Text, note));
        }
    }
    // If no note ever passed, the length rule would have nothing to guard against in this sample.
    EXPECT_GT(passed, 0u) << "the reason for the length rule";
}

} // namespace
} // namespace morvel::test
