// The widget side of a document's host: the panel that parents the form
// controls' widgets. The document's host interface knows no widgets; a host
// that shows controls implements this beside it.
#pragma once

#include "htmlview/layout/viewer_host.h"

class QWidget;

namespace morvel::htmlview {

class TWidgetHost {
public:
    virtual ~TWidgetHost() = default;
    // Null when there is none yet.
    virtual QWidget* PaintPanel() = 0;
};

// The panel of a host that has one; null otherwise.
inline QWidget* PanelOf(TViewerHost& host)
{
    auto* widgetHost = dynamic_cast<TWidgetHost*>(&host);
    return widgetHost != nullptr ? widgetHost->PaintPanel() : nullptr;
}

} // namespace morvel::htmlview
