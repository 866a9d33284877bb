/*
 * Implements the shared drawing and window helpers: palette colours, cursors, painting what lies
 * behind a control, disabled-looking images, placement on the screen, shortening a text and two
 * environment checks. Most routines stand alone; MakeDisabledGlyph builds on MakeEmbossedBitmap
 * with palette colours, and CenterOnScreen builds on CenteredPosition, which builds on
 * FitRectToScreen.
 */
#include "components/widgets/drawing/draw_routines.h"

#include <QLocale>
#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QThread>
#include <QWidget>

namespace morvel {

QCursor ScreenCursor(int number)
{
    switch (number) {
    case crHand:
        return QCursor(Qt::PointingHandCursor);
    case crDragHand:
        return QCursor(Qt::ClosedHandCursor);
    default:
        return QCursor(Qt::ArrowCursor);
    }
}

QColor BtnFaceColor()
{
    return QApplication::palette().color(QPalette::Button);
}
QColor BtnHighlightColor()
{
    return QApplication::palette().color(QPalette::Light);
}
QColor BtnShadowColor()
{
    return QApplication::palette().color(QPalette::Dark);
}
QColor BtnTextColor()
{
    return QApplication::palette().color(QPalette::ButtonText);
}
QColor WindowFrameColor()
{
    return QApplication::palette().color(QPalette::Shadow);
}

void PaintParentBackground(QWidget* control, QPainter& painter)
{
    // A null control, or one without a parent widget, paints nothing.
    QWidget* parent = control ? control->parentWidget() : nullptr;
    if (!parent)
        return;
    // geometry() is in the parent's coordinates, the frame in which the parent and its siblings
    // are compared.
    const QRect bounds = control->geometry();
    // The region's top-left lands at the offset, so both draw at the
    // control's own origin.
    parent->render(&painter, QPoint(), QRegion(bounds), QWidget::DrawWindowBackground);
    // Only the siblings below the control show through it.
    for (QObject* child : parent->children()) {
        // Stopping at the control relies on children() listing sibling widgets in stacking order,
        // lowest first.
        if (child == control)
            break;
        auto* sibling = qobject_cast<QWidget*>(child);
        if (!sibling || sibling->isWindow() || !sibling->isVisible() || !sibling->geometry().intersects(bounds))
            continue;
        const QRect overlap = sibling->geometry().intersected(bounds);
        // The overlap is drawn at its offset inside the control, from the matching region in the
        // sibling's own coordinates. Example: control at (10,10), a 20x20 sibling at (0,0):
        // overlap (10,10)-(19,19) is drawn at (0,0) from the sibling's region starting at (10,10).
        sibling->render(&painter, overlap.topLeft() - bounds.topLeft(), QRegion(overlap.translated(-sibling->pos())),
                        QWidget::DrawWindowBackground);
    }
}

namespace {

// Black where the source differs from the outline colour.
std::vector<bool> outlineMask(const QImage& source, const QColor& outline)
{
    const QImage rgb = source.convertToFormat(QImage::Format_RGB32);
    // One flag per pixel, row by row, indexed y * width + x.
    std::vector<bool> mask(static_cast<std::size_t>(rgb.width()) * static_cast<std::size_t>(rgb.height()));
    // Alpha is masked off on both sides so that only the RGB values decide a match.
    const QRgb key = outline.rgb() & 0xFFFFFF;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(rgb.width()) + static_cast<std::size_t>(x)] =
                (rgb.pixel(x, y) & 0xFFFFFF) != key;
    return mask;
}

void stampMask(QImage& target, const std::vector<bool>& mask, int width, int height, int dx, int dy,
               const QColor& colour)
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int tx = x + dx;
            const int ty = y + dy;
            // Pixels shifted off the target are skipped, so with the one-pixel offset the mask's
            // last row and column are not drawn.
            if (tx < 0 || ty < 0 || tx >= target.width() || ty >= target.height())
                continue;
            if (mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)])
                target.setPixel(tx, ty, colour.rgb());
        }
}

} // namespace

QImage MakeEmbossedBitmap(const QImage& source, const QColor& outline, const QColor& back, const QColor& highlight,
                          const QColor& shadow, bool drawHighlight)
{
    QImage result(source.size(), QImage::Format_RGB32);
    // An empty source gives a null image, which is returned before any drawing.
    if (result.isNull())
        return result;
    result.fill(back);
    const std::vector<bool> mask = outlineMask(source, outline);
    // The highlight goes first, one pixel down and right, so the shadow stamped at the origin
    // covers it wherever both fall; the highlight shows only along lower-right edges.
    if (drawHighlight)
        stampMask(result, mask, source.width(), source.height(), 1, 1, highlight);
    stampMask(result, mask, source.width(), source.height(), 0, 0, shadow);
    return result;
}

QImage MakeDisabledGlyph(const QImage& source, const QColor& outline)
{
    return MakeEmbossedBitmap(source, outline, BtnFaceColor(), BtnHighlightColor(), BtnShadowColor(), true);
}

void DrawImageDisabled(const QImage& image, QPainter& painter, int x, int y, const QColor& highlight,
                       const QColor& gray, bool drawHighlight)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    auto shape = [&argb](const QColor& colour) {
        QImage stamp(argb.size(), QImage::Format_ARGB32);
        for (int row = 0; row < argb.height(); ++row)
            for (int column = 0; column < argb.width(); ++column)
                stamp.setPixel(column, row, qAlpha(argb.pixel(column, row)) >= 128 ? colour.rgb() : 0u);
        return stamp;
    };
    const QBrush brush = painter.brush();
    if (drawHighlight)
        painter.drawImage(x + 1, y + 1, shape(highlight));
    painter.drawImage(x, y, shape(gray));
    painter.setBrush(brush);
}

void DiscardPendingMessage(QObject* receiver, int type)
{
    QCoreApplication::removePostedEvents(receiver, type);
}

void FitRectToScreen(QRect& rect, const QSize& screenSize)
{
    // The left edge is checked after the right, so a rectangle wider than the screen ends at x 0.
    // Example: width 300 on a 200-wide screen first moves to -100, then to 0.
    if (rect.x() + rect.width() > screenSize.width())
        rect.moveLeft(screenSize.width() - rect.width());
    if (rect.x() < 0)
        rect.moveLeft(0);
    // The same rule vertically: a rectangle taller than the screen ends at y 0.
    if (rect.y() + rect.height() > screenSize.height())
        rect.moveTop(screenSize.height() - rect.height());
    if (rect.y() < 0)
        rect.moveTop(0);
}

QPoint CenteredPosition(const QSize& windowSize, const QSize& screenSize)
{
    // Example: a 300x200 window on a 1920x1080 screen gets (810, 440); a window larger than the
    // screen is pinned to 0 by FitRectToScreen.
    QRect rect(QPoint((screenSize.width() - windowSize.width()) / 2, (screenSize.height() - windowSize.height()) / 2),
               windowSize);
    FitRectToScreen(rect, screenSize);
    return rect.topLeft();
}

void CenterOnScreen(QWidget* window)
{
    if (!window)
        return;
    // A window not yet on a screen uses the primary screen; the centred offset is added to that
    // screen's top-left so other monitors work.
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    // The frame size is used, so the window's decorations are centred too.
    window->move(area.topLeft() + CenteredPosition(window->frameGeometry().size(), area.size()));
}

QString EllipsizeText(const QString& text, const TTextWidth& width, int maxWidth)
{
    QString result = text;
    // Round i keeps text.size() - i - 1 characters plus "...", each try measured by Width; it
    // stops once one fits or after text.size() rounds. Example: "abcdef" tries "abcd...", then
    // "abc...", down to "...", which is returned if nothing fits. An empty text is returned as it
    // is.
    for (int i = 1; i <= text.size() && width(result) > maxWidth; ++i)
        result = text.left(std::max(0, static_cast<int>(text.size()) - i - 1)) + QStringLiteral("...");
    return result;
}

QString EllipsizeText(const QString& text, const QFontMetrics& metrics, int maxWidth)
{
    return EllipsizeText(
        text, [&metrics](const QString& s) { return metrics.horizontalAdvance(s); }, maxWidth);
}

bool ActiveWindowIsOwnThread()
{
    const QWidget* active = QApplication::activeWindow();
    // With no active window the answer is false.
    return active && active->thread() == QThread::currentThread();
}

bool YearHasFourDigits()
{
    // The static is evaluated once, on the first call; toUpper lets "yyyy" match as well.
    static const bool fourDigits =
        QLocale::system().dateFormat(QLocale::ShortFormat).toUpper().contains(QStringLiteral("YYYY"));
    return fourDigits;
}

} // namespace morvel
