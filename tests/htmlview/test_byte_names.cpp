// Picture and link names pass from a page to the host and the file system
// as the page's bytes, in an 8-bit page also when they are no valid UTF-8.
#include "htmlview/images/transparency.h"
#include "viewer_fixture.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace morvel::htmlview::testing {
namespace {

// A Windows-1252 "e acute": no valid UTF-8.
const std::string Cafe = "caf\xE9";

// Writes files by their bytes and removes them the same way: the scratch
// folder's own clean-up goes through text names and would miss them.
struct TByteFiles {
    std::vector<std::string> Paths;

    ~TByteFiles()
    {
        for (const std::string& path : Paths)
            std::filesystem::remove(path);
    }
    void Write(const std::string& path, const std::string& content)
    {
        Paths.push_back(path);
        std::ofstream out(path, std::ios::binary);
        out << content;
        ASSERT_TRUE(out.good()) << path;
    }
};

std::string SharedGif()
{
    QFile file(QStringLiteral(MORVEL_SHARED_TESTDATA "/gif/welcome2.gif"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll().toStdString();
}

TEST(ByteNames, PictureNamesReachTheRequestHandlerAsThePageReadsThem)
{
    struct Case {
        const char* why;
        std::string head;
        std::string name; // the picture asked for
    };
    const Case cases[] = {
        {"an 8-bit page", "", Cafe + ".gif"},
        // A byte that is no UTF-8 is a replacement character there, in
        // names as in text, as browsers read it.
        {"a page declared UTF-8", "<meta charset=utf-8>\xC3\xA4", "caf\xEF\xBF\xBD.gif"},
    };
    for (const Case& c : cases) {
        TViewerFixture f;
        TByteFiles files;
        f.RecordHost();
        const std::string page = f.Path("names.htm");
        files.Write(page, c.head + "<img src=\"" + Cafe + ".gif\"><a href='" + Cafe + ".htm'>" + Cafe + "</a>");
        f.Viewer->OpenHtmlFile(page);
        EXPECT_EQ(f.ImageRequests, std::vector<std::string>{c.name}) << c.why;
    }
}

TEST(ByteNames, WithoutAHandlerPicturesAndPagesAreReadByTheirBytes)
{
    TViewerFixture f;
    TByteFiles files;
    const std::string gif = SharedGif();
    ASSERT_FALSE(gif.empty());
    files.Write(f.Path(Cafe + ".gif"), gif);
    files.Write(f.Path(Cafe + ".htm"), "<p>second page");
    const std::string first = f.Path("first.htm");
    files.Write(first, "<a href=\"" + Cafe + ".htm\">go</a> <img src=\"" + Cafe + ".gif\">");
    f.Viewer->OpenHtmlFile(first);
    const TLoadedImage loaded = f.Viewer->Document().GetTheBitmap(f.Path(Cafe + ".gif"), trNone);
    EXPECT_TRUE(loaded.Bitmap || loaded.Gif) << "the picture was found on disk";

    f.Viewer->PaintPanel()->grab(); // drawing places the lines
    int x = 0;
    int y = 0;
    ASSERT_TRUE(f.Viewer->Document().CharPosToPoint(0, x, y));
    QTest::mouseClick(f.Viewer->PaintPanel(), Qt::LeftButton, Qt::NoModifier, QPoint(x + 2, y + 5));
    EXPECT_EQ(f.Viewer->CurrentFile(), f.Path(Cafe + ".htm")) << "the link was followed";
}

} // namespace
} // namespace morvel::htmlview::testing
