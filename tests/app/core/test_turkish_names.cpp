// The extension table under a Turkish locale, where the C library keeps 'I'
// upper-case when it lowers a name: extensions are words of the format.
#include "app/core/encrypted_names.h"
#include "tests/common/turkish_locale.h"

#include <gtest/gtest.h>

namespace morvel {
namespace {

// Takes all its setup from test::TurkishLocaleTest and adds nothing of its own.
class TurkishNames : public test::TurkishLocaleTest {};

// One name with its expected results: the name mapped for encryption, the name mapped for
// decryption, and whether it already counts as encrypted.
struct TurkishNameCase {
    const char* name;
    const char* encrypted; // MapOutputName(name, "", true)
    const char* decrypted; // MapOutputName(name, "", false)
    bool isEncrypted;
    const char* why;
};

// clang-format off
const TurkishNameCase kTurkishNameCases[] = {
    {"X.CIF",      "X.CIF_mv",     "X.GIF",        true,  "an encrypted extension with an I is a mark"},
    {"x.cif",      "x.cif_mv",     "x.gif",        true,  "lower case as always"},
    {"A.GIF",      "A.CIF",        "A.GIF_d",      false, "a plain extension with an I is in the table"},
    {"a.Gif",      "a.Cif",        "a.Gif_d",      false, "the head takes the first letter's case"},
    {"IMG.JPG",    "IMG.CPG",      "IMG.JPG_d",    false, "upper case keeps its pattern"},
    {"IMG.CPG",    "IMG.CPG_mv",   "IMG.JPG",      true,  "and comes back"},
    {"INDEX.HTML", "INDEX.CHTML",  "INDEX.HTML_d", false, "a longer extension, a name with I"},
    {"INDEX.CHTML","INDEX.CHTML_mv","INDEX.HTML",  true,  ""},
    {"FILE.SHTML", "FILE.CSHTML",  "FILE.SHTML_d", false, ""},
    {"LIST.TXT",   "LIST.CXT",     "LIST.TXT_d",   false, ""},
    {"PIC.BMP",    "PIC.CMP",      "PIC.BMP_d",    false, ""},
    {"DOC.CDF",    "DOC.CDF_mv",   "DOC.PDF",      true,  ""},
    {"IDEA.DOC",   "IDEA.DOC_mv",  "IDEA.DOC_d",   false, "not in the table"},
    {"DOC_MV",     "DOC_MV_mv",    "DOC_MV_d",     false, "the suffix mark stays case-sensitive"},
};
// clang-format on

TEST_F(TurkishNames, TheTableMapsBothWaysAsInAnyLocale)
{
    for (const auto& c : kTurkishNameCases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.why);
        EXPECT_EQ(MapOutputName(c.name, "", true), c.encrypted);
        EXPECT_EQ(MapOutputName(c.name, "", false), c.decrypted);
        EXPECT_EQ(IsEncryptedName(c.name), c.isEncrypted);
    }
}

} // namespace
} // namespace morvel
