#pragma once
// The HTML pane of the main window: the viewer control with the events the
// window handles. The window answers image requests with the image file in
// memory and hears of link clicks, processing and history changes.

#include "htmlview/page_viewer.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

class QIODevice;

namespace morvel {

class THtmlPane : public htmlview::TPageViewer {
    Q_OBJECT
public:
    explicit THtmlPane(QWidget* parent = nullptr);
    ~THtmlPane() override;

    // Relative names of a page resolve under this folder.
    std::string ServerRoot;
    // The local file a link of the current page names.
    std::string ExpandLinkFileName(const std::string& link) override;

    // Newest entry first.
    const std::vector<std::string>& History() const { return HistoryFiles(); }

    // OnImageRequest: the image file as a device the pane reads at once
    // (null or empty: no image). The device stays the window's. Names are
    // the page's bytes, which need not be text in any encoding.
    std::function<QIODevice*(const std::string& src)> ImageRequestHandler;
    // OnFileRequest: true when the window serves the page or picture from
    // memory, Text (null for a picture) then the page.
    std::function<bool(const std::string& fileName, std::string* text)> FileRequestHandler;
    // OnHotSpotClick: handled stops the viewer's own navigation.
    std::function<void(const std::string& src, bool& handled)> HotSpotClickHandler;

signals:
    void Processing(bool processingOn);
    void HotSpotCovered(const QString& src);
    void HistoryChange();

private:
    void RequestImage(const std::string& src, htmlview::TMemoryStream*& stream);
    // The copy of the last image handed to the viewer, overwritten once
    // the viewer no longer reads it.
    void WipeImageCopy();

    htmlview::TMemoryStream imageCopy_;
};

} // namespace morvel
