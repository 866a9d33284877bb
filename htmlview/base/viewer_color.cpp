/*
 * Resolves viewer colours to plain RGB. Ordinary values lose their top byte. System references are
 * looked up in a table that maps each index to a Qt palette role and a fixed fallback colour.
 * ToQColor goes through that same resolution.
 */
#include "htmlview/base/viewer_color.h"

#include <QGuiApplication>
#include <QPalette>
#include <array>

namespace morvel::htmlview {

namespace {

struct SystemColorRow {
    uint8_t index;
    QPalette::ColorRole role;
    TColor classic;
};

// clang-format off
constexpr std::array<SystemColorRow, 9> SystemColors{{
    { 5, QPalette::Base,            0xFFFFFF},
    { 8, QPalette::Text,            0x000000},
    {13, QPalette::Highlight,       0x800000},
    {14, QPalette::HighlightedText, 0xFFFFFF},
    {15, QPalette::Button,          0xC0C0C0},
    {16, QPalette::Dark,            0x808080},
    {17, QPalette::PlaceholderText, 0x808080},
    {18, QPalette::ButtonText,      0x000000},
    {20, QPalette::Light,           0xFFFFFF},
}};
// clang-format on

} // namespace

TColor ColorToRGB(TColor color)
{
    // Masking to the low 24 bits drops the palette-relative bit, so 0x020000FF becomes 0x0000FF.
    if ((color & SystemColorFlag) == 0)
        return color & 0x00FFFFFF;
    const uint8_t index = uint8_t(color & 0xFF);
    for (const SystemColorRow& row : SystemColors) {
        if (row.index != index)
            continue;
        // Without a QGuiApplication, either none at all or only a core application, the palette is
        // not consulted and the table's fixed colour is returned.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
            return row.classic;
        const QColor qc = QGuiApplication::palette().color(QPalette::Active, row.role);
        return RGBToColor(qc.red(), qc.green(), qc.blue());
    }
    // A system index that is not in the table resolves to black.
    return clBlack;
}

QColor ToQColor(TColor color)
{
    const TColor rgb = ColorToRGB(color);
    return QColor(RedOf(rgb), GreenOf(rgb), BlueOf(rgb));
}

} // namespace morvel::htmlview
