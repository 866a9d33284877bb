// Encrypted pages in the HTML pane, end to end: the page is decrypted into
// memory and shown under its plain name beside itself, its encrypted
// pictures are streamed to the viewer, a followed link and Back decrypt on
// demand, and no plain file is ever written.
#include "tests/app/view_fixture.h"
#include "tests/app/image_request_spy.h"

#include "htmlview/widget/page_viewer.h"
#include "app/core/version.h"
#include "htmlview/layout/section.h"
#include "components/base/file_utils.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>

namespace morvel::test {
namespace {

namespace fs = std::filesystem;
using TPane = TForm1::TPane;

// Each test has a plain site under site/ and a copy of it under crypt/, where every file is
// encrypted under its mapped name. The password is already set, so these tests see no prompt.
class HtmlView : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        fs::create_directories(dir / "site");
        fs::create_directories(dir / "crypt");
        // The index page has one double-quoted image, one single-quoted image in a subfolder, and
        // links to a page, a text and a picture.
        writeFile(site("index.htm"), "<title>Index</title><p><img src=\"pic.bmp\"> <img src='img/logo.gif'>"
                                     "<p><a href=\"second.htm\">second page</a> <a href=\"notes.txt\">notes</a>"
                                     " <a href=\"pic.jpg\">picture</a>");
        // Its attributes are unquoted.
        writeFile(site("second.htm"), "<title>Second</title><img src=pic.jpg><p><a href=index.htm>back</a>");
        writeFile(site("notes.txt"), "plain notes");
        fs::create_directories(dir / "site/img");
        fs::create_directories(dir / "crypt/img");
        // This is the sample GIF. The image widths checked later expect 10 for it.
        fs::copy_file(fs::path(MORVEL_SHARED_TESTDATA) / "html/whatsinagif/sample_1.gif", site("img/logo.gif"));
        // Pictures made at known sizes: the later checks read 32 back for pic.bmp and 64 by 48 for
        // pic.jpg.
        writeFile(site("pic.bmp"), pictureBytes("BMP", 32, 16));
        writeFile(site("pic.jpg"), pictureBytes("JPG", 64, 48));
        // For example, index.htm becomes index.chtm, pic.jpg becomes pic.cpg, and notes.txt
        // becomes notes.cxt.
        for (const char* name : {"index.htm", "second.htm", "notes.txt", "pic.bmp", "pic.jpg", "img/logo.gif"})
            encrypt(site(name), crypt(MapOutputName(name, "", true)));
        form->SetCurrentPassword(kPassword);
    }

    std::string site(const std::string& name) const { return dir / ("site/" + name); }
    std::string crypt(const std::string& name) const { return dir / ("crypt/" + name); }
    htmlview::TPageViewer& viewer() const { return *form->PageViewer1(); }

    // Widths of the images of the page's first text sections.
    std::vector<int> imageWidths() const
    {
        std::vector<int> widths;
        for (const auto& section : viewer().Document())
            if (auto* text = dynamic_cast<htmlview::TSection*>(section.get()))
                for (const auto& image : text->SectionImages)
                    widths.push_back(image->IsPlaceholder() ? -1 : image->ObjWidth);
        return widths;
    }

    // Clicks the link whose text starts at document position pos.
    void clickAt(int pos)
    {
        // The panel is rendered once before CharPosToPoint is asked for coordinates.
        QWidget* panel = viewer().PaintPanel();
        panel->grab();
        int x = 0;
        int y = 0;
        ASSERT_TRUE(viewer().Document().CharPosToPoint(pos, x, y));
        // Subtracting YOff turns the document y into a panel y for the current scroll. The offset
        // of (3, 5) lands inside the link's first character.
        const QPointF point(x + 3, y - viewer().Document().YOff + 5);
        // Sends a move, a press and a release. Only the press carries LeftButton among the held
        // buttons.
        for (QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
            const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
            QMouseEvent event(type, point, panel->mapToGlobal(point), button, buttons, Qt::NoModifier);
            QApplication::sendEvent(panel, &event);
        }
    }

    // The position of the first character of text in the document.
    int positionOf(const std::string& text) const
    {
        // Tracks where the last text section ended. That position is returned after recording a
        // failure if no section's buffer contains the text.
        int pos = 0;
        for (const auto& section : viewer().Document())
            if (auto* run = dynamic_cast<htmlview::TSection*>(section.get())) {
                const size_t at = run->Buff.find(text);
                if (at != std::string::npos)
                    return run->StartCurs + int(at);
                pos = run->StartCurs + run->Len();
            }
        ADD_FAILURE() << text << " not found";
        return pos;
    }

    // No plain name may exist in crypt/, and the work folder must be empty.
    void expectNoPlainCopies() const
    {
        for (const char* name : {"index.htm", "second.htm", "notes.txt", "pic.bmp", "pic.jpg"})
            EXPECT_FALSE(fs::exists(crypt(name))) << name;
        EXPECT_FALSE(fs::exists(crypt("img/logo.gif")));
        EXPECT_TRUE(listFolder(work()).empty());
    }
};

TEST_F(HtmlView, AnEncryptedSiteViewsEndToEndAndLeavesNoPlainFile)
{
    // History is turned on, so Back and Forward have entries to move through.
    viewer().SetHistoryMaxCount(10);
    form->ViewFile(crypt("index.chtm"));
    EXPECT_EQ(form->ShownPane(), TPane::Html);
    // The engine names the page by its plain name beside the encrypted file, although no such file
    // is written, as the next check shows.
    EXPECT_EQ(viewer().CurrentFile(), crypt("index.htm"));
    EXPECT_EQ(viewer().DocumentTitle(), "Index");
    // 32 comes from pic.bmp and 10 from the GIF. Both are decoded from encrypted copies, and
    // neither is a placeholder.
    EXPECT_EQ(imageWidths(), (std::vector<int>{32, 10}));
    expectNoPlainCopies();

    clickAt(positionOf("second page"));
    EXPECT_EQ(viewer().CurrentFile(), crypt("second.htm"));
    EXPECT_EQ(viewer().DocumentTitle(), "Second");
    EXPECT_EQ(imageWidths(), (std::vector<int>{64}));
    expectNoPlainCopies();

    // After Back, the index page is one step behind the second page in the history.
    form->Zurck1Click();
    EXPECT_EQ(viewer().CurrentFile(), crypt("index.htm"));
    EXPECT_EQ(viewer().HistoryItemIndex(), 1);
    expectNoPlainCopies();

    form->Forward1Click();
    EXPECT_EQ(viewer().CurrentFile(), crypt("second.htm"));
    expectNoPlainCopies();
}

TEST_F(HtmlView, NoPlainPageExistsWhileThePicturesLoad)
{
    // The callback runs after each image answer, when that picture's plain bytes exist only in
    // memory.
    int requests = 0;
    // Checked after each answer: the picture's plain bytes are in memory then.
    TImageRequestSpy spy(viewer(), form->Core(), [&](const std::string&, const htmlview::TImageAnswer&) {
        ++requests;
        expectNoPlainCopies();
    });
    form->ViewFile(crypt("index.chtm"));
    EXPECT_EQ(imageWidths(), (std::vector<int>{32, 10}));
    // One request for each of the page's two images.
    EXPECT_EQ(requests, 2);
}

TEST_F(HtmlView, CaptionAndPanelsNameThePageShown)
{
    viewer().SetHistoryMaxCount(10);
    // The caption is the version caption, " - " and the encrypted file's name. Panel 0 names the
    // encrypted file, although the engine uses the plain name. Panel 1 is empty and panel 2 says
    // "crypted".
    auto expectShown = [this](const std::string& name) {
        EXPECT_EQ(form->windowTitle(),
                  QString::fromLatin1(kVersionCaption) + " - " + QString::fromStdString(ExtractFileName(name)));
        EXPECT_EQ(form->StatusText(0), QString::fromStdString(name));
        EXPECT_EQ(form->StatusText(1), "");
        EXPECT_EQ(form->StatusText(2), "crypted");
    };
    form->ViewFile(crypt("index.chtm"));
    expectShown(crypt("index.chtm"));
    clickAt(positionOf("second page"));
    expectShown(crypt("second.chtm"));
    form->Zurck1Click();
    expectShown(crypt("index.chtm"));
    form->Forward1Click();
    expectShown(crypt("second.chtm"));

    // For the plain site, panel 0 names the plain file that was followed, and panel 2 says "not
    // crypted".
    form->ViewFile(site("index.htm"));
    clickAt(positionOf("second page"));
    EXPECT_EQ(form->StatusText(0), QString::fromStdString(site("second.htm")));
    EXPECT_EQ(form->StatusText(2), "not crypted");
}

TEST_F(HtmlView, ALinkToAnEncryptedPictureShowsItAndLeavesNoPlainFile)
{
    form->ViewFile(crypt("index.chtm"));
    clickAt(positionOf("picture"));
    // In the picture pane, as opening the encrypted picture itself shows it.
    EXPECT_EQ(form->ShownPane(), TPane::Picture);
    EXPECT_EQ(form->CurrentFile(), crypt("pic.cpg"));
    // The size is decoded from pic.cpg, and no plain pic.jpg is written.
    EXPECT_EQ(form->Core().Picture().Original().size(), QSize(64, 48));
    expectNoPlainCopies();
}

TEST_F(HtmlView, ALinkToAnEncryptedTextShowsItFromMemory)
{
    form->ViewFile(crypt("index.chtm"));
    clickAt(positionOf("notes"));
    EXPECT_EQ(form->ShownPane(), TPane::Text);
    EXPECT_EQ(form->Memo1()->toPlainText(), "plain notes");
    EXPECT_FALSE(fs::exists(crypt("notes.txt")));
    expectNoPlainCopies();
}

// Every kind the program shows opens from a link on a plain or an encrypted
// page as opening the file directly does; a kind it cannot show is said
// where a missing file is.
TEST_F(HtmlView, ALinkToEachKindOpensItsPaneOrSaysItCannotShowIt)
{
    // The same links page, first plain and then encrypted, with one link to each kind of file.
    writeFile(site("links.htm"), "<p><a href=\"notes.txt\">the notes</a> <a href=\"doc.rtf\">the letter</a>"
                                 " <a href=\"doc.pdf\">the document</a> <a href=\"pic.jpg\">the photo</a>"
                                 " <a href=\"shot.png\">the screen</a> <a href=\"data.zip\">the archive</a>");
    writeFile(site("doc.rtf"), kRtf);
    writeFile(site("doc.pdf"), pdfBytes());
    writeFile(site("shot.png"), pictureBytes("PNG", 20, 10));
    // A zip header followed by zeros: a kind none of the panes shows.
    writeFile(site("data.zip"), std::string("PK\x03\x04\x14\0\0\0\x08\0", 10) + std::string(200, '\0'));
    for (const char* name : {"links.htm", "doc.rtf", "doc.pdf", "shot.png", "data.zip"})
        encrypt(site(name), crypt(MapOutputName(name, "", true)));

    struct Link {
        const char* text;
        const char* file; // linked, by its plain name
        TPane pane;       // Html: the page stays
    };
    const Link links[] = {
        {"the notes", "notes.txt", TPane::Text},    {"the letter", "doc.rtf", TPane::Text},
        {"the document", "doc.pdf", TPane::Pdf},    {"the photo", "pic.jpg", TPane::Picture},
        {"the screen", "shot.png", TPane::Picture}, {"the archive", "data.zip", TPane::Html},
    };
    struct Page {
        const char* folder;
        const char* name;
        bool encrypted;
    };
    // Runs over the plain page and its encrypted copy.
    for (const Page page : {Page{"site", "site/links.htm", false}, Page{"crypt", "crypt/links.chtm", true}}) {
        const auto at = [&](const std::string& name) { return dir / (page.folder + ("/" + name)); };
        // Taken before all the clicks. The check after the links shows that no file was written
        // beside the page.
        const auto before = listFolder(at(""));
        for (const Link& link : links) {
            SCOPED_TRACE(std::string(page.name) + ": " + link.text);
            form->ViewFile(dir / page.name);
            // Cleared so that only the messages caused by this click are checked.
            messages.clear();
            clickAt(positionOf(link.text));
            EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
            ASSERT_EQ(form->ShownPane(), link.pane);
            if (link.pane == TPane::Html) {
                // A kind that cannot be shown leaves the page as the current file. Panel 1 names
                // the linked file in the page's folder.
                EXPECT_EQ(form->StatusText(1), "Can't show: " + QString::fromStdString(at(link.file)));
                EXPECT_EQ(form->CurrentFile(), dir / page.name);
                continue;
            }
            // From the encrypted page, the link opens the encrypted file under its mapped name, as
            // opening it directly would.
            const std::string opened = page.encrypted ? at(MapOutputName(link.file, "", true)) : at(link.file);
            EXPECT_EQ(form->CurrentFile(), opened);
            EXPECT_EQ(form->StatusText(0), QString::fromStdString(opened));
            EXPECT_EQ(form->StatusText(2), page.encrypted ? "crypted" : "not crypted");
            if (link.pane == TPane::Text) {
                const QString text = form->Memo1()->toPlainText();
                // Either the notes or the RTF letter, depending on the link.
                EXPECT_TRUE(text.startsWith(QStringLiteral("plain notes")) ||
                            text.startsWith(QStringLiteral("Hello RTF")))
                    << text.toStdString();
            }
        }
        EXPECT_EQ(listFolder(at("")), before);
    }
    EXPECT_TRUE(listFolder(work()).empty());
}

TEST_F(HtmlView, ALinkToAnEncryptedFileAsksForThePasswordAsOpeningItDoes)
{
    // A plain page whose two links reach encrypted files: notes.txt reaches notes.cxt, and
    // data.bin reaches data.bin_mv.
    fs::create_directories(dir / "mixed");
    writeFile(dir / "mixed/links.htm", "<p><a href=\"notes.txt\">the notes</a> <a href=\"data.bin\">the data</a>");
    fs::copy_file(crypt("notes.cxt"), dir / "mixed/notes.cxt");
    writeFile(dir / "mixed/plain.bin", "some words\n");
    encrypt(dir / "mixed/plain.bin", dir / "mixed/data.bin_mv");
    struct Case {
        const char* text;
        const char* entry; // typed into the prompt; nullptr: cancelled
        TPane pane;
    };
    const Case cases[] = {
        {"the notes", nullptr, TPane::Html},
        {"the notes", kPassword, TPane::Text},
        {"the data", nullptr, TPane::Html},
        {"the data", kPassword, TPane::Text}, // told by its bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.entry ? " with a password" : " cancelled"));
        // The password is cleared before each case, so each click must prompt exactly once.
        // Cancelling the prompt leaves the page shown.
        form->SetCurrentPassword("");
        form->ViewFile(dir / "mixed/links.htm");
        prompts = 0;
        promptEntry = c.entry;
        clickAt(positionOf(c.text));
        EXPECT_EQ(prompts, 1);
        EXPECT_EQ(form->ShownPane(), c.pane);
        if (c.pane == TPane::Text) {
            EXPECT_EQ(form->Memo1()->toPlainText(),
                      c.text == std::string("the notes") ? "plain notes" : "some words\n");
        }
    }
}

// Back from a text, picture or PDF a link showed returns to the page the
// link was on, where it was, and from there on through the page's history.
TEST_F(HtmlView, BackReturnsFromALinkedFileToItsPage)
{
    viewer().SetHistoryMaxCount(10);
    // 80 lines make the links page tall enough to scroll, so its remembered position is above 0.
    std::string filler;
    for (int i = 0; i < 80; ++i)
        filler += "<p>line " + std::to_string(i);
    writeFile(site("start.htm"), "<p><a href=\"links.htm\">the links</a>");
    writeFile(site("links.htm"), filler + "<p><a href=\"notes.txt\">the notes</a> <a href=\"pic.jpg\">the photo</a>"
                                          " <a href=\"doc.pdf\">the document</a>");
    writeFile(site("doc.pdf"), pdfBytes());
    for (const char* name : {"start.htm", "links.htm", "doc.pdf"})
        encrypt(site(name), crypt(MapOutputName(name, "", true)));

    struct Link {
        const char* text;
        TPane pane;
    };
    const Link links[] = {{"the notes", TPane::Text}, {"the photo", TPane::Picture}, {"the document", TPane::Pdf}};
    struct Site {
        std::string start;
        std::string links; // as panel 0 names it
        std::string shown; // as the engine names it
    };
    // On the encrypted site, panel 0 names links.chtm while the engine names links.htm.
    const Site sites[] = {{site("start.htm"), site("links.htm"), site("links.htm")},
                          {crypt("start.chtm"), crypt("links.chtm"), crypt("links.htm")}};
    for (const Site& from : sites) {
        for (const Link& link : links) {
            SCOPED_TRACE(from.links + ": " + link.text);
            form->ViewFile(from.start);
            clickAt(positionOf("the links"));
            ASSERT_EQ(viewer().CurrentFile(), from.shown);
            // Scrolls to the bottom and remembers the position, so the check after Back can
            // compare against it.
            viewer().SetPosition(viewer().DocumentHeight());
            const int position = viewer().Position();
            ASSERT_GT(position, 0);
            clickAt(positionOf(link.text));
            ASSERT_EQ(form->ShownPane(), link.pane);
            // From the linked file, Back is enabled and Forward is not.
            EXPECT_TRUE(form->Menus().back1->isEnabled());
            EXPECT_FALSE(form->Menus().forward1->isEnabled());

            // The first Back returns to the links page at the same position. The second Back
            // returns to the start page.
            form->Zurck1Click();
            ASSERT_EQ(form->ShownPane(), TPane::Html);
            EXPECT_EQ(viewer().CurrentFile(), from.shown);
            EXPECT_EQ(form->StatusText(0), QString::fromStdString(from.links));
            EXPECT_EQ(viewer().Position(), position);
            form->Zurck1Click();
            // The start page, as the engine names it.
            EXPECT_EQ(viewer().CurrentFile(), from.start == site("start.htm") ? site("start.htm") : crypt("start.htm"));
        }
    }
    // A file opened otherwise has no page to go back to.
    form->ViewFile(site("notes.txt"));
    // A file opened directly has Back disabled, and Back leaves its pane as it is.
    EXPECT_FALSE(form->Menus().back1->isEnabled());
    form->Zurck1Click();
    EXPECT_EQ(form->ShownPane(), TPane::Text);
    expectNoPlainCopies();
    for (const char* name : {"start.htm", "links.htm", "doc.pdf"})
        EXPECT_FALSE(fs::exists(crypt(name))) << name;
}

TEST_F(HtmlView, AnExistingPlainFileBesideIsShownAndNeverOverwritten)
{
    // The user's own plain page beside the encrypted one.
    writeFile(crypt("second.htm"), "<title>Mine</title>the user's own page");
    form->ViewFile(crypt("index.chtm"));
    clickAt(positionOf("second page"));
    EXPECT_EQ(viewer().CurrentFile(), crypt("second.htm"));
    EXPECT_EQ(viewer().DocumentTitle(), "Mine");
    // Following the link shows the user's page and leaves its bytes untouched.
    EXPECT_EQ(readFile(crypt("second.htm")), "<title>Mine</title>the user's own page");
}

TEST_F(HtmlView, AFollowedLinkWritesNoPlainPage)
{
    form->ViewFile(crypt("index.chtm"));
    bool handled = false;
    // The link is followed through the hot-spot handler directly, without a click.
    form->PageViewer1HotSpotClick("second.htm", handled);
    expectNoPlainCopies();
    std::string text;
    // Asked for the plain name, the request hands back the decrypted text of second.chtm.
    ASSERT_TRUE(form->Core().OnFileRequest(crypt("second.htm"), &text));
    EXPECT_EQ(text, readFile(site("second.htm")));
    // With no text to fill, the request still answers true for the encrypted picture.
    EXPECT_TRUE(form->Core().OnFileRequest(crypt("pic.jpg"), nullptr));
    EXPECT_FALSE(form->Core().OnFileRequest(crypt("second.chtm"), &text)); // on disk as it is
    expectNoPlainCopies();
}

TEST_F(HtmlView, ALinkToAnEncryptedNameWithoutADotOpensItAsOpeningItDirectlyDoes)
{
    fs::create_directories(dir / "site/doc");
    // Link targets with no dot: a name one folder up, a name with a #top fragment, a missing page,
    // and a missing name.
    writeFile(site("doc/manual.htm"), "<p><a href=\"../README\">read me</a> <a href=\"../LOGO#top\">logo</a>"
                                      " <a href=\"gone.htm\">gone page</a> <a href=\"../NOTHING\">nothing</a>");
    writeFile(site("README"), "Read me first\n");
    writeFile(site("LOGO"), pictureBytes("PNG", 20, 10));
    fs::create_directories(dir / "crypt/doc");
    for (const char* name : {"doc/manual.htm", "README", "LOGO"})
        encrypt(site(name), crypt(MapOutputName(name, "", true)));
    const auto before = listFolder(dir / "crypt");

    struct Link {
        const char* text;
        std::string opened; // the file ViewFile shows, or empty: the page stays
        TPane pane;
        // What panel 1 must end with when the page stays.
        const char* panel1;
    };
    const Link links[] = {
        {"read me", crypt("README_mv"), TPane::Text, nullptr},
        {"logo", crypt("LOGO_mv"), TPane::Picture, nullptr},
        {"gone page", "", TPane::Html, "gone.htm"},
        {"nothing", "", TPane::Html, "NOTHING"},
    };
    for (const Link& link : links) {
        SCOPED_TRACE(link.text);
        form->ViewFile(crypt("doc/manual.chtm"));
        messages.clear();
        clickAt(positionOf(link.text));
        EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
        EXPECT_EQ(form->ShownPane(), link.pane);
        // A missing target keeps the page. Panel 1 starts with "Can't locate file: " and ends with
        // the link's target.
        if (link.opened.empty()) {
            EXPECT_EQ(viewer().CurrentFile(), crypt("doc/manual.htm"));
            EXPECT_TRUE(form->StatusText(1).startsWith("Can't locate file: ")) << form->StatusText(1).toStdString();
            EXPECT_TRUE(form->StatusText(1).endsWith(link.panel1)) << form->StatusText(1).toStdString();
            continue;
        }
        // As the user opening the encrypted file itself sees it.
        EXPECT_EQ(form->CurrentFile(), link.opened);
        EXPECT_EQ(form->StatusText(0), QString::fromStdString(link.opened));
        EXPECT_EQ(form->StatusText(2), "crypted");
        if (link.pane == TPane::Text)
            EXPECT_EQ(form->Memo1()->toPlainText(), "Read me first\n");
        else
            EXPECT_EQ(form->Core().Picture().Original().size(), QSize(20, 10));
    }
    // No file was added to or removed from crypt/, and the work folder stays empty.
    EXPECT_EQ(listFolder(dir / "crypt"), before);
    EXPECT_TRUE(listFolder(work()).empty());
}

} // namespace
} // namespace morvel::test
