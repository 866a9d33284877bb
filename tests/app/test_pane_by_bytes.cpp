// A file whose name has no kind in the extension table is shown as its
// plain bytes say, in the window as the user opens it: the pane, what it
// shows, and the pictures Next, Previous and the slideshow step through.
// Names and encrypted files stay as they are.

#include "tests/app/view_fixture.h"

#include "app/core/pane_choice.h"
#include "app/window/pdf_pane.h"
#include "components/base/file_utils.h"

#include <QAction>
#include <QFile>
#include <QLabel>

namespace morvel::test {
namespace {

namespace fs = std::filesystem;
using TPane = TForm1::TPane;

enum class Bytes { Jpeg, Png, Gif, Bmp, Pdf, Rtf, Text };

std::string bytesOf(Bytes kind)
{
    switch (kind) {
    case Bytes::Jpeg:
        return pictureBytes("JPG", 64, 48);
    case Bytes::Png:
        return pictureBytes("PNG", 20, 10);
    case Bytes::Gif: {
        QFile gif(QStringLiteral(MORVEL_SHARED_TESTDATA "/gif/sample_1.gif"));
        gif.open(QIODevice::ReadOnly);
        return gif.readAll().toStdString();
    }
    case Bytes::Bmp:
        return pictureBytes("BMP", 32, 16);
    case Bytes::Pdf:
        return pdfBytes();
    case Bytes::Rtf:
        return kRtf;
    case Bytes::Text:
        return kText;
    }
    return {};
}

struct PaneCase {
    const char* name; // plain; encrypted under MapOutputName's name when Encrypted
    Bytes bytes;
    bool encrypted;
    TPane pane;
    QSize picture; // the size shown, for a picture
};

class PaneByBytes : public ViewFixture {
protected:
    // Name holding the bytes of Kind, encrypted when asked; the full name.
    std::string put(const std::string& folder, const std::string& name, Bytes kind, bool encrypted)
    {
        fs::create_directories(dir / folder);
        const std::string plainFile = dir / (folder + "/" + name);
        writeFile(plainFile, bytesOf(kind));
        if (!encrypted)
            return plainFile;
        const std::string coded = dir / (folder + "/" + MapOutputName(name, "", true));
        encrypt(plainFile, coded);
        fs::remove(plainFile);
        return coded;
    }
};

TEST_F(PaneByBytes, NamesWithoutAKindShowAsTheirBytesSay)
{
    // clang-format off
    const PaneCase cases[] = {
        {"photo.jpeg",  Bytes::Jpeg, false, TPane::Picture, QSize(64, 48)},
        {"photo.jpeg",  Bytes::Jpeg, true,  TPane::Picture, QSize(64, 48)},
        {"shot.png",    Bytes::Png,  false, TPane::Picture, QSize(20, 10)},
        {"shot.PNG",    Bytes::Png,  true,  TPane::Picture, QSize(20, 10)},
        {"README",      Bytes::Png,  false, TPane::Picture, QSize(20, 10)},
        {"README",      Bytes::Jpeg, true,  TPane::Picture, QSize(64, 48)}, // README_mv
        {"anim",        Bytes::Gif,  false, TPane::Picture, QSize(10, 10)},
        {"scan",        Bytes::Bmp,  true,  TPane::Picture, QSize(32, 16)},
        {"manual",      Bytes::Pdf,  false, TPane::Pdf,     QSize()},
        {"manual",      Bytes::Pdf,  true,  TPane::Pdf,     QSize()},
        {"letter",      Bytes::Rtf,  true,  TPane::Text,    QSize()},
        {"README",      Bytes::Text, false, TPane::Text,    QSize()},
        {"README",      Bytes::Text, true,  TPane::Text,    QSize()},
        {"tool.exe",    Bytes::Text, false, TPane::Text,    QSize()},
        {"photo.txt",   Bytes::Jpeg, false, TPane::Text,    QSize()}, // the name has a kind: it decides
        {"notes.cmp",   Bytes::Text, true,  TPane::Text,    QSize()}, // the user's own, named like an encrypted bitmap
        {"scan.cpg",    Bytes::Bmp,  true,  TPane::Picture, QSize(32, 16)},
    };
    // clang-format on
    form->SetCurrentPassword(kPassword);
    int n = 0;
    for (const PaneCase& c : cases) {
        const std::string folder = "case" + std::to_string(n++);
        const std::string file = put(folder, c.name, c.bytes, c.encrypted);
        SCOPED_TRACE(file);
        const auto before = listFolder(dir / folder);
        messages.clear();
        form->ViewFile(file);
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(form->ShownPane(), c.pane);
        EXPECT_EQ(form->ShowsPicture(), c.pane == TPane::Picture);
        EXPECT_EQ(form->CurrentFile(), file);
        EXPECT_EQ(form->StatusText(0), QString::fromStdString(file));
        EXPECT_EQ(form->StatusText(2), c.encrypted ? "crypted" : "not crypted");
        const QString text = form->Memo1()->toPlainText();
        switch (c.bytes) {
        case Bytes::Jpeg:
        case Bytes::Png:
        case Bytes::Gif:
        case Bytes::Bmp:
            if (c.pane == TPane::Picture) {
                EXPECT_EQ(form->Core().Picture().Original().size(), c.picture);
                // The plain name, as decrypting would name the file.
                const std::string shown = c.encrypted ? MapOutputName(ExtractFileName(file), "", false) : c.name;
                EXPECT_EQ(form->PicturePane()->Image1()->toolTip(),
                          QString::fromStdString(shown) +
                              QStringLiteral(" (%1x%2)").arg(c.picture.width()).arg(c.picture.height()));
            }
            break;
        case Bytes::Pdf:
            ASSERT_TRUE(form->Pdf1()->WaitSettled(kPdfWaitMs));
            EXPECT_EQ(form->Pdf1()->State(), TPdfState::Ready);
            break;
        case Bytes::Rtf:
            EXPECT_TRUE(text.contains("Hello RTF")) << text.toStdString();
            EXPECT_FALSE(text.contains("rtf1")) << text.toStdString();
            break;
        case Bytes::Text:
            EXPECT_EQ(text, QString::fromLatin1(kText));
            break;
        }
        // Nothing renamed, nothing written beside or in the work folder.
        EXPECT_EQ(listFolder(dir / folder), before);
        EXPECT_TRUE(listFolder(work()).empty());
    }
}

TEST_F(PaneByBytes, PicturesByTheirBytesAreSteppedThroughAsPictures)
{
    form->SetCurrentPassword(kPassword);
    put("album", "a.jpg", Bytes::Jpeg, false);
    const std::string png = put("album", "b.png", Bytes::Png, false);
    put("album", "c", Bytes::Gif, false);
    put("album", "d", Bytes::Png, true); // d_mv
    put("album", "e.txt", Bytes::Text, false);
    put("album", "f", Bytes::Text, false);
    put("album", "g", Bytes::Text, true); // g_mv
    put("album", "h.pdf", Bytes::Pdf, false);
    fs::create_directories(dir / "album/folder.png");

    form->ViewFile(png);
    form->FillFileList();
    std::vector<std::string> names;
    for (const std::string& name : form->FileList())
        names.push_back(ExtractFileName(name));
    EXPECT_EQ(names, (std::vector<std::string>{"a.jpg", "b.png", "c", "d_mv"}));

    form->ViewNextImage1Click();
    EXPECT_EQ(ExtractFileName(form->CurrentFile()), "c");
    EXPECT_EQ(form->ShownPane(), TPane::Picture);
    form->ViewNextImage1Click();
    EXPECT_EQ(ExtractFileName(form->CurrentFile()), "d_mv");
    EXPECT_EQ(form->ShownPane(), TPane::Picture);
    form->ViewPreviousImage1Click();
    EXPECT_EQ(ExtractFileName(form->CurrentFile()), "c");

    // The slideshow runs on a picture shown by its bytes, not the scroller.
    form->Slideshow().SlideTimer().setInterval(100000);
    form->Menus().slideshow1->trigger();
    EXPECT_TRUE(form->Slideshow().SlideTimer().isActive());
    EXPECT_FALSE(form->Slideshow().ScrollTimer().isActive());
    form->Menus().slideshow1->trigger();

    // A text without a kind by name lists every file, as any text does.
    form->ViewFile(dir / "album/f");
    form->FillFileList();
    EXPECT_EQ(form->FileList().size(), 8u);
}

} // namespace
} // namespace morvel::test
