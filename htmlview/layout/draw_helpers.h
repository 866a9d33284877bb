// Drawing helpers of the document: masked images, 3-D frames, wrapped text.
#pragma once

#include "htmlview/layout/viewer_color.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <string>

class QIODevice;
class QPainter;

namespace morvel::htmlview {

// Draws the image stretched to (x, y, width, height); the mask's set pixels
// leave the target unchanged. Nothing is drawn on a one-bit target.
void DrawMaskedImage(QPainter& painter, const QImage& image, const QImage& mask, int x, int y, int width,
    int height);

// The outline of [left, right) x [top, bottom): top and left sides in the
// button-shadow colour and bottom and right sides in the highlight colour
// (swapped when raised). On a white background silver replaces the
// highlight. The top is raised to at least -200 and the bottom lowered to
// at most 3000.
void Border3D(QPainter& painter, int left, int top, int right, int bottom, bool raised, TColor background);

// Word by word (words split at blanks) with a clear background; a new line
// starts when the next word would not fit the width, each line as high as
// "A"; stops when the next line would not fit the rectangle.
void DrawWrappedText(QPainter& painter, const QRect& rect, const QString& text);

// Width of the first count characters in the painter's font.
int TextWidthN(const QPainter& painter, const QString& text, int count);

// The text and CR LF.
void WriteLine(QIODevice& stream, const std::string& text);

} // namespace morvel::htmlview
