// A viewer control on the offscreen platform with pages written to a
// scratch folder, and a host that records what the viewer asks and says.
#pragma once

#include "htmlview/widget/page_viewer.h"
#include "tests/htmlview/image_answers.h"
#include "tests/htmlview/test_events.h"

#include <QTemporaryDir>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace morvel::htmlview::testing {

class TViewerFixture {
public:
    TViewerFixture(int width = 400, int height = 300);
    ~TViewerFixture();

    // Writes a file of the scratch folder; returns its full name.
    std::string Write(const std::string& name, const std::string& content);
    std::string Path(const std::string& name) const;
    // Records image requests (answered from Images), link clicks and the
    // processing notices.
    void RecordHost();

    QTemporaryDir Folder;
    // Outlives the viewer, which reports to it.
    TTestEvents Events;
    std::unique_ptr<TPageViewer> Viewer;
    std::map<std::string, TMemoryStream*> Images;
    std::vector<std::string> ImageRequests;
    std::vector<std::string> Clicks;
    std::vector<bool> ProcessingNotices;
    std::vector<std::string> Covered;
    int HistoryChanges = 0;
};

// A page of n paragraphs "Line i" (i from 0), each in its own paragraph.
std::string LongPage(int n);

} // namespace morvel::htmlview::testing
