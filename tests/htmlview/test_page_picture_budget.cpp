// All the pictures of a page share one budget of pixels: a picture past it
// shows as missing, as one that cannot be read does, and the next page has
// the whole budget again.

#include "viewer_fixture.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace morvel::htmlview::testing {
namespace {

std::string bmp(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes.toStdString();
}

TEST(PagePictureBudget, APicturePastItShowsAsMissing)
{
    TViewerFixture f;
    f.Viewer->Document().PicturePixelBudget = 25000; // two pictures of 100 x 100
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
        f.Write(name, bmp(100, 100));
    const std::string page = f.Write("page.htm", "<img src=a.bmp><img src=b.bmp><img src=c.bmp><img src=a.bmp>");
    f.Viewer->OpenHtmlFile(page);
    TSectionList& document = f.Viewer->Document();
    struct Case {
        const char* name;
        bool shown;
    };
    for (const Case& c : {Case{"a.bmp", true}, Case{"b.bmp", true}, Case{"c.bmp", false}}) {
        const TLoadedImage loaded = document.GetTheBitmap(f.Path(c.name), 0);
        EXPECT_EQ(loaded.Bitmap != nullptr, c.shown) << c.name;
    }

    // Another page starts with the whole budget.
    f.Viewer->OpenHtmlFile(f.Write("next.htm", "<img src=c.bmp>"));
    EXPECT_NE(document.GetTheBitmap(f.Path("c.bmp"), 0).Bitmap, nullptr);
}

} // namespace
} // namespace morvel::htmlview::testing
