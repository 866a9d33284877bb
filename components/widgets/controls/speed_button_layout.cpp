/*
 * Computes where a speed button puts its glyph, its caption and its drop-down mark inside the
 * client area. CalcButtonLayout first finds the room the caption may take, fits the caption into
 * it, then splits the client length left over between margin and spacing wherever either is -1,
 * and finally places the glyph and the text rectangle for the chosen side. The unnamed helpers
 * only classify the layout and shorten caption lines.
 */
#include "components/widgets/controls/speed_button_layout.h"

#include "components/widgets/drawing/draw_routines.h"

#include <QFontMetrics>
#include <QStringList>

#include <algorithm>

namespace morvel {

namespace {

// Width kept free after the caption for the drop-down mark when the mark follows the text.
constexpr int kMarkTextRoom = 9;
// Width added to the glyph when the mark follows the glyph instead.
constexpr int kMarkGlyphRoom = 6;
// Captions are cut to this many characters before they are measured or shortened.
constexpr int kMaxCaption = 255;

bool horizontal(TMvButtonLayout layout)
{
    return layout == TMvButtonLayout::blGlyphLeft || layout == TMvButtonLayout::blGlyphRight;
}

// Each newline-separated line is ellipsized to width on its own and then stripped of trailing
// spaces, so a multi-line caption keeps its line count.
QString shortenLines(const QString& caption, const QFontMetrics& metrics, int width)
{
    QStringList lines = caption.left(kMaxCaption).split(QLatin1Char('\n'));
    for (QString& line : lines) {
        line = EllipsizeText(line, metrics, width);
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

TMvButtonLayoutResult CalcButtonLayout(const TMvButtonLayoutInput& in)
{
    TMvButtonLayoutResult out;
    const int w = in.client.width();
    const int h = in.client.height();
    const bool across = horizontal(in.layout);
    QSize glyph = in.glyph.isEmpty() ? QSize(0, 0) : in.glyph;

    // The room left for the caption.
    int areaWidth = across ? w - glyph.width() : w;
    int areaHeight = across ? h : h - glyph.height();
    if (across && in.dropDownMark)
        areaWidth -= kMarkTextRoom;
    // Margin and spacing take room only along the layout's axis: the width for left and right
    // layouts, the height for top and bottom. A value of -1 is worked out later, so nothing is
    // reserved for it here.
    int& axisRoom = across ? areaWidth : areaHeight;
    if (in.margin != -1)
        axisRoom -= in.margin;
    if (in.spacing != -1)
        axisRoom -= in.spacing;
    // Clamped so that a small client never gives boundingRect a negative area.
    areaWidth = std::max(0, areaWidth);
    areaHeight = std::max(0, areaHeight);

    const QFontMetrics metrics(in.font);
    // With word wrap the whole caption, up to the limit, is kept and the wrap flag fits it;
    // without it, each line is ellipsized to areaWidth.
    out.caption = in.wordWrap ? in.caption.left(kMaxCaption) : shortenLines(in.caption, metrics, areaWidth);
    int flags = Qt::AlignVCenter | Qt::AlignHCenter;
    if (in.wordWrap)
        flags |= Qt::TextWordWrap;
    QSize text(0, 0);
    if (!out.caption.isEmpty()) {
        text = metrics.boundingRect(QRect(0, 0, areaWidth, areaHeight), flags, out.caption).size();
        // Wrapped text that still overflows is clipped to the area, so textRect never exceeds it.
        text = text.boundedTo(QSize(areaWidth, areaHeight));
    }

    // The mark's room goes to whichever item the mark is drawn after: the text when there is no
    // glyph or the glyph is on the left, otherwise the glyph. This matches the choice of markPos
    // below.
    if (in.dropDownMark) {
        if (glyph.isEmpty() || in.layout == TMvButtonLayout::blGlyphLeft)
            text.rwidth() += kMarkTextRoom;
        else
            glyph.rwidth() += kMarkGlyphRoom;
    }

    const int client = across ? w : h;
    const int glyphSize = across ? glyph.width() : glyph.height();
    const int textSize = across ? text.width() : text.height();
    int margin = in.margin;
    int spacing = in.spacing;
    // With only a glyph or only a caption there is no gap between them.
    if (text.isEmpty() || glyph.isEmpty())
        spacing = 0;
    // Example, horizontal: client 60, glyph 16, text 20 gives margin = spacing = (60-16-20)/3 = 8.
    // With a margin of -1 and spacing 4, margin = (60-16-4-20)/2 = 10.
    if (margin == -1 && spacing == -1) {
        margin = (client - glyphSize - textSize) / 3;
        spacing = margin;
    } else if (margin == -1) {
        margin = (client - glyphSize - spacing - textSize) / 2;
    } else if (spacing == -1) {
        spacing = (client - margin - glyphSize - textSize) / 2;
    }
    out.margin = margin;
    out.spacing = spacing;

    // Right and bottom layouts measure the glyph from the far edge and put the text before it. The
    // cross axis is always centred.
    switch (in.layout) {
    case TMvButtonLayout::blGlyphLeft:
        out.glyphPos = {margin, (h - glyph.height()) / 2};
        out.textRect = QRect(QPoint(margin + glyphSize + spacing, (h - text.height()) / 2), text);
        break;
    case TMvButtonLayout::blGlyphRight:
        out.glyphPos = {w - margin - glyphSize, (h - glyph.height()) / 2};
        out.textRect = QRect(QPoint(out.glyphPos.x() - spacing - text.width(), (h - text.height()) / 2), text);
        break;
    case TMvButtonLayout::blGlyphTop:
        out.glyphPos = {(w - glyph.width()) / 2, margin};
        out.textRect = QRect(QPoint((w - text.width()) / 2, margin + glyphSize + spacing), text);
        break;
    case TMvButtonLayout::blGlyphBottom:
        out.glyphPos = {(w - glyph.width()) / 2, h - margin - glyphSize};
        out.textRect = QRect(QPoint((w - text.width()) / 2, out.glyphPos.y() - spacing - text.height()), text);
        break;
    }

    // Uses the unwidened in.glyph, so the mark sits 1 pixel past the image itself. With neither
    // glyph nor caption, the mark is centred as if 7 pixels wide.
    if (in.dropDownMark) {
        if (!in.glyph.isEmpty() && in.layout != TMvButtonLayout::blGlyphLeft)
            out.markPos = {out.glyphPos.x() + in.glyph.width() + 1, out.glyphPos.y() + in.glyph.height() / 2};
        else if (!out.caption.isEmpty())
            out.markPos = {out.textRect.x() + out.textRect.width() - kMarkTextRoom + 3,
                           out.textRect.y() + out.textRect.height() / 2};
        else
            out.markPos = {(w - 7) / 2, h / 2};
    }
    return out;
}

} // namespace morvel
