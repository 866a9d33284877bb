/*
 * Forwards each request the document makes of its host to the viewer that owns the host as a
 * member, so the viewer reference stays valid for the host's whole life. Repaint requests go to
 * the viewer's paint panel, and form control views are made as widgets on that panel.
 */
#include "htmlview/widget/page_viewer_host.h"

#include "htmlview/widget/form_control_views.h"
#include "htmlview/widget/page_viewer.h"

namespace morvel::htmlview {

TViewerEvents& TPageViewerHost::Events()
{
    return viewer_.Events();
}

void TPageViewerHost::FormSubmit(const TFormSubmission& submission)
{
    viewer_.FormSubmit(submission);
}

std::string TPageViewerHost::ExpandLinkFileName(const std::string& link)
{
    return viewer_.ExpandLinkFileName(link);
}

std::unique_ptr<TFormControlView> TPageViewerHost::MakeControlView(TFormControlObj& control)
{
    // Control widgets are parented to the paint panel, not to the viewer itself.
    return MakeWidgetControlView(control, viewer_.PaintPanel());
}

void TPageViewerHost::ControlEntered(TFormControlObj* control)
{
    viewer_.ControlEntered(control);
}

void TPageViewerHost::BackgroundChanged(TSectionList* document)
{
    viewer_.BackgroundChanged(document);
}

void TPageViewerHost::InvalidatePanel()
{
    viewer_.PaintPanel()->update();
}

void TPageViewerHost::InvalidatePanelRect(int x, int y, int width, int height)
{
    // The rectangle is in paint panel coordinates, which is what update on the panel expects.
    viewer_.PaintPanel()->update(x, y, width, height);
}

void TPageViewerHost::LayoutErrors(const std::vector<std::string>& messages)
{
    viewer_.LayoutErrors(messages);
}

int TPageViewerHost::ClientHeight() const
{
    return viewer_.ClientHeight();
}

} // namespace morvel::htmlview
