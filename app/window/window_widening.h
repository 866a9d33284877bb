#pragma once
// A window that widens with what its status bar has to say.

class QWidget;

namespace morvel {

// Widens Window to its status bar's wanted width, within the screen, and
// moves it left rather than past the screen's edge; a maximised or full
// screen window stays as it is.
void WidenForStatusBar(QWidget& window, QWidget& statusBar);

} // namespace morvel
