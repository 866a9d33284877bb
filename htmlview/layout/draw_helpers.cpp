/*
 * Helpers that the layout code calls for output: drawing an image with a mask, drawing a 3-D
 * outline, and writing one line ended by CR LF.
 */
#include "htmlview/layout/draw_helpers.h"

#include "htmlview/images/mono_mask.h"

#include <QIODevice>
#include <algorithm>

namespace morvel::htmlview {

void DrawMaskedImage(TCanvas& canvas, const QImage& image, const QImage& mask, int x, int y, int width, int height)
{
    // A null image or a monochrome canvas draws nothing.
    if (image.isNull() || canvas.Monochrome())
        return;
    // With a mask, MaskedToAlpha first merges it into the image; the result is then scaled into
    // the target rectangle.
    const QImage composite = mask.isNull() ? image : MaskedToAlpha(image, mask);
    canvas.DrawImage(QRect(x, y, width, height), composite, composite.rect());
}

void Border3D(TCanvas& canvas, int left, int top, int right, int bottom, bool raised, TColor background)
{
    // The clamping comes before the size test, so a frame lying wholly outside -200 to 3000 ends
    // up empty and draws nothing.
    top = std::max(top, -200);
    bottom = std::min(bottom, 3000);
    const TColor shadow = clBtnShadow;
    const TColor highlight = ColorToRGB(background) == clWhite ? clSilver : clBtnHighlight;
    const TColor topLeft = raised ? highlight : shadow;
    const TColor bottomRight = raised ? shadow : highlight;
    if (right - left < 1 || bottom - top < 1)
        return;
    // The sides are drawn left going up, top going right, right going down and bottom going left.
    // The last column and row drawn are right - 1 and bottom - 1.
    canvas.Line(left, bottom - 1, left, top, topLeft);
    canvas.Line(left, top, right - 1, top, topLeft);
    canvas.Line(right - 1, top + 1, right - 1, bottom - 1, bottomRight);
    canvas.Line(right - 1, bottom - 1, left + 1, bottom - 1, bottomRight);
}

void WriteLine(QIODevice& stream, const std::string& text)
{
    stream.write(text.data(), qint64(text.size()));
    stream.write("\r\n", 2);
}

} // namespace morvel::htmlview
