/*
 * Grows a normal window to its status bar's size hint, capped at the screen's available width less
 * the frame's border. It then shifts the window left until the frame's right edge is on the
 * screen, but never past the screen's left edge.
 */
#include "app/window/window_widening.h"

#include <QLayout>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace morvel {

void WidenForStatusBar(QWidget& window, QWidget& statusBar)
{
    const QScreen* shownOn = window.screen();
    if (shownOn == nullptr || window.isMaximized() || window.isFullScreen())
        return;
    // The panel's new width is asked for later; it counts now.
    if (statusBar.layout() != nullptr)
        statusBar.layout()->activate();
    const QRect area = shownOn->availableGeometry();
    // Frame width minus client width is the window decoration, which must also fit on the screen.
    const int border = window.frameGeometry().width() - window.width();
    const int wanted = std::min(statusBar.sizeHint().width(), area.width() - border);
    if (window.width() < wanted)
        window.resize(wanted, window.height());
    const QRect frame = window.frameGeometry();
    if (frame.right() > area.right())
        window.move(std::max(area.left(), frame.left() - (frame.right() - area.right())), frame.top());
}

} // namespace morvel
