#pragma once
// Where a speed button puts its glyph, its caption and its drop-down mark.

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace morvel {

enum class TMvButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

struct TMvButtonLayoutInput {
    QSize client;
    QSize glyph; // one image of the strip; empty without a glyph
    QString caption;
    QFont font;
    TMvButtonLayout layout = TMvButtonLayout::blGlyphTop;
    int margin = -1;
    int spacing = 1;
    bool wordWrap = false;
    bool dropDownMark = false;
};

struct TMvButtonLayoutResult {
    QPoint glyphPos;
    QRect textRect;
    QString caption; // as drawn: lines shortened with "..." to the text area
    QPoint markPos;  // reference point of the drop-down mark
    int margin = 0;
    int spacing = 0;
};

TMvButtonLayoutResult CalcButtonLayout(const TMvButtonLayoutInput& in);

} // namespace morvel
