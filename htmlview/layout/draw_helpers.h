// Drawing helpers of the document: masked images and 3-D frames.
#pragma once

#include "htmlview/base/canvas.h"

#include <QImage>
#include <QRect>
#include <string>

class QIODevice;

namespace morvel::htmlview {

// Draws the image stretched to (x, y, width, height); the mask's set pixels
// leave the target unchanged. Nothing is drawn on a one-bit target.
void DrawMaskedImage(TCanvas& canvas, const QImage& image, const QImage& mask, int x, int y, int width, int height);

// The outline of [left, right) x [top, bottom): top and left sides in the
// button-shadow colour and bottom and right sides in the highlight colour
// (swapped when raised). On a white background silver replaces the
// highlight. The top is raised to at least -200 and the bottom lowered to
// at most 3000.
void Border3D(TCanvas& canvas, int left, int top, int right, int bottom, bool raised, TColor background);

// The text and CR LF.
void WriteLine(QIODevice& stream, const std::string& text);

} // namespace morvel::htmlview
