/*
 * Views files through TForm1::ViewFile with the view fixture, from a scratch folder of plain files
 * and one of encrypted files, and checks the pane shown, the status panels, the title, the
 * messages and the prompts. After every view it also checks that the work folder stays empty and
 * that neither folder gains or loses a file, so a decrypted copy exists only in memory. The table
 * test covers each file kind plain and encrypted, with wrong passwords, the prompt and Cancel. The
 * single tests cover switching panes, the window turning during a long decryption, names that are
 * not UTF-8, the file list, the work folder, encrypted HTML and its pictures and links, text
 * encodings and limits, the caret panel, focus, zoom and the emptying of panes no longer shown.
 */
#include "tests/app/view_fixture.h"
#include "tests/app/image_request_spy.h"

#include "htmlview/widget/page_viewer.h"
#include "app/core/off_gui_thread.h"
#include "app/window/pdf_pane.h"
#include "app/core/version.h"
#include "components/widgets/controls/status_bar.h"
#include "crypto/stream.h"
#include "htmlview/layout/section.h"
#include "components/base/file_utils.h"
#include "components/widgets/encoding/qt_file_names.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTimer>

#include <sys/stat.h>

#include <fstream>

namespace morvel::test {
namespace {

namespace fs = std::filesystem;
using TPane = TForm1::TPane;

// The text of the page the HTML pane shows.
std::string shownPageText(TForm1& form)
{
    // Only sections that are htmlview::TSection add their Buff text; other sections of the
    // document are skipped.
    std::string text;
    for (const auto& section : form.PageViewer1()->Document())
        if (auto* run = dynamic_cast<htmlview::TSection*>(section.get()))
            text += run->Buff.c_str();
    return text;
}

// Which check of the shown content a table case runs after the view.
enum class Content { Nothing, Text, Rtf, Jpeg, Bmp, Pdf };

// One row of the view table: the file and password given, and the pane, status, message and
// content expected.
struct ViewCase {
    const char* why;
    const char* file;        // under the scratch folder
    const char* password;    // known before the view; nullptr: the prompt asks
    const char* promptEntry; // the prompt's answer; nullptr: Cancel
    TPane pane;
    const char* crypted; // status panel 2
    const char* message; // the one message shown, or ""
    Content content;
};

// Lets the test framework print a case by its file and reason instead of as raw bytes.
void PrintTo(const ViewCase& c, std::ostream* os)
{
    *os << c.file << " (" << c.why << ")";
}

// clang-format off
const ViewCase kViews[] = {
    {"plain text",             "plain/a.txt",   kPassword, nullptr, TPane::Text,    "not crypted", "", Content::Text},
    {"encrypted text",         "enc/a.cxt",     kPassword, nullptr, TPane::Text,    "crypted",     "", Content::Text},
    {"plain rich text",        "plain/a.rtf",   kPassword, nullptr, TPane::Text,    "not crypted", "", Content::Rtf},
    {"encrypted rich text",    "enc/a.ctf",     kPassword, nullptr, TPane::Text,    "crypted",     "", Content::Rtf},
    {"plain JPEG",             "plain/pic.jpg", kPassword, nullptr, TPane::Picture, "not crypted", "", Content::Jpeg},
    {"encrypted JPEG",         "enc/pic.cpg",   kPassword, nullptr, TPane::Picture, "crypted",     "", Content::Jpeg},
    {"plain BMP",              "plain/pic.bmp", kPassword, nullptr, TPane::Picture, "not crypted", "", Content::Bmp},
    {"encrypted BMP",          "enc/pic.cmp",   kPassword, nullptr, TPane::Picture, "crypted",     "", Content::Bmp},
    {"plain PDF",              "plain/doc.pdf", kPassword, nullptr, TPane::Pdf,     "not crypted", "", Content::Pdf},
    {"encrypted PDF",          "enc/doc.cdf",   kPassword, nullptr, TPane::Pdf,     "crypted",     "", Content::Pdf},
    {"a missing file shows nothing", "plain/gone.txt", kPassword, nullptr, TPane::None, "", "", Content::Nothing},
    {"a wrong password shows no garbage but the question", "enc/a.cxt", "wrong", nullptr, TPane::None, "",
     "a.cxt does not decrypt to a text: wrong password or algorithm?", Content::Nothing},
    {"a wrong password shows no picture but the question", "enc/pic.cpg", "wrong", nullptr, TPane::None, "",
     "pic.cpg does not decrypt to a picture: wrong password or algorithm?", Content::Nothing},
    {"a wrong password shows no document but the question", "enc/doc.cdf", "wrong", nullptr, TPane::None, "",
     "doc.cdf does not decrypt to a PDF: wrong password or algorithm?", Content::Nothing},
    {"the prompt gives the password", "enc/a.cxt", nullptr, kPassword, TPane::Text, "crypted", "", Content::Text},
    {"Cancel at the prompt views nothing", "enc/a.cxt", nullptr, nullptr, TPane::None, "", "", Content::Nothing},
    {"an empty password views nothing", "enc/pic.cpg", nullptr, "", TPane::None, "", "", Content::Nothing},
    {"a plain file needs no password", "plain/a.txt", nullptr, nullptr, TPane::Text, "not crypted", "", Content::Text},
};
// clang-format on

class ViewTable : public ViewFixture, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(ViewTable, ShowsThePaneAndLeavesNoPlainCopy)
{
    const ViewCase& c = GetParam();
    // With no password set beforehand, an encrypted name makes the view ask the prompt, which
    // answers with promptEntry or cancels when it is nullptr.
    if (c.password)
        form->SetCurrentPassword(c.password);
    promptEntry = c.promptEntry;
    // Folder listings taken before the view, to prove afterwards that it added no file beside
    // either kind.
    const auto encryptedBefore = listFolder(dir / "enc");
    const auto plainBefore = listFolder(dir / "plain");

    const std::string name = dir / c.file;
    form->ViewFile(name);

    EXPECT_EQ(form->ShownPane(), c.pane);
    // A decryption that does not look like its kind asks for another try.
    const bool refused = std::string_view(c.message).find("does not decrypt") != std::string_view::npos;
    // One prompt is expected either when a decryption was refused and a new try is asked for, or
    // when no password was known and the name is encrypted. For example, Cancel on enc/a.cxt gives
    // 1, while plain/a.txt without a password gives 0.
    EXPECT_EQ(prompts, refused || (!c.password && IsEncryptedName(name)) ? 1 : 0);
    if (*c.message) {
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], QString::fromLatin1(c.message));
    } else {
        EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
    }
    EXPECT_EQ(form->StatusText(2), QString::fromLatin1(c.crypted));
    // When nothing is shown, the current file, panel 0 and the title's file part are all cleared,
    // and the title is the bare caption.
    if (c.pane == TPane::None) {
        EXPECT_EQ(form->CurrentFile(), "");
        EXPECT_EQ(form->StatusText(0), "");
        EXPECT_EQ(form->windowTitle(), QString::fromLatin1(kVersionCaption));
    } else {
        EXPECT_EQ(form->CurrentFile(), name);
        EXPECT_EQ(form->StatusText(0), QString::fromStdString(name));
        // Panel 4 would hold the place in the file list, which is not filled here.
        EXPECT_EQ(form->StatusText(4), ""); // not in the file list: no position
        EXPECT_EQ(form->windowTitle(),
                  QString::fromLatin1(kVersionCaption) + " - " + QString::fromStdString(ExtractFileName(name)));
    }

    const QString text = form->Memo1()->toPlainText();
    switch (c.content) {
    case Content::Nothing:
        // Nothing shown means no picture was kept either.
        EXPECT_TRUE(form->Core().Picture().Original().isNull());
        break;
    case Content::Text:
        EXPECT_EQ(text, QString::fromLatin1(kText));
        break;
    case Content::Rtf:
        EXPECT_TRUE(text.contains("Hello RTF")) << text.toStdString();
        break;
    case Content::Jpeg:
    case Content::Bmp: {
        // The sizes of the fixture's JPEG and BMP, which the original picture and the image widget
        // both have.
        const QSize size = c.content == Content::Jpeg ? QSize(64, 48) : QSize(32, 16);
        EXPECT_EQ(form->Core().Picture().Original().size(), size);
        EXPECT_EQ(form->PicturePane()->Image1()->size(), size);
        // An encrypted picture's tooltip uses its plain name, mapped from the encrypted one.
        const std::string shownName = ExtractFileName(IsEncryptedName(name) ? MapOutputName(name, "", false) : name);
        EXPECT_EQ(form->PicturePane()->Image1()->toolTip(),
                  QString::fromStdString(shownName) + QStringLiteral(" (%1x%2)").arg(size.width()).arg(size.height()));
        // Panel 1 reads original size, then the shown size in brackets: an unzoomed 64 by 48 JPEG
        // gives "64x48( 64x48)".
        EXPECT_EQ(form->StatusText(1), QStringLiteral("%1x%2( %1x%2)").arg(size.width()).arg(size.height()));
        break;
    }
    case Content::Pdf:
        // The PDF pane settles in its own time, so the test waits for it before reading the state,
        // the page count and the text.
        ASSERT_TRUE(form->Pdf1()->WaitSettled(kPdfWaitMs));
        EXPECT_EQ(form->Pdf1()->State(), TPdfState::Ready);
        EXPECT_EQ(form->Pdf1()->PageCount(), 1);
        EXPECT_TRUE(form->Pdf1()->PageText(0, kPdfWaitMs).contains("Hello PDF"));
        break;
    }

    // Whatever the outcome, no file is left in the work folder and both scratch folders are
    // unchanged.
    EXPECT_TRUE(listFolder(work()).empty());
    EXPECT_EQ(listFolder(dir / "enc"), encryptedBefore);
    EXPECT_EQ(listFolder(dir / "plain"), plainBefore);
}

// Test names join the case index and reason, with every character that is not a letter or digit
// turned into '_': case 0 becomes "0_plain_text".
INSTANTIATE_TEST_SUITE_P(Views, ViewTable, ::testing::ValuesIn(kViews),
                         [](const ::testing::TestParamInfo<ViewCase>& info) {
                             std::string name = std::to_string(info.index) + "_" + info.param.why;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

using ViewFile = ViewFixture;

// Viewing a text after a PDF leaves the PDF pane in the Null state with no helper process left
// running.
TEST_F(ViewFile, AnotherPaneTakesOverFromThePdf)
{
    form->SetCurrentPassword(kPassword);
    form->ViewFile(enc("doc.cdf"));
    ASSERT_EQ(form->ShownPane(), TPane::Pdf);
    form->ViewFile(enc("a.cxt"));
    EXPECT_EQ(form->ShownPane(), TPane::Text);
    EXPECT_EQ(form->Pdf1()->State(), TPdfState::Null);
    EXPECT_EQ(form->Pdf1()->Helper().HelperPid(), 0) << "the helper went with its document";
}

// A big encrypted picture is decrypted on a thread of its own: the
// window's timers fire meanwhile, a second view and a command they start
// are turned away or wait, and the picture shown is the plain one, pixel for
// pixel.
TEST_F(ViewFile, TheWindowKeepsTurningWhileABigFileIsDecrypted)
{
    // A pattern that differs from pixel to pixel, so only an exact decryption compares equal at
    // the end.
    QImage picture(1600, 1200, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x ^ y) % 256));
    ASSERT_TRUE(picture.save(QString::fromStdString(plain("big.bmp")), "BMP"));
    encrypt(plain("big.bmp"), enc("big.cmp"));
    form->SetCurrentPassword(kPassword);

    // Counts only the ticks that come while the view waits on its decrypting thread, and acts only
    // on the first of them.
    int ticksWhileWaiting = 0;
    // A value to begin with, so a nullopt afterwards shows that the command was refused, not that
    // it was never sent.
    std::optional<std::string> reply = "not asked";
    QTimer tick;
    // On the first tick during the wait, a second view and an encrypt command are both tried from
    // inside the event loop.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (!WaitingOffGuiThread() || ++ticksWhileWaiting > 1)
            return;
        form->ViewFile(plain("a.txt"));
        reply = form->SystemExecuteMacro({"[encrypt(\"" + plain("a.txt") + "\")]"});
    });
    // A 1 ms timer ticks many times while a 1600 by 1200 picture is decrypted.
    tick.start(1);
    form->ViewFile(enc("big.cmp"));
    tick.stop();

    EXPECT_GT(ticksWhileWaiting, 0) << "the timer never fired during the decryption";
    EXPECT_EQ(reply, std::nullopt) << "the command is offered again later";
    // No encrypted copy of a.txt appeared, so the encrypt command did not run during the wait.
    EXPECT_FALSE(fs::exists(plain("a.cxt")));
    // The view started during the wait was turned away: the big picture is the current file.
    EXPECT_EQ(form->CurrentFile(), enc("big.cmp"));
    EXPECT_EQ(form->ShownPane(), TForm1::TPane::Picture);
    EXPECT_EQ(form->Core().Picture().Original(), picture);
    form->ViewFile(plain("a.txt"));
    EXPECT_EQ(form->ShownPane(), TForm1::TPane::Text) << "views go on after the wait";
}

// A name from an old archive (Latin-1) shows its file and keeps its bytes;
// the title, which the window manager gets as UTF-8, shows the byte as the
// status bar draws it.
TEST_F(ViewFile, ANameThatIsNoUtf8ShowsItsFileWithAStandInForTheByte)
{
    // A lone 0xE9 byte is not valid UTF-8, so the name must pass through as raw bytes.
    const std::string name = plain("caf\xe9.txt");
    writeFile(name, kText);
    form->ViewFile(name);
    EXPECT_EQ(form->CurrentFile(), name);
    EXPECT_EQ(form->Memo1()->toPlainText(), QString::fromLatin1(kText));
    // Turning the status text back into a file name gives the original bytes.
    EXPECT_EQ(FromQtFileName(form->StatusText(0)), name);
    EXPECT_EQ(form->windowTitle(), QString::fromLatin1(kVersionCaption) + QString::fromUtf8(" - caf\xEF\xBF\xBD.txt"));
}

TEST_F(ViewFile, AMissingFileLeavesTheShownOneAndLeavesTheList)
{
    form->ViewFile(plain("a.txt"));
    // The fixture's plain folder holds six files that the list takes in.
    form->FillFileList();
    ASSERT_EQ(form->FileList().size(), 6u);
    // The listed file is removed before it is viewed, so the view finds it missing.
    fs::remove(plain("a.rtf"));
    form->ViewFile(plain("a.rtf"));
    // The missing file leaves the text shown before in place and drops out of the list, from six
    // to five.
    EXPECT_EQ(form->CurrentFile(), plain("a.txt"));
    EXPECT_EQ(form->ShownPane(), TPane::Text);
    EXPECT_EQ(form->FileList().size(), 5u);
}

TEST_F(ViewFile, TheStatusCountsThePlaceInTheList)
{
    form->ViewFile(plain("pic.jpg"));
    form->FillFileList(); // a picture lists only the pictures
    // Sorted by name, the BMP comes first, so the JPEG shown is place 2 of 2.
    EXPECT_EQ(form->FileList(), (std::vector<std::string>{plain("pic.bmp"), plain("pic.jpg")}));
    // As after a start with a file: the list filled after the view places it.
    EXPECT_EQ(form->StatusText(4), "2/2");
    // With only two pictures, the neighbour on either side is the other picture, so labels 0 and 2
    // name the same file.
    EXPECT_EQ(form->PicturePane()->NameLabel(0)->text(), "pic.bmp");
    EXPECT_EQ(form->PicturePane()->NameLabel(2)->text(), "pic.bmp");
    form->ViewFile(plain("pic.jpg"));
    EXPECT_EQ(form->StatusText(4), "2/2");
    // Next from the last picture wraps to the first: 2/2 becomes 1/2.
    form->ViewNextImage1Click();
    EXPECT_EQ(form->CurrentFile(), plain("pic.bmp"));
    EXPECT_EQ(form->StatusText(4), "1/2");
    EXPECT_EQ(form->PicturePane()->NameLabel(0)->text(), "pic.jpg");
    EXPECT_EQ(form->PicturePane()->NameLabel(1)->text(), "pic.bmp");
    EXPECT_EQ(form->PicturePane()->NameLabel(2)->text(), "pic.jpg");
    form->ViewPreviousImage1Click(); // the first wraps to the last
    EXPECT_EQ(form->CurrentFile(), plain("pic.jpg"));
}

TEST_F(ViewFile, AUsersFileInTheWorkFolderIsNeverReplaced)
{
    // A user's file already has the decrypted name, and a~1.txt, the name tried next, is a symlink
    // to a target that does not exist yet.
    fs::create_directories(work());
    writeFile(work() + "/a.txt", "the user's own");
    fs::create_symlink(dir / "plain/target", work() + "/a~1.txt");
    form->SetCurrentPassword(kPassword);
    form->ViewFile(enc("a.cxt"));
    EXPECT_EQ(form->Memo1()->toPlainText(), QString::fromLatin1(kText));
    EXPECT_EQ(readFile(work() + "/a.txt"), "the user's own");
    // The view did not write through the symlink, so its target never came into existence.
    EXPECT_FALSE(fs::exists(dir / "plain/target"));
    // Only the user's two entries remain: the decrypted copy left no file of its own.
    EXPECT_EQ(listFolder(work()), (std::vector<std::string>{"a.txt", "a~1.txt"}));
}

TEST_F(ViewFile, ADecryptionErrorLeavesNoPlainCopy)
{
    // A folder with an encrypted text's name cannot be decrypted, and the view throws.
    fs::create_directories(dir / "enc/folder.cxt");
    form->SetCurrentPassword(kPassword);
    EXPECT_ANY_THROW(form->ViewFile(dir / "enc/folder.cxt"));
    // Even though the view threw, the work folder is left empty.
    EXPECT_TRUE(listFolder(work()).empty());
}

TEST_F(ViewFile, AnUnsafeWorkFolderDecryptsNothing)
{
    fs::create_directories(dir / "elsewhere");
    // A work folder reached through a directory symlink is refused: the view throws, and nothing
    // reaches the folder the link points to.
    fs::create_directory_symlink(dir / "elsewhere", dir / "linked");
    form->SetWorkDir(dir / "linked");
    form->SetCurrentPassword(kPassword);
    EXPECT_ANY_THROW(form->ViewFile(enc("a.cxt")));
    EXPECT_TRUE(listFolder(dir / "elsewhere").empty());
    form->ViewFile(plain("a.txt")); // plain files still show
    EXPECT_EQ(form->ShownPane(), TPane::Text);
}

TEST_F(ViewFile, AnEncryptedPageIsShownFromMemoryUnderItsPlainName)
{
    form->SetCurrentPassword(kPassword);
    const auto before = listFolder(dir / "enc");
    // The encrypted page is shown under its plain name page.htm, with enc as the server root, so
    // its relative links resolve from there.
    form->ViewFile(enc("page.chtm"));
    EXPECT_EQ(form->ShownPane(), TPane::Html);
    EXPECT_EQ(form->PageViewer1()->CurrentFile(), enc("page.htm"));
    EXPECT_EQ(form->PageViewer1()->ServerRoot(), dir / "enc");
    EXPECT_EQ(shownPageText(*form), "page");
    EXPECT_EQ(listFolder(dir / "enc"), before);
    EXPECT_TRUE(listFolder(work()).empty());
}

TEST_F(ViewFile, APageBesideThatExistsIsLeftAlone)
{
    // A plain page under the very name the encrypted one maps to is read neither in its place nor
    // written over.
    writeFile(enc("page.htm"), "the user's page");
    form->SetCurrentPassword(kPassword);
    form->ViewFile(enc("page.chtm"));
    EXPECT_EQ(form->ShownPane(), TPane::Html);
    // The encrypted page's own text, under the name its links resolve from.
    EXPECT_EQ(form->PageViewer1()->CurrentFile(), enc("page.htm"));
    EXPECT_EQ(shownPageText(*form), "page");
    EXPECT_EQ(readFile(enc("page.htm")), "the user's page");
    EXPECT_TRUE(listFolder(work()).empty());

    // Viewing the plain page itself then shows the plain page's own text.
    form->ViewFile(enc("page.htm")); // then the plain page itself
    EXPECT_EQ(shownPageText(*form), "the user's page");
}

TEST_F(ViewFile, ImageRequestsAreDecryptedStreamedAndWiped)
{
    form->SetCurrentPassword(kPassword);
    form->ViewFile(enc("page.chtm"));
    // A picture the encrypted page asks for by its relative name is answered with bytes in memory
    // that match the plain picture, and no file is written in the work folder or beside the page.
    const htmlview::TImageAnswer answer = form->Core().OnImageRequest("pic.jpg");
    ASSERT_EQ(answer.Kind, htmlview::TImageAnswer::iaBytes);
    EXPECT_EQ(answer.Bytes.view(), readFile(plain("pic.jpg")));
    EXPECT_TRUE(listFolder(work()).empty());
    EXPECT_FALSE(fs::exists(enc("pic.jpg")));

    // A picture with no file is answered as iaNone with no bytes.
    const htmlview::TImageAnswer none = form->Core().OnImageRequest("none.jpg");
    EXPECT_EQ(none.Kind, htmlview::TImageAnswer::iaNone);
    EXPECT_TRUE(none.Bytes.empty());
}

TEST_F(ViewFile, PictureNamesReachTheFileSystemAsThePageWroteThem)
{
    // A Windows-1252 name is no valid UTF-8: no text conversion may touch it.
    const std::string name = "caf\xE9.jpg";
    const std::string picture = pictureBytes("JPG", 8, 8);
    writeFile(plain(name), picture);
    writeFile(plain("names.htm"), "<html><body><img src=\"" + name + "\"></body></html>");
    std::vector<std::string> requested;
    std::vector<std::string> delivered;
    // Records the name each picture request carried and the bytes its answer delivered.
    const auto seen = [&](const std::string& src, const htmlview::TImageAnswer& answer) {
        requested.push_back(src);
        delivered.emplace_back(answer.Bytes.view());
    };
    // The spy sees each picture request the page viewer makes and the answer the form's core gives
    // it.
    TImageRequestSpy spy(*form->PageViewer1(), form->Core(), seen);
    form->ViewFile(plain("names.htm"));
    // Exactly one request, carrying the raw name bytes the page wrote.
    ASSERT_EQ(requested, std::vector<std::string>{name});
    EXPECT_EQ(delivered[0], picture);
}

TEST_F(ViewFile, ALinkedEncryptedPageIsServedFromMemory)
{
    form->SetCurrentPassword(kPassword);
    form->ViewFile(enc("page.chtm"));
    // A copy of the encrypted page under q.chtm gives the link to q.htm an encrypted file behind
    // it.
    fs::copy_file(enc("page.chtm"), enc("q.chtm"));
    const auto before = listFolder(dir / "enc");
    bool handled = false;
    // Clicking the link to the plain name leads the later file request to the decrypted page text.
    form->PageViewer1HotSpotClick("q.htm", handled);
    std::string text;
    // The file request for q.htm is served with the plain page's text, and neither folder gains a
    // file.
    ASSERT_TRUE(form->Core().OnFileRequest(enc("q.htm"), &text));
    EXPECT_EQ(text, readFile(plain("page.htm")));
    EXPECT_EQ(listFolder(dir / "enc"), before);
    EXPECT_TRUE(listFolder(work()).empty());
}

TEST_F(ViewFile, TextFilesShowAsUtf8WhenTheyAreValidUtf8)
{
    struct Case {
        const char* why;
        std::string bytes;
        const char* firstLine; // UTF-8
    };
    // Valid UTF-8, with or without a byte-order mark, is read as UTF-8, and the mark does not
    // show; bytes that are not valid UTF-8 are read as Windows-1252 and give the same first line
    // as the UTF-8 case.
    const Case cases[] = {
        {"UTF-8",
         "Gr\xC3\xBC\xC3\x9F"
         "e caf\xC3\xA9\n\xE2\x82\xAC",
         "Grüße café"},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF\xC3\xA4\xC3\xB6\xC3\xBC\r\n", "äöü"},
        {"Windows-1252",
         "Gr\xFC\xDF"
         "e caf\xE9\r\n\x80",
         "Grüße café"},
    };
    for (const Case& c : cases) {
        writeFile(plain("words.txt"), c.bytes);
        form->ViewFile(plain("words.txt"));
        EXPECT_EQ(form->Memo1()->toPlainText().split(u'\n').front(), QString::fromUtf8(c.firstLine)) << c.why;
    }
}

TEST_F(ViewFile, ClearDoubleSpacingAfterLoadingWhenSet)
{
    // Five empty lines between "a" and "b" keep two, as in the pane's own spacing table.
    writeFile(plain("gaps.txt"), "a\n\n\n\n\n\nb\n");
    form->Options().Clear2RowText = true;
    form->ViewFile(plain("gaps.txt"));
    EXPECT_EQ(form->Memo1()->toPlainText(), "a\n\n\nb\n");
}

TEST_F(ViewFile, ATextCutAtTheControlsLimitSaysSo)
{
    // Lines of 64 characters, past the 16,777,215 the control holds.
    const std::string line(63, 'x');
    std::string text;
    // Lines of 64 bytes until just past the limit plus 4000: 262207 lines, 16781248 characters.
    while (text.size() < 16'777'215u + 4'000u)
        text += line + "\n";
    writeFile(plain("long.txt"), text);
    // Past the bytes that can give the control's characters: read in part.
    {
        std::ofstream huge(plain("huge.txt"), std::ios::binary);
        // Copies of the long text are written until more than kTextPaneBytes are in the file, so
        // the whole file can never be read into the control.
        for (std::size_t written = 0; written <= kTextPaneBytes; written += text.size())
            huge << text;
    }
    struct Case {
        const char* file;
        QString panel4;
    };
    const Case cases[] = {
        {"long.txt", QStringLiteral("showing the first 16,777,215 of %1 characters")
                         .arg(QString::number(text.size()).insert(5, u',').insert(2, u','))},
        {"huge.txt", QStringLiteral("showing the first 16,777,215 of more than 67,108,860 characters")},
        {"a.txt", QString()}, // a whole text: the list position
    };
    // At the screen's right edge: the note widens the window, which stays on
    // the screen as far as it can, with the whole note in sight.
    const QRect screen = form->screen()->availableGeometry();
    // Moves the window so its frame's right edge lies on the screen's right edge, where a wider
    // status bar would push it off.
    form->move(screen.right() - form->frameGeometry().width() + 1, screen.top());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        form->ViewFile(plain(c.file));
        ASSERT_EQ(form->ShownPane(), TForm1::TPane::Text);
        // On the screen, or at its left edge when the bar is wider than it.
        const QRect frame = form->frameGeometry();
        // Either the frame fits within the screen, or it is pinned to the screen's left edge
        // because it is wider than the screen.
        EXPECT_TRUE(screen.contains(frame) || frame.left() == screen.left())
            << frame.left() << "+" << frame.width() << " in " << screen.width();
        // Also once the folder's list is filled, as at a start.
        for (int filled = 0; filled < 2; ++filled) {
            QCoreApplication::processEvents(); // the bar lays its panels out
            if (c.panel4.isEmpty())
                EXPECT_FALSE(form->StatusText(4).contains(QStringLiteral("showing"))) << filled;
            else
                EXPECT_EQ(form->StatusText(4), c.panel4) << filled;
            // The panel showing the note must end within the window's width, so the whole note is
            // in sight.
            for (const QLabel* panel : form->MvStatusBar1()->findChildren<QLabel*>()) {
                if (panel->text() == c.panel4 && !c.panel4.isEmpty()) {
                    EXPECT_LE(panel->mapTo(form, QPoint(panel->width(), 0)).x(), form->width());
                }
            }
            form->FillFileList();
        }
    }
}

TEST_F(ViewFile, TheCaretShowsInTheStatusBar)
{
    form->ViewFile(plain("a.txt"));
    // Row and column are counted from 1: offset 8 in "Hello\nWorld" lies after "Wo" on the second
    // line.
    form->Memo1()->Plain().SetCaret(8); // "Hello\nWo|rld"
    EXPECT_EQ(form->StatusText(1), "Row 2, Col 3");
}

TEST_F(ViewFile, TheCaretPanelFollowsCtrlEndInABigText)
{
    std::string text;
    for (int line = 1; line <= 30000; ++line)
        text += "line " + std::to_string(line) + " of a big text\n";
    text += "the end";
    writeFile(plain("big.txt"), text);
    form->ViewFile(plain("big.txt"));
    // Right after the view, before the rest of the big text has loaded, the caret is at the start.
    EXPECT_EQ(form->StatusText(1), "Row 1, Col 1");
    // Waits until the whole text is in the pane, so Ctrl+End reaches its real end.
    for (int turn = 0; turn < 100000 && !TextPaneLoaded(*form->Memo1()); ++turn)
        QCoreApplication::processEvents();
    const auto press = [this](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(form->Memo1(), &event);
    };
    press(Qt::Key_End, Qt::ControlModifier);
    // 30000 lines then "the end", seven characters, give row 30001 and the column after its last
    // character.
    EXPECT_EQ(form->StatusText(1), "Row 30001, Col 8");
    press(Qt::Key_Up, Qt::NoModifier);
    // The column is the one under the caret's place on the screen.
    EXPECT_TRUE(form->StatusText(1).startsWith("Row 30000, Col ")) << form->StatusText(1).toStdString();
}

// A user opens a text and presses Ctrl+End: the keys reach the shown pane
// without a click into it first, whichever pane showed before.
TEST_F(ViewFile, TheShownPaneTakesTheKeys)
{
    std::string text;
    for (int line = 1; line <= 200; ++line)
        text += "line " + std::to_string(line) + "\n";
    text += "the end";
    writeFile(plain("a.txt"), text);
    writeFile(plain("page.htm"), "<html><body>a page</body></html>");
    // The window must be active for a pane to hold the keyboard focus, so the test waits until it
    // is, for at most 1000 turns.
    form->show();
    form->activateWindow();
    for (int turn = 0; turn < 1000 && !form->isActiveWindow(); ++turn)
        QCoreApplication::processEvents();
    ASSERT_TRUE(form->isActiveWindow());
    // First with no pane shown before, then after an HTML page that has taken the focus itself.
    for (const char* before : {"", "page.htm"}) {
        if (*before != '\0') {
            form->ViewFile(plain(before));
            EXPECT_TRUE(form->PageViewer1()->hasFocus()) << before;
        }
        form->ViewFile(plain("a.txt"));
        ASSERT_NE(QApplication::focusWidget(), nullptr) << before;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        // The key goes to whichever widget holds the focus, not to the text pane directly.
        QCoreApplication::sendEvent(QApplication::focusWidget(), &press);
        // 200 numbered lines then "the end" put the caret at row 201, column 8.
        EXPECT_EQ(form->StatusText(1), "Row 201, Col 8") << before;
    }
}

TEST_F(ViewFile, APictureIsZoomedOutToTheWindow)
{
    writeFile(plain("big.jpg"), pictureBytes("JPG", 1600, 1200));
    form->Options().ZoomOutToFit = true;
    form->ViewFile(plain("big.jpg"));
    // The zoomed picture is made later, so the test waits for it before reading sizes.
    ASSERT_TRUE(waitForZoom());
    const QSize zoomed = form->Core().Picture().Zoomed().size();
    EXPECT_LT(zoomed.width(), 1600);
    EXPECT_LE(zoomed.width(), form->centralWidget()->width());
    EXPECT_LE(zoomed.height(), form->centralWidget()->height());
    EXPECT_EQ(form->StatusText(1), QStringLiteral("1600x1200( %1x%2)").arg(zoomed.width()).arg(zoomed.height()));
    EXPECT_EQ(form->Menus().info1->text(),
              QStringLiteral("big.jpg 1600x1200 zoomed to  %1x%2").arg(zoomed.width()).arg(zoomed.height()));
    EXPECT_EQ(form->PicturePane()->Image1()->size(), zoomed);

    form->Options().ZoomOutToFit = false;
    // With fitting turned off, a resize goes back to the full size with the picture at the pane's
    // origin.
    form->FormResize();
    EXPECT_EQ(form->Core().Picture().Zoomed().size(), QSize(1600, 1200));
    EXPECT_EQ(form->PicturePane()->Image1()->pos(), QPoint(0, 0));
}

TEST_F(ViewFile, EveryFilterRowZoomsAPicture)
{
    writeFile(plain("small.bmp"), pictureBytes("BMP", 40, 30));
    form->Options().ZoomInToFit = true;
    form->ViewFile(plain("small.bmp"));
    // Each of the filter rows 0 to 10 is stored as the resample index, and each zooms the 40 by 30
    // picture in past 40 pixels wide.
    for (int row = 0; row < 11; ++row) {
        SCOPED_TRACE(row);
        form->FilterItemClick(row);
        ASSERT_TRUE(waitForZoom());
        EXPECT_EQ(form->Options().ResampleFilterIndex, row);
        EXPECT_GT(form->Core().Picture().Zoomed().width(), 40);
    }
}

TEST_F(ViewFile, NameLabelsFollowThePictures)
{
    form->ViewFile(plain("pic.jpg"));
    // Label 1 names the picture shown.
    EXPECT_TRUE(form->PicturePane()->NameLabel(1)->isVisibleTo(form));
    EXPECT_EQ(form->PicturePane()->NameLabel(1)->text(), "pic.jpg");
    form->ViewFile(plain("a.txt"));
    // A text view hides all three name labels and empties their text.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(form->PicturePane()->NameLabel(i)->isVisibleTo(form));
        EXPECT_EQ(form->PicturePane()->NameLabel(i)->text(), "");
    }
}

TEST_F(ViewFile, AnEncryptedNameWithoutADotIsDecryptedForViewing)
{
    writeFile(plain("README"), "Read me\n");
    // The encrypted name has no dot: its plain name is README, which still shows as a text.
    encrypt(plain("README"), enc("README_mv"));
    form->SetCurrentPassword(kPassword);
    form->ViewFile(enc("README_mv"));
    EXPECT_EQ(form->ShownPane(), TPane::Text);
    EXPECT_EQ(form->Memo1()->toPlainText(), "Read me\n");
    EXPECT_EQ(form->StatusText(2), "crypted");
    EXPECT_TRUE(listFolder(work()).empty());
}

TEST_F(ViewFile, ThePanelsDescribeTheKindShownNow)
{
    struct Step {
        std::string file;
        const char* panel1; // nullptr: a picture's sizes
        const char* why;
    };
    // panel1 is the expected text of panel 1, or nullptr where a picture's sizes are expected,
    // which contain an 'x'.
    const Step steps[] = {
        {plain("a.txt"), "Row 1, Col 1", "a text tells the caret"},
        {plain("doc.pdf"), "", "a document has no caret"},
        {plain("pic.jpg"), nullptr, "a picture tells its sizes"},
        {plain("page.htm"), "", "a page has no picture size"},
        {enc("a.cxt"), "Row 1, Col 1", "an encrypted text as a plain one"},
        {enc("pic.cmp"), nullptr, ""},
        {enc("doc.cdf"), "", ""},
    };
    form->SetCurrentPassword(kPassword);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.file + ": " + step.why);
        form->ViewFile(step.file);
        EXPECT_EQ(form->StatusText(0), QString::fromStdString(step.file));
        if (step.panel1)
            EXPECT_EQ(form->StatusText(1), step.panel1);
        else
            EXPECT_TRUE(form->StatusText(1).contains(QLatin1Char('x'))) << form->StatusText(1).toStdString();
        EXPECT_EQ(form->StatusText(2), IsEncryptedName(step.file) ? "crypted" : "not crypted");
    }
    form->ViewFile(plain("doc.pdf"));
    // ClearDoubleSpacing works on the hidden text pane, and panel 1 stays empty as it is for the
    // PDF.
    form->ClearDoubleSpacing(); // the hidden text pane changes: the panel stays the document's
    EXPECT_EQ(form->StatusText(1), "");
}

// A pane that no longer shows a file keeps nothing of it.
TEST_F(ViewFile, PanesNoLongerShownAreEmptied)
{
    form->SetCurrentPassword(kPassword);
    // Each view in turn empties the pane shown before it: text, page, picture and then document.
    form->ViewFile(enc("a.cxt"));
    ASSERT_FALSE(form->Memo1()->toPlainText().isEmpty());
    form->ViewFile(enc("page.chtm"));
    EXPECT_TRUE(form->Memo1()->toPlainText().isEmpty()) << "the text went with its view";
    // The text pane's rich document also keeps no undo history of the text.
    EXPECT_FALSE(form->Memo1()->Rich().document()->isUndoAvailable());
    ASSERT_GT(form->PageViewer1()->Document().Count(), 0);
    form->ViewFile(enc("pic.cpg"));
    EXPECT_EQ(form->PageViewer1()->Document().Count(), 0) << "the page went with its view";
    ASSERT_FALSE(form->Core().Picture().Original().isNull());
    form->ViewFile(enc("doc.cdf"));
    EXPECT_TRUE(form->Core().Picture().Original().isNull()) << "the picture went with its view";
    EXPECT_TRUE(form->Core().Picture().Zoomed().isNull());
    ASSERT_TRUE(form->Pdf1()->WaitSettled(kPdfWaitMs));
    ASSERT_EQ(form->Pdf1()->PageCount(), 1);
    form->ViewFile(plain("a.txt"));
    EXPECT_EQ(form->Pdf1()->PageCount(), 0) << "the document went with its view";
}

TEST_F(ViewFile, APlainTextDropsTheFormatOfTheRichTextBefore)
{
    // The RTF sets Courier, 36 points, bold, italic and centred, all of which the plain view that
    // follows must not inherit.
    writeFile(plain("big.rtf"), "{\\rtf1\\ansi{\\fonttbl{\\f0\\fmodern Courier;}}\\f0\\fs72\\b\\i\\qc Big\\par}");
    form->ViewFile(plain("a.txt"));
    ASSERT_TRUE(form->Memo1()->ShowsPlain());
    // The plain editor's font before any rich text, compared again after one.
    const QFont plainFont = form->Memo1()->Plain().font();

    form->ViewFile(plain("big.rtf"));
    ASSERT_FALSE(form->Memo1()->ShowsPlain());
    ASSERT_TRUE(form->Memo1()->Rich().textCursor().charFormat().font().bold()) << "the rich text sets its own format";
    form->ViewFile(plain("a.txt"));
    EXPECT_TRUE(form->Memo1()->ShowsPlain());
    EXPECT_EQ(form->Memo1()->toPlainText(), QString::fromLatin1(kText));
    // The plain editor's font is the one it had before the rich text, neither bold nor italic.
    EXPECT_EQ(form->Memo1()->Plain().font(), plainFont);
    EXPECT_FALSE(form->Memo1()->Plain().font().bold());
    EXPECT_FALSE(form->Memo1()->Plain().font().italic());
    EXPECT_TRUE(form->Memo1()->Rich().toPlainText().isEmpty()) << "the rich text went with its view";
}

} // namespace
} // namespace morvel::test
