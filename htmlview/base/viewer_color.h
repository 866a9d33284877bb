// Colours as the viewer stores them: 0x00BBGGRR, optionally with the
// palette-relative bit, or a system colour reference 0x800000nn.
#pragma once

#include <QColor>
#include <cstdint>

namespace morvel::htmlview {

using TColor = uint32_t;

constexpr TColor PaletteRelative = 0x02000000;
constexpr TColor SystemColorFlag = 0x80000000;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clWhite = 0xFFFFFF;

// System colour references (index of the platform colour in the low byte).
constexpr TColor clWindow = SystemColorFlag | 5;
constexpr TColor clWindowText = SystemColorFlag | 8;
constexpr TColor clHighlight = SystemColorFlag | 13;
constexpr TColor clHighlightText = SystemColorFlag | 14;
constexpr TColor clBtnFace = SystemColorFlag | 15;
constexpr TColor clBtnShadow = SystemColorFlag | 16;
constexpr TColor clGrayText = SystemColorFlag | 17;
constexpr TColor clBtnText = SystemColorFlag | 18;
constexpr TColor clBtnHighlight = SystemColorFlag | 20;

// Resolves a system colour through the application's palette (classic
// defaults when no application runs) and drops the palette-relative bit.
TColor ColorToRGB(TColor color);

// The one conversion to Qt: the palette-relative bit never reaches Qt.
QColor ToQColor(TColor color);

constexpr TColor RGBToColor(int red, int green, int blue)
{
    return TColor(red & 0xFF) | TColor(green & 0xFF) << 8 | TColor(blue & 0xFF) << 16;
}

constexpr int RedOf(TColor color)
{
    return int(color & 0xFF);
}
constexpr int GreenOf(TColor color)
{
    return int(color >> 8 & 0xFF);
}
constexpr int BlueOf(TColor color)
{
    return int(color >> 16 & 0xFF);
}

} // namespace morvel::htmlview
