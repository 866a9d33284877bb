/*
 * Checks how file names map between plain and encrypted forms. MapOutputName gives the encrypted
 * name when its last argument is true and the decrypted name when it is false, and its second
 * argument, when not empty, replaces the folder. IsEncryptedName tells whether a name counts as
 * encrypted, and IsImageName, IsHtmlName and IsPdfName tell the kind of a name by its extension.
 * Tables fix each naming rule with a worked name. The round-trip tests require that decrypting
 * what was encrypted gives back the plain name exactly, case included.
 */
#include "app/core/encrypted_names.h"

#include <gtest/gtest.h>

using namespace morvel;

// One row of the naming table, read by MappingTable. The why text is shown through SCOPED_TRACE so
// that a failing row can be found among the many.
struct NameCase {
    const char* name;
    const char* encrypted; // MapOutputName(name, "", true)
    const char* decrypted; // MapOutputName(name, "", false)
    bool isEncrypted;
    const char* why;
};

// clang-format off
const NameCase kNameCases[] = {
    {"x.JPG",          "x.CPG",            "x.JPG_d",      false, "upper-case plain extension keeps its case"},
    {"x.cpg",          "x.cpg_mv",         "x.jpg",        true,  "encrypted extension decrypts to its plain one"},
    {"x.CPG",          "x.CPG_mv",         "x.JPG",        true,  "upper-case encrypted extension is a mark"},
    {"notes.doc",      "notes.doc_mv",     "notes.doc_d",  false, "unknown extension gets the suffix"},
    {"notes.doc_mv",   "notes.doc_mv_mv",  "notes.doc",    true,  "suffix comes off again"},
    {"README",         "README_mv",        "README_d",     false, "no extension"},
    {"README_mv",      "README_mv_mv",     "README",       true,  "a dotless name with the suffix is encrypted"},
    {"README_mv_mv",   "README_mv_mv_mv",  "README_mv",    true,  "dotless, encrypted twice: one suffix comes off"},
    {"README_MV",      "README_MV_mv",     "README_MV_d",  false, "the mark is case-sensitive"},
    {"_mv",            "_mv_mv",           "_mv_d",        false, "the bare suffix leaves no name to restore"},
    {"/a.b/file_mv",   "/a.b/file_mv_mv",  "/a.b/file",    true,  "a dot in the folder does not stop the dotless rule"},
    {"file_mv.txt",    "file_mv.cxt",      "file_mv.txt_d", false, "a name with a dot keeps the extension rule"},
    {".bashrc_mv",     ".bashrc_mv_mv",    ".bashrc",      true,  "encrypted dot-file"},
    {"a.cpg_mv",       "a.cpg_mv_mv",      "a.cpg",        true,  "twice encrypted picture"},
    {"a.doc_mv_mv",    "a.doc_mv_mv_mv",   "a.doc_mv",     true,  "only the last encryption's suffix comes off"},
    {"Photo.JPEG_mv",  "Photo.JPEG_mv_mv", "Photo.JPEG",   true,  "the suffix comes off, the name keeps its case"},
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
    // Each row checks all three answers for one name. For example, "x.cpg" is already encrypted,
    // so encrypting it adds "_mv" to give "x.cpg_mv", while decrypting it gives back "x.jpg". A
    // name that cannot be decrypted, such as "x.JPG", gets "_d" instead.
    for (const auto& c : kNameCases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.why);
        EXPECT_EQ(MapOutputName(c.name, "", true), c.encrypted);
        EXPECT_EQ(MapOutputName(c.name, "", false), c.decrypted);
        EXPECT_EQ(IsEncryptedName(c.name), c.isEncrypted);
    }
}

TEST(EncryptedNames, EveryEncryptedNameComesBack)
{
    // Some of these names already look encrypted, such as "README_mv" and "a.cpg". They must still
    // come back unchanged, because encrypting adds one more mark and decrypting takes off only
    // that one.
    const char* const plainNames[] = {
        "README",    "Makefile", "/d/LICENSE", "x.jpg",     "notes.doc",  "a.cpg",
        "README_mv", ".bashrc",  ".txt",       "/a.b/file", "page.shtml", "a.doc_mv",
    };
    for (const char* plain : plainNames) {
        SCOPED_TRACE(plain);
        const std::string encrypted = MapOutputName(plain, "", true);
        EXPECT_TRUE(IsEncryptedName(encrypted));
        EXPECT_EQ(MapOutputName(encrypted, "", false), plain);
    }
}

// The out folder takes the place of the whole source folder, not only its last part. Both out
// folders here end in "/", and the file name follows directly. The dotless rule still holds:
// "/src/p/README_mv" decrypts to "/out/README".
TEST(EncryptedNames, OutDirReplacesTheFolder)
{
    EXPECT_EQ(MapOutputName("/src/p/x.jpg", "/out/", true), "/out/x.cpg");
    EXPECT_EQ(MapOutputName("/src/p/x.cpg", "/out/q/", false), "/out/q/x.jpg");
    EXPECT_EQ(MapOutputName("/src/p/README_mv", "/out/", false), "/out/README");
}

TEST(EncryptedNames, TypeTests)
{
    // The kind of a name is told from its extension in either case, whether the extension is plain
    // or encrypted. "a.png" is no picture here. A "_mv" after ".cdf" hides the PDF kind.
    EXPECT_TRUE(IsImageName("a.CIF"));
    EXPECT_TRUE(IsImageName("a.bmp"));
    EXPECT_FALSE(IsImageName("a.png"));
    EXPECT_TRUE(IsHtmlName("a.CHTM"));
    EXPECT_TRUE(IsHtmlName("a.shtml"));
    EXPECT_FALSE(IsHtmlName("a.txt"));
    EXPECT_TRUE(IsPdfName("a.cdf"));
    EXPECT_TRUE(IsPdfName("A.CDF"));
    EXPECT_TRUE(IsImageName("IMG_2041.JPG"));
    EXPECT_FALSE(IsPdfName("a.cdf_mv"));
}

// Plain names both ways: an upper-case extension comes back as it was, and
// what an earlier version wrote (lower-case marks only) decrypts as before.
struct CaseCase {
    // The plain name, which encrypts to the encrypted name; decrypting the encrypted name must
    // give the plain name back.
    const char* plain;
    const char* encrypted;
};

// clang-format off
const CaseCase kCaseCases[] = {
    {"IMG_2041.JPG",  "IMG_2041.CPG"},
    {"IMG_2041.jpg",  "IMG_2041.cpg"},
    {"Photo.Jpg",     "Photo.Cpg"},
    {"x.jPG",         "x.cPG"},
    {"scan.BMP",      "scan.CMP"},
    {"anim.GIF",      "anim.CIF"},
    {"NOTES.TXT",     "NOTES.CXT"},
    {"memo.Rtf",      "memo.Ctf"},
    {"SETUP.EXE",     "SETUP.CXE"},
    {"INDEX.HTM",     "INDEX.CHTM"},
    {"Index.Html",    "Index.CHtml"},
    {"page.SHTML",    "page.CSHTML"},
    {"BOOK.PDF",      "BOOK.CDF"},
    {"page.htm",      "page.chtm"},
    {"Photo.JPEG",    "Photo.JPEG_mv"},
    {"notes.DOC",     "notes.DOC_mv"},
    {"a.CPG",         "a.CPG_mv"},
};
// clang-format on

TEST(EncryptedNames, NamesKeepTheirCaseBothWays)
{
    // The "c" mark takes the case of the extension's first letter. "Photo.Jpg" gives "Photo.Cpg",
    // and "Index.Html" gives "Index.CHtml" with the rest of the extension kept as it was.
    // Extensions outside the table, such as "JPEG" and "DOC", get "_mv" whatever their case. The
    // last check also shows that an out folder replaces "/d/" when decrypting.
    for (const CaseCase& c : kCaseCases) {
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(MapOutputName(c.plain, "", true), c.encrypted);
        EXPECT_TRUE(IsEncryptedName(c.encrypted));
        EXPECT_EQ(MapOutputName(c.encrypted, "", false), c.plain);
        EXPECT_EQ(MapOutputName(std::string("/d/") + c.encrypted, "/out/", false), std::string("/out/") + c.plain);
    }
}

TEST(EncryptedNames, NamesAnEarlierVersionWroteDecryptAsBefore)
{
    // Earlier versions wrote the table's marks in lower case whatever the
    // plain name's case, and "_mv" after any other name.
    const std::pair<const char*, const char*> written[] = {
        {"IMG_2041.cpg", "IMG_2041.jpg"}, {"a.cxt", "a.txt"},    {"p.chtml", "p.html"},
        {"P.cshtml", "P.shtml"},          {"D.cdf", "D.pdf"},    {"notes.doc_mv", "notes.doc"},
        {"README_mv", "README"},          {"a.cpg_mv", "a.cpg"}, {"x.cxe", "x.exe"},
    };
    // A lower-case mark decrypts to the lower-case plain extension here, whatever the case of the
    // name before it. For example, "IMG_2041.cpg" gives "IMG_2041.jpg" and "P.cshtml" gives
    // "P.shtml".
    for (const auto& [encrypted, plain] : written) {
        SCOPED_TRACE(encrypted);
        EXPECT_TRUE(IsEncryptedName(encrypted));
        EXPECT_EQ(MapOutputName(encrypted, "", false), plain);
    }
}
