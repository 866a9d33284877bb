// Pictures and cursors the viewer shows by role.
#pragma once

#include <QCursor>
#include <QImage>

namespace morvel::htmlview {

// Shown for an image that is not yet available or not shown.
const QImage& WaitingImage();
// Shown for an image that could not be loaded, with its mask.
const QImage& BrokenImage();
const QImage& BrokenImageMask();

enum TViewerCursor { crLink = 1, crText = 2, crPanMode = 3, crPanUp = 4, crPanDown = 5 };

// Needs a GUI application.
QCursor ViewerCursor(TViewerCursor cursor);

} // namespace morvel::htmlview
