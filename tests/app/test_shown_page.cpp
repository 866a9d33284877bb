// After a link in a page, Delete, Copy and the lists act on the page shown,
// and for an encrypted page on the encrypted file it stands for.
#include "tests/app/view_fixture.h"

#include "app/dialogs/copy_dialog.h"
#include "htmlview/images/image_cache.h"
#include "htmlview/widget/page_viewer.h"

#include <QComboBox>

namespace morvel::test {
namespace {

namespace fs = std::filesystem;

// Builds a site of encrypted pages from two linked pages and keeps plain copies of them in
// plainsite; the copy dialog is answered with dst and OK, any other dialog is rejected, and every
// question is answered Yes.
class ShownPage : public ViewFixture {
protected:
    std::string site(const std::string& name) const { return dir / ("site/" + name); }

    void SetUp() override
    {
        ViewFixture::SetUp();
        fs::create_directories(dir / "site");
        fs::create_directories(dir / "dst");
        fs::create_directories(dir / "plainsite");
        writeFile(dir / "first.htm", "<title>First</title><a href=\"second.htm\">second</a>");
        writeFile(dir / "second.htm", "<title>Second</title>second page");
        for (const char* name : {"first.htm", "second.htm"})
            encrypt(dir / name, site(MapOutputName(name, "", true)));
        // Moved only after encrypting, so dir keeps neither plain page.
        fs::rename(dir / "first.htm", dir / "plainsite/first.htm");
        fs::rename(dir / "second.htm", dir / "plainsite/second.htm");
        // Gives the viewer the key for the encrypted pages.
        form->SetCurrentPassword(kPassword);
        dialogAnswer = [this](QDialog& dialog) {
            auto* copy = qobject_cast<TCopyDlg*>(&dialog);
            if (!copy)
                return static_cast<int>(QDialog::Rejected);
            copy->CB_Directory->setCurrentText(QString::fromStdString(dir / "dst"));
            copy->Btn_OKClick();
            return copy->result();
        };
        answer = QMessageBox::Yes;
    }

    // What a followed link does: the viewer opens the target.
    void follow(const std::string& page) { form->PageViewer1()->OpenHtmlFile(page); }
};

TEST_F(ShownPage, TheCommandsActOnThePageShown)
{
    struct Case {
        const char* why;
        std::string first;  // viewed
        std::string link;   // followed
        std::string shown;  // what the commands act on
        std::string copied; // its name in dst
    };
    // For encrypted pages the viewer's file is second.htm, while the commands act on second.chtm,
    // the encrypted file it stands for.
    const std::vector<Case> cases = {
        {"encrypted pages", site("first.chtm"), site("second.htm"), site("second.chtm"), "second.chtm"},
        {"plain pages", dir / "plainsite/first.htm", dir / "plainsite/second.htm", dir / "plainsite/second.htm",
         "second.htm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        form->ViewFile(c.first);
        EXPECT_EQ(form->ShownFile(), c.first);
        follow(c.link);
        ASSERT_EQ(form->PageViewer1()->CurrentFile(), c.link);
        // Only ShownFile follows the link; CurrentFile stays the file opened.
        EXPECT_EQ(form->CurrentFile(), c.first) << "the file opened keeps its pane's behaviour";
        EXPECT_EQ(form->ShownFile(), c.shown);
        EXPECT_EQ(form->StatusText(0), QString::fromStdString(c.shown));

        form->AddToList(1);
        ASSERT_NE(form->Navigator().SessionList(1), nullptr);
        EXPECT_EQ(form->Navigator().SessionList(1)->back(), c.shown);

        form->Copy1Click();
        // The copy is of the file as stored, so an encrypted page stays encrypted.
        EXPECT_EQ(readFile(dir / ("dst/" + c.copied)), readFile(c.shown));

        form->Delete1Click();
        EXPECT_FALSE(fs::exists(c.shown));
        EXPECT_TRUE(fs::exists(c.first)) << "the first page stays";
    }
    // Nothing decrypted along the way is left in the work folder.
    EXPECT_TRUE(listFolder(work()).empty());
}

TEST_F(ShownPage, WithoutALinkTheCommandsActOnTheFileViewed)
{
    form->ViewFile(plain("a.txt"));
    EXPECT_EQ(form->ShownFile(), plain("a.txt"));
    form->ViewFile(site("first.chtm"));
    EXPECT_EQ(form->ShownFile(), site("first.chtm"));
    form->Delete1Click();
    EXPECT_FALSE(fs::exists(site("first.chtm")));
}

// The pictures of a page are decoded plaintext: once no page shows them,
// nothing of them stays in the cache, whatever the pages between.
TEST_F(ShownPage, APicturePassesWithItsPage)
{
    writeFile(dir / "pictured.htm", "<img src=\"inner.bmp\">pictured");
    writeFile(dir / "inner.bmp", pictureBytes("BMP", 16, 8));
    for (const char* name : {"pictured.htm", "inner.bmp"})
        encrypt(dir / name, site(MapOutputName(name, "", true)));
    // Counts start at zero whatever earlier tests cached.
    htmlview::ImageCache().Clear();

    form->ViewFile(site("pictured.chtm"));
    ASSERT_EQ(htmlview::ImageCache().Count(), 1) << "the page shows its picture";
    follow(site("second.htm"));
    ASSERT_EQ(form->PageViewer1()->CurrentFile(), site("second.htm"));
    EXPECT_EQ(htmlview::ImageCache().Count(), 0) << "a page that does not show it drops it";

    form->ViewFile(site("pictured.chtm"));
    ASSERT_EQ(htmlview::ImageCache().Count(), 1);
    form->ViewFile(site("first.chtm"));
    // The picture goes although the page that replaces it was opened by a file rather than by a
    // link.
    EXPECT_EQ(htmlview::ImageCache().Count(), 0) << "so does the next file's page";
}

} // namespace
} // namespace morvel::test
