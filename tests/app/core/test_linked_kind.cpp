/*
 * Checks LinkedPaneKind, which takes a file name and its first bytes and returns the pane kind
 * that opens the file, or no kind when the file is refused. Each row of one table pairs a name and
 * a head with the expected result and a reason printed on failure. The rows cover a name whose
 * kind wins over its bytes, names left to their bytes, an empty head, and names refused though
 * they carry an extension.
 */
#include "app/core/linked_kind.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace morvel;

TEST(LinkedKind, EveryKindShownOpensAndOthersAreRefused)
{
    struct Case {
        const char* name;
        std::string head;
        // Empty means the file must be refused; otherwise it names the pane the file must open in.
        std::optional<TPaneKind> kind;
        const char* why;
    };
    // Built with an explicit length of 8 so the embedded zero bytes stay in the string instead of
    // ending it at the first one.
    const std::string zip("PK\x03\x04\x14\0\0\0", 8);
    // clang-format off
    const Case cases[] = {
        {"notes.txt",  zip,                      TPaneKind::Text,    "the name's kind comes first"},
        {"letter.rtf", "{\\rtf1 x}",             TPaneKind::Rtf,     ""},
        {"doc.pdf",    "%PDF-1.4",               TPaneKind::Pdf,     ""},
        {"photo.jpg",  "\xFF\xD8\xFF\xE0",       TPaneKind::Picture, ""},
        {"page.shtml", "<html>",                 TPaneKind::Html,    ""},
        {"shot.png",   "\x89PNG\r\n",            TPaneKind::Picture, "a picture the table does not name, by its bytes"},
        {"scan.jpeg",  "\xFF\xD8\xFF\xE1",       TPaneKind::Picture, ""},
        {"report.log", "12:00 started\r\n\tok\n", TPaneKind::Text,   "bytes that read as text"},
        {"colour.log", "\x1B[31mred\x1B[0m\n",  TPaneKind::Text,    "escapes of a coloured log are text"},
        {"empty.csv",  "",                       TPaneKind::Text,    "nothing to read: an empty text"},
        {"README",     zip,                      TPaneKind::Text,    "a name without a dot shows whatever it holds"},
        {"LOGO",       "GIF89a",                 TPaneKind::Picture, ""},
        {"data.zip",   zip,                      std::nullopt,       "an archive"},
        {"setup.exe",  std::string("MZ\x90\0", 4), std::nullopt,     "a program, though the table maps its name"},
        {"words.doc",  std::string("\xD0\xCF\x11\xE0\0", 5), std::nullopt, ""},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(LinkedPaneKind(c.name, c.head), c.kind) << c.name << ": " << c.why;
}
