// Sits between the viewer and the main window's events and lets a test see
// every picture request and its answer on the way.
#pragma once

#include "htmlview/widget/page_viewer.h"
#include "htmlview/layout/viewer_events.h"

#include <functional>
#include <string>

namespace morvel::test {

class TImageRequestSpy : public htmlview::TViewerEvents {
public:
    using TSeen = std::function<void(const std::string& src, const htmlview::TImageAnswer& answer)>;

    // Installs itself on the viewer until destroyed.
    TImageRequestSpy(htmlview::TPageViewer& viewer, htmlview::TViewerEvents& inner, TSeen seen)
        : viewer_(viewer), inner_(inner), seen_(std::move(seen))
    {
        viewer_.SetEvents(this);
    }
    ~TImageRequestSpy() override { viewer_.SetEvents(&inner_); }

    bool Handles(htmlview::TViewerEvent event) const override { return inner_.Handles(event); }
    htmlview::TImageAnswer OnImageRequest(const std::string& src) override
    {
        htmlview::TImageAnswer answer = inner_.OnImageRequest(src);
        seen_(src, answer);
        return answer;
    }
    bool OnFileRequest(const std::string& fileName, std::string* text) override
    {
        return inner_.OnFileRequest(fileName, text);
    }
    void OnHotSpotClick(const std::string& src, bool& handled) override { inner_.OnHotSpotClick(src, handled); }
    void OnHotSpotCovered(const std::string& src) override { inner_.OnHotSpotCovered(src); }
    void OnProcessing(bool processingOn) override { inner_.OnProcessing(processingOn); }
    void OnHistoryChange() override { inner_.OnHistoryChange(); }

private:
    htmlview::TPageViewer& viewer_;
    htmlview::TViewerEvents& inner_;
    TSeen seen_;
};

} // namespace morvel::test
