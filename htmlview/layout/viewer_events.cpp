/*
 * Provides the one shared handler whose events the application does not handle.
 */
#include "htmlview/layout/viewer_events.h"

namespace morvel::htmlview {

TViewerEvents& NoViewerEvents()
{
    static TViewerEvents none;
    return none;
}

} // namespace morvel::htmlview
