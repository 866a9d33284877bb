#pragma once
// The HTML pane: the page engine's viewer with the viewing core as its
// events object. It opens the pages the core names, resolves names against
// the folder the core says, hints the link under the mouse, and steps
// through its history (newest first) with the core following each entry.

#include "htmlview/widget/page_viewer.h"

class QAction;

namespace morvel {

class TViewingCore;

class TPagePane : public htmlview::TPageViewer {
    Q_OBJECT
public:
    // The core must outlive the pane's use of it; whoever ends the core
    // first unsets the events (SetEvents(nullptr)).
    explicit TPagePane(TViewingCore& core, QWidget* parent = nullptr);

    // Empties the pane: the page, and the pictures the engine cached for it.
    void Drop();
    // Back (+1) and Forward (-1); a step past either end changes nothing.
    void StepHistory(int step);
    // Back and Forward enabled while a step that way leads somewhere.
    void EnableHistorySteps(QAction& back, QAction& forward) const;
    // The link under the mouse as the hint; empty: none.
    void ShowLinkHint(const std::string& src);

private:
    TViewingCore& core_;
};

} // namespace morvel
