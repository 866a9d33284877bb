// A new user's main road, on a real X server: encrypt a folder through
// File > Encrypt with other algorithms than the first start's, view every
// encrypted file, decrypt the folder through File > Decrypt without touching
// the algorithm boxes, and get every file back as it was. Keys are typed into
// the windows through the window system, as a keyboard would send them.
#include "app/window/application_forms.h"
#include "app/dialogs/encrypt_dialog.h"
#include "app/core/encrypted_names.h"
#include "htmlview/widget/page_viewer.h"
#include "app/dialogs/lists_dialog.h"
#include "app/window/main_window.h"
#include "app/window/text_pane.h"
#include "app/dialogs/ui_hooks.h"
#include "components/widgets/controls/edit_browse.h"
#include "components/widgets/file_explorer/file_explorer.h"
#include "crypto/managers.h"
#include "tests/components/scratch_folder.h"
#include "tests/journey/x_server.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

namespace morvel::test {
namespace {

namespace fs = std::filesystem;

std::string g_noServer; // why the journeys cannot run

const char* const kPassword = "Journey pass 7";
const char* const kCipher = "Rijndael";
const char* const kHash = "Secure Hash Algorithm 1";
const std::string kNotes = "Grüße aus Köln, café für alle\nzweite Zeile\n";

// A JPEG as cameras write it: the Exif segment (FF E1) right after the start.
std::string exifJpeg()
{
    QImage image(48, 32, QImage::Format_RGB32);
    image.fill(QColor(30, 90, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    // "Exif\0\0", then an empty little-endian TIFF directory.
    const QByteArray exif = QByteArray("Exif\0\0II*\0\x08\0\0\0\0\0\0\0\0\0", 20);
    const int length = exif.size() + 2;
    QByteArray segment("\xFF\xE1", 2);
    segment.append(static_cast<char>(length >> 8));
    segment.append(static_cast<char>(length & 0xFF));
    segment.append(exif);
    int skip = 2;
    if (bytes.size() > 4 && static_cast<unsigned char>(bytes[3]) == 0xE0) // the JFIF segment makes room
        skip = 4 + ((static_cast<unsigned char>(bytes[4]) << 8) | static_cast<unsigned char>(bytes[5]));
    bytes = bytes.left(2) + segment + bytes.mid(skip);
    return bytes.toStdString();
}

// Runs Act on the next modal dialog once it is up; a dialog that does not
// come is a failure, not a hang.
void whenModal(std::function<void(QWidget& dialog)> act)
{
    QTimer::singleShot(0, [act = std::move(act)] {
        QWidget* dialog = nullptr;
        const bool up = QTest::qWaitFor(
            [&] {
                dialog = QApplication::activeModalWidget();
                return dialog != nullptr && dialog->isVisible();
            },
            5000);
        if (!up) {
            ADD_FAILURE() << "no dialog came up";
            return;
        }
        act(*dialog);
    });
}

// Focus on Box, as a click into it gives, then the keys to its window.
void typeInto(QWidget& box, const std::string& text)
{
    box.setFocus(Qt::MouseFocusReason);
    QWindow* window = box.window()->windowHandle();
    for (char c : text)
        QTest::keyClick(window, c);
}

void pressKey(QWidget& box, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    box.setFocus(Qt::MouseFocusReason);
    QTest::keyClick(box.window()->windowHandle(), key, modifiers);
}

// Types the first word of Name into a closed list box (a space would open
// it) and steps down with the arrow key to the whole name.
void chooseByKeys(QComboBox& box, const std::string& name)
{
    typeInto(box, name.substr(0, name.find(' ')));
    for (int step = 0; step < 40 && box.currentText().toStdString() != name; ++step)
        pressKey(box, Qt::Key_Down);
}

QAction* fileMenuItem(TForm1& form, const QString& text)
{
    for (QAction* menu : form.menuBar()->actions())
        if (menu->menu() && menu->text() == "&File")
            for (QAction* item : menu->menu()->actions())
                if (item->text() == text)
                    return item;
    return nullptr;
}

class UserJourney : public ::testing::Test {
protected:
    ScratchFolder dir;
    TForm1* form = nullptr;
    std::vector<QString> messages;

    std::string src(const std::string& name) const { return dir / ("src/trip/" + name); }
    std::string out(const std::string& name) const { return dir / ("out/trip/" + name); }
    std::string back(const std::string& name) const { return dir / ("back/trip/" + name); }

    void SetUp() override
    {
        if (!g_noServer.empty())
            GTEST_SKIP() << "no real X server for the journeys: " << g_noServer;
        fs::create_directories(dir / "src/trip");
        fs::create_directories(dir / "out");
        fs::create_directories(dir / "back");
        // The dialogs open on the current folder: never the source tree.
        previousFolder_ = QDir::currentPath();
        QDir::setCurrent(QString::fromStdString(dir.path()));
        writeFile(src("README"), "Read me first.\nThen the notes.\n");
        writeFile(src("notes.txt"), kNotes);
        writeFile(src("photo.jpg"), exifJpeg());
        writeFile(src("page.html"), "<html><head><title>Trip page</title></head>"
                                    "<body><h1>Our trip</h1><p><a href=\"notes.txt\">notes</a></body></html>");
        // Messages are recorded, not shown: a box nobody answers would hang
        // the run. Every question is answered No.
        SetMessageSink([this](const QString& text, QMessageBox::StandardButtons) {
            messages.push_back(text);
            return QMessageBox::No;
        });
        form = CreateApplicationForms();
        form->resize(700, 560);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
        form->SetWorkDir(dir / "work");
        // What a first start chooses without settings.
        form->HashManager1().SetAlgorithm("Message Digest 4");
        form->CipherManager1().SetAlgorithm("Blowfish");
    }

    void TearDown() override
    {
        delete form;
        SetMessageSink({});
        if (!previousFolder_.isEmpty())
            QDir::setCurrent(previousFolder_);
    }

    QString previousFolder_;

    // The encrypt dialog as the user fills it: the folder chosen in the
    // explorer, the output folder, the password, Enter.
    void fillCodingDialog(TEncryptDialog& dialog, const std::string& parent, const std::string& outDir, bool retype)
    {
        TMFileExplorer& explorer = *dialog.MFileExplorer1;
        explorer.SetDirectory(parent);
        for (int i = 0; i < explorer.Count(); ++i)
            explorer.SetItemSelected(i, explorer.Item(i).caption == "trip");
        pressKey(*dialog.Edt_Dir, Qt::Key_A, Qt::ControlModifier);
        typeInto(*dialog.Edt_Dir, outDir);
        typeInto(*dialog.Edt_Pwd, kPassword);
        if (retype)
            typeInto(*dialog.Edt_Pwd1, kPassword);
        // What the keys gave must be what was meant before OK codes anything.
        if (dialog.Edt_Dir->text().toStdString() != outDir || dialog.Edt_Pwd->text() != kPassword ||
            (retype && dialog.Edt_Pwd1->text() != kPassword)) {
            ADD_FAILURE() << "typed into the dialog: " << dialog.Edt_Dir->text().toStdString();
            dialog.reject();
            return;
        }
        pressKey(retype ? *dialog.Edt_Pwd1 : *dialog.Edt_Pwd, Qt::Key_Return);
    }
};

TEST_F(UserJourney, EveryEncryptedFileComesBackAndShows)
{
    // File > Encrypt, with other algorithms typed into their boxes.
    QString typedCipher;
    QString typedHash;
    whenModal([&](QWidget& shown) {
        auto* dialog = qobject_cast<TEncryptDialog*>(&shown);
        if (!dialog) {
            ADD_FAILURE() << "not the encrypt dialog";
            shown.close();
            return;
        }
        chooseByKeys(*dialog->CB_CipherAlgo, kCipher);
        chooseByKeys(*dialog->CB_HashAlgo, kHash);
        typedCipher = dialog->CB_CipherAlgo->currentText();
        typedHash = dialog->CB_HashAlgo->currentText();
        fillCodingDialog(*dialog, dir / "src", dir / "out", true);
        if (dialog->isVisible())
            dialog->reject();
    });
    QAction* encrypt = fileMenuItem(*form, "&Encrypt");
    ASSERT_NE(encrypt, nullptr);
    encrypt->trigger();
    ASSERT_EQ(typedCipher, kCipher);
    ASSERT_EQ(typedHash, kHash);
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
    const std::vector<std::string> encrypted{out("README_mv"), out("notes.cxt"), out("photo.cpg"), out("page.chtml")};
    for (const std::string& name : encrypted)
        ASSERT_TRUE(fs::exists(name)) << name;
    EXPECT_NE(readFile(out("README_mv")), readFile(src("README")));

    // View each encrypted file.
    form->ViewFile(out("README_mv"));
    EXPECT_EQ(form->ShownPane(), TForm1::TPane::Text);
    EXPECT_TRUE(form->Memo1()->toPlainText().startsWith("Read me first."))
        << form->Memo1()->toPlainText().toStdString();

    form->ViewFile(out("notes.cxt"));
    EXPECT_EQ(form->ShownPane(), TForm1::TPane::Text);
    EXPECT_EQ(form->Memo1()->Line(0), QString::fromUtf8("Grüße aus Köln, café für alle"));

    form->ViewFile(out("photo.cpg"));
    form->FillFileList();
    EXPECT_EQ(form->ShownPane(), TForm1::TPane::Picture);
    EXPECT_EQ(form->Core().Picture().Original().size(), QSize(48, 32));

    // Escape that closes the lists dialog leaves the window and its lists.
    pressKey(*form, Qt::Key_1);
    ASSERT_NE(form->Navigator().SessionList(1), nullptr);
    form->Lists1Click();
    TLists_Dlg& lists = *form->Lists_Dlg;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&lists));
    QWidget* inLists = lists.focusWidget() ? lists.focusWidget() : &lists;
    inLists->setFocus(Qt::MouseFocusReason);
    QTest::keyPress(lists.windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(lists.isVisible());
    QWidget* below = QApplication::focusWidget() && QApplication::focusWidget()->window() == form
                         ? QApplication::focusWidget()
                         : form;
    QTest::keyRelease(below->window()->windowHandle(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->isVisible());
    ASSERT_NE(form->Navigator().SessionList(1), nullptr);
    EXPECT_EQ(*form->Navigator().SessionList(1), std::vector<std::string>{out("photo.cpg")});

    form->ViewFile(out("page.chtml"));
    EXPECT_EQ(form->ShownPane(), TForm1::TPane::Html);
    EXPECT_EQ(form->PageViewer1()->DocumentTitle(), "Trip page");
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();

    // File > Decrypt: the boxes are left as they open.
    QString offeredCipher;
    QString offeredHash;
    whenModal([&](QWidget& shown) {
        auto* dialog = qobject_cast<TEncryptDialog*>(&shown);
        if (!dialog) {
            ADD_FAILURE() << "not the decrypt dialog";
            shown.close();
            return;
        }
        offeredCipher = dialog->CB_CipherAlgo->currentText();
        offeredHash = dialog->CB_HashAlgo->currentText();
        fillCodingDialog(*dialog, dir / "out", dir / "back", false);
        if (dialog->isVisible())
            dialog->reject();
    });
    QAction* decrypt = fileMenuItem(*form, "&Decrypt");
    ASSERT_NE(decrypt, nullptr);
    decrypt->trigger();
    EXPECT_EQ(offeredCipher, kCipher);
    EXPECT_EQ(offeredHash, kHash);
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
    for (const char* name : {"README", "notes.txt", "photo.jpg", "page.html"})
        EXPECT_EQ(readFile(back(name)), readFile(src(name))) << name;
    // Only the program's own private folder may remain, and nothing in it.
    if (fs::exists(dir / "work")) {
        for (const auto& entry : fs::recursive_directory_iterator(dir / "work"))
            EXPECT_TRUE(entry.is_directory()) << entry.path();
    }
}

} // namespace
} // namespace morvel::test

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    morvel::test::TXvfb server;
    std::unique_ptr<QApplication> application;
    if (server.Start()) {
        ::setenv("DISPLAY", server.Display().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        application = std::make_unique<QApplication>(argc, argv);
    } else {
        morvel::test::g_noServer = server.Problem();
        std::fprintf(stderr, "Skipping the journeys: %s\n", server.Problem().c_str());
    }
    const int result = RUN_ALL_TESTS();
    application.reset();
    return result;
}
