/*
 * Builds the background image painted under a form: either 256 horizontal colour bands running
 * from a source colour toward a destination colour, or a picture drawn on black by one of four
 * placement methods. BuildCover is the only entry point. It rejects an empty size, picks the style
 * and hands off to gradient or picture, each of which paints a fresh RGB32 image with its own
 * QPainter.
 */
#include "components/widgets/form_ex/form_cover.h"

#include <QPainter>

namespace morvel {

namespace {

// Moves one unit toward target and stops there, so a channel never overshoots: stepToward(128,
// 128) stays 128.
int stepToward(int value, int target)
{
    return value < target ? value + 1 : value > target ? value - 1 : value;
}

QImage gradient(const TCover& cover, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    int red = cover.Gradient.Source.red();
    int green = cover.Gradient.Source.green();
    int blue = cover.Gradient.Source.blue();
    constexpr int kBands = 256;
    // Every channel steps once before its band is painted, so even band 0 is one step away from
    // Source; blue going from 255 toward 128 reaches 128 at band 126 and holds for the remaining
    // bands.
    for (int band = 0; band < kBands; ++band) {
        red = stepToward(red, cover.Gradient.Destination.red());
        green = stepToward(green, cover.Gradient.Destination.green());
        blue = stepToward(blue, cover.Gradient.Destination.blue());
        // Integer division spreads the 256 bands over any height: with a height of 100, bands 0
        // and 1 both span rows 0 to 0 and are skipped by the check below, and band 2 paints row 0.
        const int top = band * size.height() / kBands;
        const int bottom = (band + 1) * size.height() / kBands;
        if (bottom > top)
            painter.fillRect(0, top, size.width(), bottom - top, QColor(red, green, blue));
    }
    return image;
}

QImage picture(const TCover& cover, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black); // a fresh bitmap
    QPainter painter(&image);
    const QImage& source = cover.Image.Image;
    switch (cover.Image.DrawMethod) {
    case TDrawMethod::dmNormal:
        painter.drawImage(1, 1, source);
        break;
    case TDrawMethod::dmCenter:
        painter.drawImage((size.width() - source.width()) / 2, (size.height() - source.height()) / 2, source);
        break;
    case TDrawMethod::dmStretch:
        painter.drawImage(QRect(1, 1, size.width(), size.height()), source);
        break;
    case TDrawMethod::dmTile:
        for (int x = 1; x < size.width(); x += source.width())
            for (int y = 0; y < size.height(); y += source.height())
                painter.drawImage(x, y, source);
        break;
    }
    return image;
}

} // namespace

QImage BuildCover(const TCover& cover, QSize size)
{
    // An empty or invalid size gives a null image for every style.
    if (size.isEmpty())
        return {};
    switch (cover.Style) {
    case TFormCoverStyle::fcsGradient:
        return gradient(cover, size);
    case TFormCoverStyle::fcsImage:
        // An image cover with no image gives a null image rather than a black fill.
        return cover.Image.Image.isNull() ? QImage() : picture(cover, size);
    case TFormCoverStyle::fcsNone:
        break;
    }
    return {};
}

} // namespace morvel
