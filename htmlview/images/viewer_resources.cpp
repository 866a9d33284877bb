/*
 * Paints the viewer's small built-in pictures from 16-row character grids, one character per
 * pixel, through a fixed character-to-colour map, and maps cursor roles to cursors. Each picture
 * and mask is built on first use and kept in a function-local static, so later calls return the
 * same image. The broken picture also gets a mask with its '.' cells marked; the waiting picture
 * has none.
 */
#include "htmlview/images/viewer_resources.h"

#include "htmlview/images/mono_mask.h"

#include <QBitmap>
#include <array>
#include <string_view>

namespace morvel::htmlview {

namespace {

using Picture = std::array<std::string_view, 16>;

// clang-format off
// '.' transparent or background, '#' dark grey, 'w' white, 'g' light grey,
// 'b' blue, 'n' green, 'r' red.
constexpr Picture WaitingPicture{{
    "################",
    "#gggggggggggggg#",
    "#gbbbbbbbbbbbbg#",
    "#gbbbbbbbbwwbbg#",
    "#gbbbbbbbbwwbbg#",
    "#gbbbbbbbbbbbbg#",
    "#gbbbbbnbbbbbbg#",
    "#gbbbbnnnbbbbbg#",
    "#gbbbnnnnnbbbbg#",
    "#gbbnnnnnnnbnbg#",
    "#gbnnnnnnnnnnng#",
    "#gnnnnnnnnnnnng#",
    "#gnnnnnnnnnnnng#",
    "#gggggggggggggg#",
    "#gggggggggggggg#",
    "################",
}};

constexpr Picture BrokenPicture{{
    "###########.....",
    "#wwwwwwwww##....",
    "#wwwwwwwww#w#...",
    "#wrrwwwwrr####..",
    "#wwrrwwrrwwwww#.",
    "#wwwrrrrwwwwww#.",
    "#wwwwrrwwwwwww#.",
    "#wwwrrrrwwwwww#.",
    "#wwrrwwrrwwwww#.",
    "#wrrwwwwrrwwww#.",
    "#wwwwwwwwwwwww#.",
    "#wwwwwwwwwwwww#.",
    "#wwwwwwwwwwwww#.",
    "#wwwwwwwwwwwww#.",
    "###############.",
    "................",
}};

constexpr Picture DownArrowPicture{{
    "......####......",
    "......#ww#......",
    "......#ww#......",
    "......#ww#......",
    "......#ww#......",
    "......#ww#......",
    "......#ww#......",
    "......#ww#......",
    "..####.ww.####..",
    "...#wwwwwwww#...",
    "....#wwwwww#....",
    ".....#wwww#.....",
    "......#ww#......",
    ".......##.......",
    "................",
    "................",
}};
// clang-format on

QRgb ColorOf(char c)
{
    // Any character outside the map, '.' included, paints light grey, the same as 'g'.
    switch (c) {
    case '#':
        return qRgb(64, 64, 64);
    case 'w':
        return qRgb(255, 255, 255);
    case 'g':
        return qRgb(192, 192, 192);
    case 'b':
        return qRgb(96, 160, 224);
    case 'n':
        return qRgb(64, 160, 64);
    case 'r':
        return qRgb(224, 0, 0);
    default:
        return qRgb(192, 192, 192);
    }
}

QImage Paint(const Picture& picture)
{
    // All 256 pixels are set below, so the image needs no fill first.
    QImage image(16, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, ColorOf(picture[size_t(y)][size_t(x)]));
    return image;
}

QImage MaskOf(const Picture& picture)
{
    QImage mask = NewMask(16, 16);
    // Only '.' cells are marked in the mask.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (picture[size_t(y)][size_t(x)] == '.')
                SetMaskTransparent(mask, x, y);
    return mask;
}

} // namespace

const QImage& WaitingImage()
{
    static const QImage image = Paint(WaitingPicture);
    return image;
}

const QImage& BrokenImage()
{
    static const QImage image = Paint(BrokenPicture);
    return image;
}

const QImage& BrokenImageMask()
{
    static const QImage mask = MaskOf(BrokenPicture);
    return mask;
}

QCursor ViewerCursor(TViewerCursor cursor)
{
    switch (cursor) {
    case crLink:
        return QCursor(Qt::PointingHandCursor);
    case crText:
        return QCursor(Qt::IBeamCursor);
    case crPanMode:
        return QCursor(Qt::SizeVerCursor);
    case crPanUp:
        return QCursor(Qt::UpArrowCursor);
    case crPanDown: {
        // Qt has no "down only" shape: an arrow of our own, white on dark.
        QImage shape(16, 16, QImage::Format_Mono);
        // Index 0 is white and index 1 black. The fill starts all white and '#' cells are switched
        // to black, so 'w' cells stay white.
        shape.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        shape.fill(0);
        QImage visible = NewMask(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const char c = DownArrowPicture[size_t(y)][size_t(x)];
                if (c == '#')
                    shape.setPixel(x, y, 1);
                // Every cell except '.', outline and body alike, is marked in the second bitmap.
                if (c != '.')
                    SetMaskTransparent(visible, x, y);
            }
        // The hot spot (8, 13) sits on the arrow's tip, the '##' of row 13.
        return QCursor(QBitmap::fromImage(shape), QBitmap::fromImage(visible), 8, 13);
    }
    }
    // Any value not handled above gives the plain arrow.
    return QCursor(Qt::ArrowCursor);
}

} // namespace morvel::htmlview
