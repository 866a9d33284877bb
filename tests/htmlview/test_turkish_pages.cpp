// Pages under a Turkish locale, where the C library keeps 'I' upper-case
// when it lowers and 'i' lower-case when it raises: colour names and list
// types are words of the page's format and mean what they mean anywhere.
#include "htmlview/base/html_color.h"
#include "htmlview/widget/qt_canvas.h"
#include "parser_fixture.h"
#include "tests/common/turkish_locale.h"
#include "crypto/blank_text.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

namespace morvel::htmlview::testing {
namespace {

// The base fixture runs each test below under a Turkish locale. The rendering test also passes its
// Environment() to the child process.
class TurkishPages : public morvel::test::TurkishLocaleTest {};

// The names cover both Turkish case traps. "lime" and "silver" hold an 'i' that raising would not
// turn into 'I', and "OLIVE" holds an 'I' that lowering would not turn into 'i'. Mixed-case
// spellings must still match their colours.
struct TNamedColour {
    const char* Name;
    QColor Rgb;
};

// clang-format off
const TNamedColour NamedColours[] = {
    {"lime", QColor(0x00, 0xFF, 0x00)}, {"silver", QColor(0xC0, 0xC0, 0xC0)},
    {"olive", QColor(0x80, 0x80, 0x00)}, {"white", QColor(0xFF, 0xFF, 0xFF)},
    {"OLIVE", QColor(0x80, 0x80, 0x00)}, {"Lime", QColor(0x00, 0xFF, 0x00)},
};
// clang-format on

// The engine's colours are 0xBBGGRR.
TColor EngineColour(const QColor& rgb)
{
    // Example: olive, red 0x80 green 0x80 blue 0x00, gives 0x00 << 16 | 0x80 << 8 | 0x80 =
    // 0x008080.
    return TColor(rgb.blue()) << 16 | TColor(rgb.green()) << 8 | TColor(rgb.red());
}

TEST_F(TurkishPages, ColourNamesAreTheirColours)
{
    for (const auto& named : NamedColours) {
        SCOPED_TRACE(named.Name);
        TColor color = 0;
        ASSERT_TRUE(ParseHtmlColor(named.Name, color));
        // ParseHtmlColor marks a named colour with the PaletteRelative flag, so the expected value
        // carries it as well.
        EXPECT_EQ(color, EngineColour(named.Rgb) | PaletteRelative);
    }
}

TEST_F(TurkishPages, TextIsDrawnInItsNamedColourAndListsNumberInSmallRomans)
{
    TParsedPage page;
    std::string html = "<body>";
    for (const auto& named : NamedColours)
        html += std::string("<font color=") + named.Name + ">" + named.Name + "</font> ";
    html += "<ol type=i><li>one<li>two</ol></body>";
    page.Parse(html);
    page.Doc.LayOut(400);
    QImage canvas(420, 300, QImage::Format_RGB32);
    QPainter painter(&canvas);
    TQtCanvas qtCanvas(painter);
    // The checks below read the text runs that the fixture's host records while drawing, not the
    // pixels of the image.
    page.Doc.Document.Draw(qtCanvas, canvas.rect(), 400, 0);

    const auto& drawn = page.Doc.Host.Drawn;
    // A run may carry the blank that follows it.
    const auto find = [&](std::string_view text) {
        return std::find_if(drawn.begin(), drawn.end(),
                            [&](const TDrawnText& d) { return TrimBlanks(d.Text) == text; });
    };
    for (const auto& named : NamedColours) {
        SCOPED_TRACE(named.Name);
        const auto run = find(named.Name);
        ASSERT_NE(run, drawn.end());
        // The flag is masked off before comparing, so only the 0xBBGGRR value of the run must
        // match.
        EXPECT_EQ(run->Color & ~PaletteRelative, EngineColour(named.Rgb));
    }
    EXPECT_TRUE(find("i.") != drawn.end() && find("ii.") != drawn.end()) << "the markers of <ol type=i>";
    // Upper-case markers would mean the letter of type=i was read as 'I', which picks the other
    // numbering.
    EXPECT_TRUE(find("I.") == drawn.end());
}

// The page as the viewer draws it, by a program that takes the locale from
// LANG as the user's program does.
TEST_F(TurkishPages, TheRenderedPageShowsEveryNamedColour)
{
    const QString driver = QStringLiteral(MORVEL_BIN_DIR "/morvel-html");
    // The driver's path is fixed at build time. Without that program the test skips rather than
    // fails.
    if (!QFile::exists(driver))
        GTEST_SKIP() << "morvel-html not built";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray html = "<body bgcolor=black><table cellspacing=8><tr>";
    for (const auto& named : NamedColours)
        html += QByteArray("<td bgcolor=") + named.Name + " width=40 height=40>&nbsp;</td>";
    html += "</tr></table></body>";
    QFile page(dir.filePath(QStringLiteral("colours.html")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write(html);
    page.close();

    QProcess render;
    render.setProcessEnvironment(Environment());
    render.setProcessChannelMode(QProcess::MergedChannels);
    render.start(driver, {QStringLiteral("render"), page.fileName(), QStringLiteral("400"),
                          dir.filePath(QStringLiteral("colours.png"))});
    // The render waits at most 120000 ms, that is two minutes.
    ASSERT_TRUE(render.waitForFinished(120000));
    ASSERT_EQ(render.exitCode(), 0) << render.readAll().toStdString();
    const QImage picture(dir.filePath(QStringLiteral("colours.png")));
    ASSERT_FALSE(picture.isNull());
    for (const auto& named : NamedColours) {
        SCOPED_TRACE(named.Name);
        int pixels = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                pixels += picture.pixelColor(x, y) == named.Rgb ? 1 : 0;
        const auto cells = std::count_if(std::begin(NamedColours), std::end(NamedColours),
                                         [&](const TNamedColour& other) { return other.Rgb == named.Rgb; });
        // Names sharing one colour (olive and OLIVE, lime and Lime) each add a 40 x 40 cell, so
        // olive needs at least 2 * 1600 = 3200 pixels. The bound is a minimum, because other parts
        // of the page may share a colour.
        EXPECT_GE(pixels, cells * 40 * 40);
    }
}

} // namespace
} // namespace morvel::htmlview::testing
