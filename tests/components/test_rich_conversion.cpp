// The rich-edit control's files by extension through the conversion list.
#include "components/widgets/rich_edit/rich_conversion.h"
#include "components/widgets/rich_edit/rich_edit.h"

#include "scratch_folder.h"

#include <QTextBlock>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace morvel {
namespace {

// Files of this kind hold their text reversed.
class Reversing : public TConversion {
public:
    // Reversing the bytes on read and again on write brings saved files back to their original
    // bytes.
    std::string ConvertReadStream(std::string_view fileBytes) override
    {
        return std::string(fileBytes.rbegin(), fileBytes.rend());
    }
    std::string ConvertWriteStream(std::string_view controlBytes) override
    {
        return std::string(controlBytes.rbegin(), controlBytes.rend());
    }
};

// A small RTF body with a bold group; read as rich text it gives "Bold text", read as plain it
// stays as written.
const char kRtf[] = "{\\rtf1\\ansi {\\b Bold} text}";

// Lookup ignores case and looks only at the part after the last dot of the file name; a dot in a
// folder name does not count.
TEST(RichConversion, TheListPicksTheFormatByExtension)
{
    struct Case {
        const char* why;
        const char* name;
        const char* extension; // of the entry found, "" for none
        bool plain;
    };
    const Case cases[] = {
        {"txt is plain", "/a/notes.txt", "txt", true},
        {"rtf is rich", "letter.rtf", "rtf", false},
        {"the extension in any case", "LETTER.RTF", "rtf", false},
        {"only the last extension counts", "a.txt.bak", "", false},
        {"a dot in a folder name is no extension", "/a.txt/file", "", false},
        {"no extension", "README", "", false},
    };
    for (const Case& c : cases) {
        const TRichConversionFormat* format = FindConversionFormat(c.name);
        // A null result is compared as an empty extension, matching the "" cases.
        EXPECT_EQ(format ? format->Extension : std::string(), c.extension) << c.why;
        if (format) {
            EXPECT_EQ(format->PlainText, c.plain) << c.why;
        }
    }
}

TEST(RichConversion, ARegisteredConverterLoadsAndSavesItsFiles)
{
    // Registered as ".REV", it is still found for "a.rev" and "b.REV", so the leading dot and the
    // case do not matter. The file reversed is "one\r\ntwo\r\n", which loads as plain text.
    RegisterConversionFormat(".REV", true, [] { return std::make_unique<Reversing>(); });
    test::ScratchFolder folder;
    test::writeFile(folder / "a.rev", "\n\rowt\n\reno");
    TMvxRichEdit edit;
    // The control is set to rich text first, to show that a plain entry overrides it during the
    // load and is then put back.
    edit.SetStreamFormat(TRichStreamFormat::sfRichText);
    edit.Lines().LoadFromFile(folder / "a.rev");
    EXPECT_EQ(edit.toPlainText(), "one\ntwo\n");
    EXPECT_EQ(edit.StreamFormat(), TRichStreamFormat::sfRichText) << "the control's format comes back";

    edit.Lines().SaveToFile(folder / "b.REV");
    // Saving writes CR LF line ends, and reversing them gives back the bytes that were loaded.
    EXPECT_EQ(test::readFile(folder / "b.REV"), "\n\rowt\n\reno") << "plain, as registered, and reversed";
}

TEST(RichConversion, ALaterRegistrationWinsOverABuiltInOne)
{
    // The second registration for the same extension replaces the first: the entry found is plain,
    // and it sits at the front of the list.
    RegisterConversionFormat("rtx", false, [] { return std::make_unique<TConversion>(); });
    RegisterConversionFormat("rtx", true, [] { return std::make_unique<Reversing>(); });
    const TRichConversionFormat* format = FindConversionFormat("x.rtx");
    ASSERT_NE(format, nullptr);
    EXPECT_TRUE(format->PlainText);
    EXPECT_EQ(ConverterList().front().Extension, "rtx");
    EXPECT_EQ(ConverterList().back().Extension, "rtf") << "the built-in ones stay at the end";
}

// ".log" has no entry in the list, so the control's own stream format decides how the file is
// read.
TEST(RichConversion, ANameNoEntryNamesFollowsTheStreamFormat)
{
    test::ScratchFolder folder;
    test::writeFile(folder / "a.log", kRtf);
    struct Case {
        const char* why;
        TRichStreamFormat format;
        QString text;
    };
    const Case cases[] = {
        {"rich text reads the markup", TRichStreamFormat::sfRichText, "Bold text"},
        {"plain text keeps it", TRichStreamFormat::sfPlainText, kRtf},
    };
    for (const Case& c : cases) {
        TMvxRichEdit edit;
        edit.SetStreamFormat(c.format);
        edit.Lines().LoadFromFile(folder / "a.log");
        EXPECT_EQ(edit.toPlainText(), c.text) << c.why;
    }
}

} // namespace
} // namespace morvel
