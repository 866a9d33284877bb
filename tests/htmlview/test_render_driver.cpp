// The morvel-html render driver: the whole page as the viewer draws it,
// however far down, in several pictures when one cannot hold it.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace morvel::htmlview::testing {
namespace {

const QString Driver = QStringLiteral(MORVEL_BIN_DIR "/morvel-html");
constexpr int PageWidth = 400;
const QColor CellColor(0x00, 0xCC, 0xFF);
const QColor TableColor(0xFF, 0xCC, 0x00);

// Paragraphs of one line, then a bordered table with coloured cells, then a
// last line.
QByteArray PageWithTableAfter(int paragraphs)
{
    QByteArray page = "<html><body>";
    for (int i = 0; i < paragraphs; ++i)
        page += "<p>line " + QByteArray::number(i) + "</p>\n";
    page += "<table border=1 bgcolor=\"#ffcc00\" cellspacing=4><tr><td bgcolor=\"#00ccff\">cell one</td>"
            "<td>cell two</td></tr></table><p>the end</p></body></html>";
    return page;
}

class RenderDriver : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QFile::exists(Driver))
            GTEST_SKIP() << "morvel-html not built";
        ASSERT_TRUE(dir_.isValid());
    }
    QString Path(const QString& name) const { return dir_.filePath(name); }
    void Write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Exit code; what it printed goes to output.
    int Run(const QStringList& arguments, QByteArray* output = nullptr) const
    {
        QProcess process;
        process.start(Driver, arguments);
        process.waitForFinished(120000);
        if (output != nullptr)
            *output = process.readAllStandardOutput() + process.readAllStandardError();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    // Paragraphs enough to put the table at least Height pixels down. A
    // paragraph's height is the engine's with whatever fonts the machine
    // has: measured by how far ten more paragraphs move the table.
    int ParagraphsFor(int height) const;
    QTemporaryDir dir_;
};

// The rows, from the top, where a pixel of the colour stands.
std::pair<int, int> RowsOf(const QImage& picture, const QColor& color);

int RenderDriver::ParagraphsFor(int height) const
{
    // The first paragraph brings a space of its own; ten after it do not.
    constexpr int kMeasured = 10;
    int tops[2] = {};
    for (const int step : {0, 1}) {
        Write("measure.html", PageWithTableAfter(kMeasured * (step + 1)));
        EXPECT_EQ(0, Run({"render", Path("measure.html"), QString::number(PageWidth), Path("measure.png")}));
        tops[step] = RowsOf(QImage(Path("measure.png")), CellColor).first;
    }
    const int moved = tops[1] - tops[0];
    EXPECT_GT(moved, kMeasured) << "paragraphs take room";
    return moved <= 0 ? 0 : (height * kMeasured + moved - 1) / moved;
}

std::pair<int, int> RowsOf(const QImage& picture, const QColor& color)
{
    int first = -1;
    int last = -1;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixelColor(x, y) == color) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    return {first, last};
}

TEST_F(RenderDriver, DrawsATableFarDownWithItsBordersAndBackgrounds)
{
    Write("page.html", PageWithTableAfter(ParagraphsFor(5000)));
    ASSERT_EQ(0, Run({"render", Path("page.html"), QString::number(PageWidth), Path("page.png")}));
    const QImage picture(Path("page.png"));
    ASSERT_FALSE(picture.isNull());
    const auto [cellTop, cellBottom] = RowsOf(picture, CellColor);
    ASSERT_GT(cellTop, 4900) << "the cell's background is missing";
    EXPECT_GT(cellBottom - cellTop, 10);
    const auto [tableTop, tableBottom] = RowsOf(picture, TableColor);
    EXPECT_GT(tableTop, 4900) << "the table's background is missing";
    // The cell's sunken frame: its top edge, a grey line, just above the
    // background.
    const int cellLeft = [&] {
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixelColor(x, cellTop + 2) == CellColor)
                return x;
        return -1;
    }();
    ASSERT_GT(cellLeft, 0);
    const QColor frame = picture.pixelColor(cellLeft + 2, cellTop - 1);
    EXPECT_TRUE(frame.red() == frame.green() && frame.green() == frame.blue() && frame.red() < 0xE0)
        << "the cell's border is missing: " << frame.name().toStdString();
}

TEST_F(RenderDriver, DrawsAPageTallerThanOnePictureInSeveral)
{
    Write("tall.html", PageWithTableAfter(ParagraphsFor(150000)));
    QByteArray printed;
    ASSERT_EQ(0, Run({"render", Path("tall.html"), QString::number(PageWidth), Path("tall.png")}, &printed));
    EXPECT_FALSE(QFile::exists(Path("tall.png")));
    // The pictures in order, each named on a line of its own.
    QList<QImage> pictures;
    for (int index = 1; QFile::exists(Path(QString("tall-%1.png").arg(index))); ++index) {
        const QString name = Path(QString("tall-%1.png").arg(index));
        EXPECT_TRUE(printed.contains(name.toLocal8Bit() + "\n")) << name.toStdString();
        pictures.append(QImage(name));
        ASSERT_FALSE(pictures.back().isNull());
        EXPECT_EQ(PageWidth, pictures.back().width());
    }
    ASSERT_GE(pictures.size(), 9);
    int height = 0;
    for (const QImage& picture : pictures)
        height += picture.height();
    EXPECT_GT(height, 150000);
    // The table is at the end of the page: in the last picture, near its
    // bottom, with its backgrounds.
    const QImage& last = pictures.back();
    const auto [cellTop, cellBottom] = RowsOf(last, CellColor);
    EXPECT_GT(cellTop, last.height() - 200);
    EXPECT_GT(cellBottom, cellTop);
    for (int i = 0; i + 1 < pictures.size(); ++i)
        EXPECT_EQ(-1, RowsOf(pictures[i], CellColor).first) << "picture " << i + 1;
}

TEST_F(RenderDriver, RefusesWhatItCannotDrawWithTheReason)
{
    Write("page.html", "<p>text</p>");
    QByteArray printed;
    EXPECT_EQ(1, Run({"render", Path("page.html"), "0", Path("page.png")}, &printed));
    EXPECT_TRUE(printed.contains("WIDTH must be 1 to")) << printed.toStdString();
    EXPECT_EQ(1, Run({"render", Path("missing.html"), "400", Path("page.png")}, &printed));
    EXPECT_TRUE(printed.contains("missing.html")) << printed.toStdString();
    EXPECT_EQ(1, Run({"render", Path("page.html"), "400", Path("no-folder/page.png")}, &printed));
    EXPECT_TRUE(printed.contains("Can't write")) << printed.toStdString();
}

} // namespace
} // namespace morvel::htmlview::testing
