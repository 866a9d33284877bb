// Coarse probes of real drawing with the Qt text host, offscreen.
#include "htmlview/layout/block_sections.h"
#include "htmlview/layout/document.h"
#include "htmlview/widget/qt_text_host.h"
#include "htmlview/layout/section.h"
#include "htmlview/widget/qt_canvas.h"

#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <gtest/gtest.h>

namespace morvel::htmlview {
namespace {

// Builds a token one character at a time, giving each character its index in the string as its
// position.
TokenObj Token(const std::string& text)
{
    TokenObj token;
    for (size_t i = 0; i < text.size(); ++i)
        token.AddChar(text[i], int(i));
    return token;
}

// A one-page document on the Qt text host, drawn into a 300 by 80 image: Add appends sections,
// Render lays them out and draws them on white, and DarkPixels reads the result.
struct TQtPage {
    TQtTextHost Host;
    TSectionList Document{Host};
    QImage Canvas{300, 80, QImage::Format_RGB32};

    TQtPage() { Document.SetFonts("DejaVu Serif", "DejaVu Sans Mono", false, clWhite, 0, 0, 0xFF0000, clBlack, 12); }
    // Each call appends a left-justified section with a single run of text at size step 12 in the
    // document's font; the returned pointer stays owned by the document.
    TSection* Add(const std::string& text)
    {
        TMyFont font;
        font.Name = Document.FontName;
        font.SetSizeStep(12, 12);
        auto section = std::make_unique<TSection>(&Document, jLeft, TUrlTarget(), font, 0);
        section->AppendRun(Token(text), false);
        TSection* added = section.get();
        Document.AddSection(std::move(section));
        return added;
    }
    void Render()
    {
        int maxWidth = 0;
        // Layout has to come before drawing; it uses a width of 280, and the maximum width it
        // reports is discarded.
        Document.LayOut(280, maxWidth);
        Canvas.fill(Qt::white);
        QPainter painter(&Canvas);
        TQtCanvas qtCanvas(painter);
        // The tests expect the drawn text to start at X 10.
        Document.Draw(qtCanvas, Canvas.rect(), 280, 10);
    }
    int DarkPixels(const QRect& area) const
    {
        int dark = 0;
        // The bounds are inclusive, matching QRect's right() and bottom(), and a pixel counts as
        // dark when its grey level is below 128.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                dark += qGray(Canvas.pixel(x, y)) < 128 ? 1 : 0;
        return dark;
    }
};

TEST(QtTextHost, WidthsAddUp)
{
    TQtTextHost host;
    const TFontSpec font{"DejaVu Serif", 12, fsBold, DEFAULT_CHARSET};
    const int a = host.TextWidth(font, "Wa");
    const int b = host.TextWidth(font, "Ty");
    EXPECT_GT(a, 0);
    // The width of "WaTy" must equal the sum of its two halves exactly, with nothing gained or
    // lost at the join.
    EXPECT_EQ(host.TextWidth(font, "WaTy"), a + b);
    const TFontMetrics metrics = host.FontMetrics(font);
    EXPECT_GT(metrics.Ascent, metrics.Descent);
    EXPECT_EQ(metrics.Height, metrics.Ascent + metrics.Descent);
    // 12 points at 96 dots per inch are 12 * 96 / 72 = 16 pixels; 0 points still give 1 pixel.
    EXPECT_EQ(TQtTextHost::PointsToPixels(12), 16) << "96 dots per inch";
    EXPECT_EQ(TQtTextHost::PointsToPixels(0), 1);
}

TEST(QtTextHost, IdeographsTakeTheMetricsOfTheFontThatDrawsThem)
{
    TQtTextHost host;
    const TFontSpec font{"DejaVu Sans", 12, 0, UTF8_CHARSET};
    const TFontMetrics latin = host.FontMetrics(font);
    // The font Qt's own text layout draws the ideograph in.
    QTextLayout layout(QString::fromUtf8("\xE4\xB8\xAD"), TQtTextHost::MakeFont(font));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    // When nothing was laid out, or the glyph run still uses DejaVu Sans, no fallback font is
    // present and the test is skipped.
    if (runs.isEmpty() || runs.front().rawFont().familyName() == QStringLiteral("DejaVu Sans"))
        GTEST_SKIP() << "no font here draws ideographs";
    const QRawFont fallback = runs.front().rawFont();
    const TFontMetrics mixed = host.TextMetrics(font, "a\xE4\xB8\xAD");
    // Mixed text takes, for ascent and descent separately, the larger of the base font's value and
    // the fallback font's rounded value.
    EXPECT_EQ(mixed.Ascent, std::max(latin.Ascent, qRound(fallback.ascent())));
    EXPECT_EQ(mixed.Descent, std::max(latin.Descent, qRound(fallback.descent())));
    EXPECT_EQ(mixed.Height, mixed.Ascent + mixed.Descent);
    EXPECT_GT(mixed.Height, latin.Height) << fallback.familyName().toStdString() << " is no taller than DejaVu Sans";
    // Text the font holds keeps the font's metrics.
    const TFontMetrics plain = host.TextMetrics(font, "abc \xC3\xA9");
    EXPECT_EQ(plain.Ascent, latin.Ascent);
    EXPECT_EQ(plain.Descent, latin.Descent);
}

TEST(QtTextHost, DecodesByCharset)
{
    // Each line decodes a single byte under one charset and compares it with the code point
    // written beside it; the same byte 0xC1 gives different characters under the Russian and Greek
    // charsets.
    EXPECT_EQ(DecodeCharset("\x80", ANSI_CHARSET), QString(QChar(0x20AC)));
    EXPECT_EQ(DecodeCharset("\xC1", RUSSIAN_CHARSET), QString(QChar(0x0411)));
    EXPECT_EQ(DecodeCharset("\xC1", GREEK_CHARSET), QString(QChar(0x0391)));
    EXPECT_EQ(DecodeCharset("A\xE9", DEFAULT_CHARSET), QString::fromUtf8("A\xC3\xA9"));
}

TEST(DrawingPixels, TextInksOnlyItsOwnBox)
{
    TQtPage page;
    page.Add("Hello");
    page.Render();
    const int width = page.Host.TextWidth({"DejaVu Serif", 12, 0, DEFAULT_CHARSET}, "Hello");
    const int height = page.Host.FontMetrics({"DejaVu Serif", 12, 0, DEFAULT_CHARSET}).Height;
    // More than 20 dark pixels are expected inside the measured box, none in the area starting two
    // pixels past its right edge, and none below its height plus one.
    EXPECT_GT(page.DarkPixels(QRect(10, 0, width, height)), 20);
    EXPECT_EQ(page.DarkPixels(QRect(10 + width + 2, 0, 100, 40)), 0);
    EXPECT_EQ(page.DarkPixels(QRect(0, height + 1, 300, 20)), 0);
}

TEST(DrawingPixels, SelectionIsFilledInTheTextColour)
{
    TQtPage page;
    page.Add("Hello world");
    page.Document.SelB = 0;
    page.Document.SelE = 5;
    page.Render();
    const TFontSpec font{"DejaVu Serif", 12, 0, DEFAULT_CHARSET};
    const int width = page.Host.TextWidth(font, "Hello");
    const int height = page.Host.FontMetrics(font).Height;
    const int area = width * height;
    // With "Hello" selected, its box is filled in the text colour, so most of it is dark, while
    // the unselected text beside it stays mostly light.
    EXPECT_GT(page.DarkPixels(QRect(10, 0, width, height)), area * 6 / 10);
    EXPECT_LT(page.DarkPixels(QRect(10 + width + 4, 0, width, height)), area / 2);
}

TEST(DrawingPixels, RuleIsShaded)
{
    TQtPage page;
    page.Document.AddSection(std::make_unique<THorzLine>(&page.Document, TAttributeList()));
    page.Render();
    // 20 high, 2 thick: the top edge at Y 9 from X 20 to 280.
    const QRgb shadow = ToQColor(clBtnShadow).rgb();
    // Shadow on the upper edge and silver at Y 11 are the colours a sunken border gets on a white
    // page; X 15 and 285 lie outside the rule's span from 20 to 280.
    EXPECT_EQ(page.Canvas.pixel(20, 9), shadow);
    EXPECT_EQ(page.Canvas.pixel(150, 9), shadow);
    EXPECT_EQ(page.Canvas.pixel(150, 11), qRgb(0xC0, 0xC0, 0xC0)) << "silver on a white page";
    EXPECT_EQ(page.Canvas.pixel(15, 9), qRgb(255, 255, 255));
    EXPECT_EQ(page.Canvas.pixel(285, 9), qRgb(255, 255, 255));
}

} // namespace
} // namespace morvel::htmlview
