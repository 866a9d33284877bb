// Qt's input types in the engine's own: the events interface speaks no
// toolkit, so the viewer translates at the edge.
#pragma once

#include "htmlview/layout/viewer_events.h"

#include <Qt>

class QMimeData;

namespace morvel::htmlview {

TMouseButton MouseButtonOf(Qt::MouseButton button);
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers);
TDragSource DragSourceOf(const QMimeData& data);

} // namespace morvel::htmlview
