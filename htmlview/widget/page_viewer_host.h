// The host of a viewer's document: Qt's text measuring and drawing, and the
// viewer's answers to what the document asks of it (the panel, its height,
// the application's events, form submissions and control views).
#pragma once

#include "htmlview/widget/qt_text_host.h"

namespace morvel::htmlview {

class TPageViewer;

class TPageViewerHost : public TQtTextHost {
public:
    explicit TPageViewerHost(TPageViewer& viewer) : viewer_(viewer) {}

    TViewerEvents& Events() override;
    void FormSubmit(const TFormSubmission& submission) override;
    std::string ExpandLinkFileName(const std::string& link) override;
    std::unique_ptr<TFormControlView> MakeControlView(TFormControlObj& control) override;
    void ControlEntered(TFormControlObj* control) override;
    void BackgroundChanged(TSectionList* document) override;
    void InvalidatePanel() override;
    void InvalidatePanelRect(int x, int y, int width, int height) override;
    void LayoutErrors(const std::vector<std::string>& messages) override;
    int ClientHeight() const override;

private:
    TPageViewer& viewer_;
};

} // namespace morvel::htmlview
