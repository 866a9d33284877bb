/*
 * Translates Qt mouse buttons, keyboard modifiers and drag payloads into the engine's own input
 * types.
 */
#include "htmlview/widget/qt_input.h"

#include <QMimeData>
#include <QUrl>

namespace morvel::htmlview {

TMouseButton MouseButtonOf(Qt::MouseButton button)
{
    switch (button) {
    case Qt::RightButton:
        return mbRight;
    case Qt::MiddleButton:
        return mbMiddle;
    // Any other button, including extra ones, is reported as left.
    default:
        return mbLeft;
    }
}

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers)
{
    TShiftState state = 0;
    if (modifiers & Qt::ShiftModifier)
        state |= ssShift;
    if (modifiers & Qt::AltModifier)
        state |= ssAlt;
    if (modifiers & Qt::ControlModifier)
        state |= ssCtrl;
    return state;
}

TDragSource DragSourceOf(const QMimeData& data)
{
    TDragSource source;
    if (data.hasText())
        source.Text = data.text().toStdString();
    // URLs keep Qt's order, as strings; Text stays default when the data holds none.
    for (const QUrl& url : data.urls())
        source.Urls.push_back(url.toString().toStdString());
    return source;
}

} // namespace morvel::htmlview
