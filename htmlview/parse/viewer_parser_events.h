// The parser's events of a page shown in a viewer: command comments,
// sounds, scripts and META elements go on to the application's events; the
// BODY margins and a META refresh wait here until the viewer takes them.
#pragma once

#include "htmlview/layout/viewer_events.h"
#include "htmlview/parse/html_parser_events.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace morvel::htmlview {

class TViewerParserEvents : public TParserEvents {
public:
    // events gives the application's events of the moment.
    explicit TViewerParserEvents(std::function<TViewerEvents&()> events) : events_(std::move(events)) {}

    // The BODY margins found since the last take (set from the parse
    // thread); -1 for none.
    int TakeMarginWidth() { return pendingMarginWidth_.exchange(-1); }
    int TakeMarginHeight() { return pendingMarginHeight_.exchange(-1); }
    void ForgetMargins();

    // A META refresh of the page: the delay in seconds (0: none) and where to.
    int RefreshDelay() const { return refreshDelay_; }
    const std::string& RefreshUrl() const { return refreshUrl_; }
    void ForgetRefresh() { refreshDelay_ = 0; }

    bool IsViewer() const override { return true; }
    void SetMargins(int width, int height) override;
    bool HasInclude() const override { return Handles(veInclude); }
    void Include(const std::string& command, std::vector<std::string> params, std::string& text) override;
    bool HasSoundRequest() const override { return Handles(veSoundRequest); }
    void SoundRequest(const std::string& src, int loop, bool terminate) override;
    void Meta(const std::string& httpEq, const std::string& name, const std::string& content) override;
    bool HasScript() const override { return Handles(veScript); }
    void Script(const std::string& name, const std::string& language, std::string script) override;

private:
    bool Handles(TViewerEvent event) const { return events_().Handles(event); }

    std::function<TViewerEvents&()> events_;
    std::atomic<int> pendingMarginWidth_{-1};
    std::atomic<int> pendingMarginHeight_{-1};
    int refreshDelay_ = 0;
    std::string refreshUrl_;
};

} // namespace morvel::htmlview
