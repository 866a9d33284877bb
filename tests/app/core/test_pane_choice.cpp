// The pane for a file, without widgets: the extension table decides for the
// names it maps to a kind, the plain bytes for every other name.

#include "app/core/pane_choice.h"

#include <gtest/gtest.h>

#include <string>

namespace morvel::test {
namespace {

struct ChoiceCase {
    const char* plainName;
    std::string head;
    TPaneKind pane;
    const char* pictureExtension;
};

TEST(PaneChoice, ByTheNameWhenItHasAKindElseByTheBytes)
{
    const std::string jfif("\xFF\xD8\xFF\xE0", 4);
    const std::string exif("\xFF\xD8\xFF\xE1", 4);
    const std::string png("\x89PNG\r", 5);
    // clang-format off
    const ChoiceCase cases[] = {
        {"photo.jpg",   "plain words",  TPaneKind::Picture, ".jpg"},  // the name decides
        {"photo.JPG",   png,            TPaneKind::Picture, ".JPG"},  // whatever the bytes
        {"a.CPG",       "",             TPaneKind::Picture, ".CPG"},  // an encrypted name too, any case
        {"page.htm",    "%PDF-1.4",     TPaneKind::Html,    ""},
        {"a.chtm",      "",             TPaneKind::Html,    ""},
        {"doc.pdf",     "",             TPaneKind::Pdf,     ""},
        {"notes.txt",   jfif,           TPaneKind::Text,    ""},
        {"letter.rtf",  "plain words",  TPaneKind::Rtf,     ""},
        {"photo.jpeg",  jfif,           TPaneKind::Picture, ".jpg"},  // no kind by name: the bytes
        {"camera.jpeg", exif,           TPaneKind::Picture, ".jpg"},
        {"shot.png",    png,            TPaneKind::Picture, ".png"},
        {"shot.png",    "GIF89a",       TPaneKind::Picture, ".gif"},
        {"README",      "GIF87a",       TPaneKind::Picture, ".gif"},
        {"README",      "BM6",          TPaneKind::Picture, ".bmp"},
        {"README",      "%PDF-1.7",     TPaneKind::Pdf,     ""},
        {"README",      "{\\rtf1",      TPaneKind::Rtf,     ""},
        {"README",      "Read me",      TPaneKind::Text,    ""},
        {"README",      "",             TPaneKind::Text,    ""},      // an empty file
        {"tool.exe",    "MZ",           TPaneKind::Text,    ""},
        {"short",       "\xFF\xD8",     TPaneKind::Text,    ""},      // too short for a JPEG
        {"shot.png",    "\x89PN",       TPaneKind::Text,    ""},
    };
    // clang-format on
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(std::string(c.plainName) + " holding " + c.head);
        EXPECT_EQ(ChoosePane(c.plainName, c.head), c.pane);
        EXPECT_EQ(PictureReaderExtension(c.plainName, c.head), c.pictureExtension);
    }
}

TEST(PaneChoice, OnlyNamesWithoutAKindHaveTheirBytesRead)
{
    int reads = 0;
    const auto picture = [&reads](const std::string&) {
        ++reads;
        return TPaneKind::Picture;
    };
    EXPECT_TRUE(ShowsAsPicture("/d/a.cpg", picture));
    EXPECT_FALSE(ShowsAsPicture("/d/a.txt", picture));
    EXPECT_FALSE(ShowsAsPicture("/d/a.chtml", picture));
    EXPECT_EQ(reads, 0);
    EXPECT_TRUE(ShowsAsPicture("/d/shot.png", picture));
    EXPECT_TRUE(ShowsAsPicture("/d/README_mv", picture));
    EXPECT_FALSE(ShowsAsPicture("/d/README_mv", [](const std::string&) { return TPaneKind::Text; }));
    EXPECT_EQ(reads, 2);
    // An encrypted name is judged by its plain name: a picture's extension
    // under "_mv" needs no bytes.
    EXPECT_TRUE(ShowsAsPicture("/d/a.jpg_mv", [](const std::string&) { return TPaneKind::Text; }));
}

} // namespace
} // namespace morvel::test
