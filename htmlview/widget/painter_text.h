// Text on a painter in the painter's own font.
#pragma once

#include <QRect>
#include <QString>

class QPainter;

namespace morvel::htmlview {

// Word by word (words split at blanks) with a clear background; a new line
// starts when the next word would not fit the width, each line as high as
// "A"; stops when the next line would not fit the rectangle.
void DrawWrappedText(QPainter& painter, const QRect& rect, const QString& text);

// Width of the first count characters in the painter's font.
int TextWidthN(const QPainter& painter, const QString& text, int count);

} // namespace morvel::htmlview
