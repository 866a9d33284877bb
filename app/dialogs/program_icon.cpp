/*
 * Paints the padlock icon with QPainter into square pixmaps of seven sizes and collects them in
 * one QIcon. The whole drawing is laid out in 64-unit coordinates and scaled to each size.
 */
#include "app/dialogs/program_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace morvel {

namespace {

// Drawn on a 64 x 64 grid, scaled to Size.
QPixmap drawIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // For example, size 16 gives a factor of 0.25, so the 60-unit tile becomes 15 pixels.
    painter.scale(size / 64.0, size / 64.0);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1f, 0x3a, 0x68));
    painter.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);

    painter.setPen(QPen(QColor(0xe8, 0xec, 0xf2), 6, Qt::SolidLine, Qt::FlatCap));
    painter.setBrush(Qt::NoBrush);
    QPainterPath shackle;
    shackle.moveTo(22, 30);
    shackle.lineTo(22, 22);
    // Starts at the ellipse's left point and sweeps clockwise over the top, joining the legs at x
    // 22 and x 42.
    shackle.arcTo(QRectF(22, 11, 20, 22), 180, -180);
    shackle.lineTo(42, 30);
    painter.drawPath(shackle);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xf2, 0xb6, 0x3c));
    // Drawn after the shackle, so the body covers the leg ends (they stop at y 30, and the body
    // starts at y 29).
    painter.drawRoundedRect(QRectF(15, 29, 34, 25), 4, 4);
    painter.setBrush(QColor(0x1f, 0x3a, 0x68));
    // The keyhole is a circle and a slot in the tile's colour.
    painter.drawEllipse(QPointF(32, 39), 4, 4);
    painter.drawRect(QRectF(30.5, 40, 3, 8));
    return pixmap;
}

} // namespace

QIcon ProgramIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(drawIcon(size));
    return icon;
}

} // namespace morvel
