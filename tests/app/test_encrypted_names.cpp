/*
 * The table checks, for each name, the encrypted and decrypted names MapOutputName gives with an
 * empty output folder, and whether IsEncryptedName accepts it. Each row's reason is attached to
 * any failure. Two further tests check that a non-empty output folder replaces the input's folder,
 * and how the type tests treat upper case and the _mv suffix.
 */
#include "app/encrypted_names.h"

#include <gtest/gtest.h>

using namespace morvel;

// One row: an input name, the names expected from encrypting and from decrypting it, whether
// IsEncryptedName accepts it, and a reason shown when the row fails.
struct NameCase {
    const char* name;
    const char* encrypted;  // MapOutputName(name, "", true)
    const char* decrypted;  // MapOutputName(name, "", false)
    // This is not the same as "decrypting changes the name": "x.CPG" decrypts to "x.jpg" yet is
    // false, and "README_mv" is false because an _mv with no dot before it is not read as an
    // encryption mark.
    bool isEncrypted;
    const char* why;
};

// clang-format off
const NameCase kNameCases[] = {
    {"x.JPG",          "x.cpg",            "x.JPG_d",      false, "upper-case plain extension maps through the table"},
    {"x.cpg",          "x.cpg_mv",         "x.jpg",        true,  "encrypted extension decrypts to its plain one"},
    {"x.CPG",          "x.CPG_mv",         "x.jpg",        false, "upper-case encrypted extension is not a mark but still maps"},
    {"notes.doc",      "notes.doc_mv",     "notes.doc_d",  false, "unknown extension gets the suffix"},
    {"notes.doc_mv",   "notes.doc_mv_mv",  "notes.doc",    true,  "suffix comes off again"},
    {"README",         "README_mv",        "README_d",     false, "no extension"},
    {"README_mv",      "README_mv_mv",     "README_mv_d",  false, "suffix without a dot is no extension"},
    {"a.cpg_mv",       "a.cpg_mv_mv",      "a.cpg",        true,  "twice encrypted picture"},
    {"a.doc_mv_mv",    "a.doc_mv_mv_mv",   "a.doc_mv",     true,  "only the last encryption's suffix comes off"},
    {"Photo.JPEG_mv",  "Photo.JPEG_mv_mv", "Photo.jpeg",   true,  "restored extension is lower case"},
    {"page.html",      "page.chtml",       "page.html_d",  false, "longer extensions"},
    {"page.cshtml",    "page.cshtml_mv",   "page.shtml",   true,  ""},
    {".txt",           ".cxt",             ".txt_d",       false, "dot-file whose name is a table extension"},
    {".bashrc",        ".bashrc_mv",       ".bashrc_d",    false, "dot-file"},
    {"/a.b/file",      "/a.b/file_mv",     "/a.b/file_d",  false, "a dot in the folder is not an extension"},
    {"/d/p/x.pdf",     "/d/p/x.cdf",       "/d/p/x.pdf_d", false, "folder kept without OutDir"},
};
// clang-format on

TEST(EncryptedNames, MappingTable)
{
    // Each row is checked three ways. A failing row reports which of the three calls disagreed.
    for (const auto& c : kNameCases) {
        // The trace names the row in every failure of this iteration. The empty reason of the
        // page.cshtml row only leaves "page.cshtml: " in it.
        SCOPED_TRACE(std::string(c.name) + ": " + c.why);
        // An empty output folder keeps the input's folder, as the "/a.b/file" and "/d/p/x.pdf"
        // rows show.
        EXPECT_EQ(MapOutputName(c.name, "", true), c.encrypted);
        EXPECT_EQ(MapOutputName(c.name, "", false), c.decrypted);
        EXPECT_EQ(IsEncryptedName(c.name), c.isEncrypted);
    }
}

TEST(EncryptedNames, OutDirReplacesTheFolder)
{
    // The input folder /src/p/ is dropped and the given folder, trailing slash included, is put in
    // front of the mapped name: x.jpg becomes x.cpg as in the table.
    EXPECT_EQ(MapOutputName("/src/p/x.jpg", "/out/", true), "/out/x.cpg");
    // The decrypting direction replaces the folder the same way.
    EXPECT_EQ(MapOutputName("/src/p/x.cpg", "/out/q/", false), "/out/q/x.jpg");
}

TEST(EncryptedNames, TypeTests)
{
    // Upper case and an encrypted extension still count as an image name.
    EXPECT_TRUE(IsImageName("a.CIF"));
    EXPECT_TRUE(IsImageName("a.bmp"));
    // IsImageName does not accept a png name.
    EXPECT_FALSE(IsImageName("a.png"));
    // Upper case and an encrypted extension still count as an HTML name.
    EXPECT_TRUE(IsHtmlName("a.CHTM"));
    EXPECT_TRUE(IsHtmlName("a.shtml"));
    EXPECT_FALSE(IsHtmlName("a.txt"));
    // An encrypted PDF extension counts as a PDF name.
    EXPECT_TRUE(IsPdfName("a.cdf"));
    // Once the _mv suffix follows, the name is no longer taken as a PDF name, although the part
    // before it ends in .cdf.
    EXPECT_FALSE(IsPdfName("a.cdf_mv"));
}
