// Saving the rich-edit control's text, rich or plain, to streams and files.
#include "components/widgets/rich_edit/rich_edit.h"

#include "components/widgets/rtf/rtf_reader.h"
#include "components/base/util_errors.h"
#include "imaging/graphic_errors.h"

#include "rtf_dump.h"
#include "scratch_folder.h"

#include <QBuffer>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include <gtest/gtest.h>

#include <string>

namespace morvel {
namespace {

using test::dump;

// Bold "Bold", a centred second line with a character outside Windows-1252
// and a picture.
constexpr const char* kRtf = "{\\rtf1\\ansi {\\b Bold} caf\\'e9\\par\\qc \\u937?x}";

// Loads the RTF, registers a 2 by 2 green image under the name "green", and appends a picture that
// refers to that name. The document then ends with the picture after "Ωx".
void loadWithPicture(TMvxRichEdit& edit)
{
    edit.Lines().LoadFromStream(kRtf, true);
    QImage image(2, 2, QImage::Format_ARGB32);
    image.fill(Qt::green);
    edit.document()->addResource(QTextDocument::ImageResource, QUrl("green"), image);
    QTextImageFormat picture;
    picture.setName("green");
    picture.setWidth(2);
    picture.setHeight(2);
    QTextCursor cursor(edit.document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertImage(picture);
}

// Parses saved RTF into a fresh document and dumps it. The EXPECT streams the RTF when parsing
// fails.
std::string readBack(const std::string& rtf)
{
    QTextDocument document;
    EXPECT_TRUE(ReadRtf(rtf, document)) << rtf;
    return dump(document);
}

// Every row selects 2 for 5, which covers "ld ca". In plain output, the Ω outside Windows-1252 and
// the picture each become '?', giving "?x?".
TEST(RichEditSave, TheStreamFormatAndModeDecideWhatIsWritten)
{
    struct {
        const char* why;
        TRichStreamFormat format;
        bool plainText;
        unsigned mode;
        std::string expected; // the RTF read back, or the plain bytes
    } const cases[] = {
        {"rich by default", TRichStreamFormat::sfDefault, false, 0, "<b|Bold> café\n[qc]Ωx<img 2x2>"},
        {"rich when asked for in plain-text mode", TRichStreamFormat::sfRichText, true, 0, "Bold café\nΩx"},
        {"no pictures with smNoObjects", TRichStreamFormat::sfRichText, false, smNoObjects, "<b|Bold> café\n[qc]Ωx"},
        {"the selection only", TRichStreamFormat::sfDefault, false, smSelection, "<b|ld> ca"},
        {"plain text in plain-text mode", TRichStreamFormat::sfDefault, true, 0, "Bold caf\xE9\r\n?x?\r\n"},
        {"plain text when asked for", TRichStreamFormat::sfPlainText, false, smNoObjects | smPlainRtf,
         "Bold caf\xE9\r\n?x?\r\n"},
    };
    for (const auto& c : cases) {
        TMvxRichEdit edit;
        loadWithPicture(edit);
        edit.SetPlainText(c.plainText);
        edit.SetStreamFormat(c.format);
        edit.SetStreamMode(c.mode);
        edit.SetSelStart(2);
        edit.SetSelLength(5);
        const std::string saved = edit.Lines().SaveToStream();
        // RTF output is compared after it is read back; any other output is compared byte for
        // byte.
        EXPECT_EQ(IsRtf(saved) ? readBack(saved) : saved, c.expected) << c.why;
    }
}

TEST(RichEditSave, RichTextLoadsBackTheSame)
{
    TMvxRichEdit edit;
    loadWithPicture(edit);
    TMvxRichEdit again;
    again.Lines().LoadFromStream(edit.Lines().SaveToStream(), true);
    EXPECT_EQ(dump(*again.document()), dump(*edit.document()));
    EXPECT_EQ(dump(*again.document()), "<b|Bold> café\n[qc]Ωx<img 2x2>");
}

// An extension of .rtf, in any case, or .txt decides the output, and any other name follows the
// format; "d.rtf.bak" counts as ".bak". Saving must leave StreamFormat as it was.
TEST(RichEditSave, TheFileNameDecidesTheForm)
{
    test::ScratchFolder folder;
    struct {
        const char* why;
        const char* name;
        TRichStreamFormat format;
        bool rich;
    } const cases[] = {
        {".rtf is rich whatever the format", "a.RTF", TRichStreamFormat::sfPlainText, true},
        {".txt is plain whatever the format", "b.txt", TRichStreamFormat::sfRichText, false},
        {"another name follows the format", "c.log", TRichStreamFormat::sfRichText, true},
        {"another name in plain format", "d.rtf.bak", TRichStreamFormat::sfPlainText, false},
    };
    for (const auto& c : cases) {
        TMvxRichEdit edit;
        edit.Lines().LoadFromStream(kRtf, true);
        edit.SetStreamFormat(c.format);
        edit.Lines().SaveToFile(folder / c.name);
        const std::string saved = test::readFile(folder / c.name);
        if (c.rich)
            EXPECT_EQ(readBack(saved), "<b|Bold> café\n[qc]Ωx") << c.why;
        else
            EXPECT_EQ(saved, "Bold caf\xE9\r\n?x\r\n") << c.why;
        EXPECT_EQ(edit.StreamFormat(), c.format) << c.why;
    }
}

// A missing folder must raise EFOpenError. A stream that cannot be written must raise
// EOutOfResources with its message and leave the buffer's "old" untouched.
TEST(RichEditSave, FailuresLeaveTheOldFile)
{
    test::ScratchFolder folder;
    TMvxRichEdit edit;
    edit.Lines().LoadFromStream("new", false);
    EXPECT_THROW(edit.Lines().SaveToFile(folder / "missing/a.rtf"), EFOpenError);

    QBuffer readOnly;
    readOnly.setData("old");
    ASSERT_TRUE(readOnly.open(QIODevice::ReadOnly));
    try {
        edit.Lines().SaveToStream(readOnly);
        ADD_FAILURE() << "a stream that takes nothing must fail";
    } catch (const EOutOfResources& e) {
        EXPECT_STREQ(e.what(), "Failed to Save Stream");
    }
    EXPECT_EQ(readOnly.data(), "old");

    QBuffer writable;
    ASSERT_TRUE(writable.open(QIODevice::WriteOnly));
    // A writable stream receives rich text by default, which reads back as "new".
    edit.Lines().SaveToStream(writable);
    EXPECT_EQ(readBack(writable.data().toStdString()), "new");
}

// Leaving plain-text mode must keep every character, including Ω, the tab and the line break,
// without the bold, and must keep the selection start at 3.
TEST(RichEditSave, SwitchingToRichTextKeepsEveryCharacter)
{
    TMvxRichEdit edit;
    edit.SetPlainText(true);
    edit.Lines().LoadFromStream("{\\rtf1 a\\u937?\\tab {\\b b}\\par c}", true);
    edit.SetSelStart(3);
    edit.SetPlainText(false);
    EXPECT_EQ(dump(*edit.document()), "aΩ\tb\nc");
    EXPECT_EQ(edit.SelStart(), 3);
    EXPECT_FALSE(edit.PlainText());
}

} // namespace
} // namespace morvel
