#pragma once
// Small drawing and window routines shared by the components: minimum and
// maximum, the two hand cursors, transparent backgrounds, disabled-looking
// images, centring on the screen and shortening a text to a width.

#include <QColor>
#include <QCursor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

class QFontMetrics;
class QObject;
class QPainter;
class QWidget;

namespace morvel {

inline int SmallerOf(int a, int b)
{
    return a < b ? a : b;
}
inline int LargerOf(int a, int b)
{
    return a > b ? a : b;
}

// Right - left and bottom - top, right and bottom exclusive.
inline int RectWidth(const QRect& rect)
{
    return rect.width();
}
inline int RectHeight(const QRect& rect)
{
    return rect.height();
}

// The screen cursors the components add: a hand and a dragging hand.
inline constexpr int crHand = 14000;
inline constexpr int crDragHand = 14001;
// The cursor of one of the numbers above; any other number gives the arrow.
QCursor ScreenCursor(int number);

// True when the system's short date format shows the year with four digits;
// computed once.
bool YearHasFourDigits();

// The system colours the routines default to, from the application palette.
QColor BtnFaceColor();
QColor BtnHighlightColor();
QColor BtnShadowColor();
QColor BtnTextColor();
QColor WindowFrameColor();

// Paints, into Painter at the control's own origin, what lies behind the
// control: its parent's background and the parent's visible children that
// come before it and overlap it. Nothing without a parent.
void PaintParentBackground(QWidget* control, QPainter& painter);

// A disabled-looking copy of Source: pixels of the outline colour become the
// back colour, all others are drawn as a shadow (and, with the flag, a
// highlight one pixel down and right beneath it).
QImage MakeEmbossedBitmap(const QImage& source, const QColor& outline, const QColor& back, const QColor& highlight,
                          const QColor& shadow, bool drawHighlight);
// MakeEmbossedBitmap with the button face, highlight and shadow colours.
QImage MakeDisabledGlyph(const QImage& source, const QColor& outline);

// Draws Image's opaque shape at (X, Y) in the gray colour, with the flag over
// a highlight copy at (X + 1, Y + 1).
void DrawImageDisabled(const QImage& image, QPainter& painter, int x, int y, const QColor& highlight,
                       const QColor& gray, bool drawHighlight);

// Removes pending posted events of Type for Receiver from the queue.
void DiscardPendingMessage(QObject* receiver, int type);

// Shifts Rect so that it lies on a screen of ScreenSize: first right and
// left, then bottom and top.
void FitRectToScreen(QRect& rect, const QSize& screenSize);
// Where CenterOnScreen puts a window of WindowSize.
QPoint CenteredPosition(const QSize& windowSize, const QSize& screenSize);
// Moves Window (size unchanged) to the middle of its screen.
void CenterOnScreen(QWidget* window);

using TTextWidth = std::function<int(const QString&)>;
// Text shortened with "..." until its width is at most MaxWidth; a text that
// fits comes back unchanged.
QString EllipsizeText(const QString& text, const TTextWidth& width, int maxWidth);
QString EllipsizeText(const QString& text, const QFontMetrics& metrics, int maxWidth);

// True when the active window is one of the calling thread's windows.
bool ActiveWindowIsOwnThread();

// The accessor through which resource strings are read.
inline QString ResStr(const QString& text)
{
    return text;
}

} // namespace morvel
