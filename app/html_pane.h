#pragma once
// The place of the HTML pane in the main window: what the window asks of
// the HTML viewer control and what the control tells it. This placeholder
// shows nothing; it reports each page as processed at once, so that a plain
// page made for it is wiped at once, and it keeps no history.

#include <QWidget>

#include <string>
#include <vector>

namespace morvel {

class THtmlPane : public QWidget {
    Q_OBJECT
public:
    explicit THtmlPane(QWidget* parent = nullptr);

    void OpenHtmlFile(const std::string& fileName);
    std::string CurrentFile() const { return currentFile_; }

    // Relative names of a page resolve under this folder.
    std::string ServerRoot;
    // The local file a link of the current page names.
    std::string ExpandLinkFileName(const std::string& link) const;

    // Newest entry first.
    const std::vector<std::string>& History() const { return history_; }
    int HistoryItemIndex() const { return historyIndex_; }
    // An index outside the history is ignored.
    void SetHistoryItemIndex(int index);
    void SetHistoryMaxCount(int count) { historyMaxCount_ = count; }

signals:
    void Processing(bool processingOn);
    void HotSpotCovered(const QString& src);
    void HistoryChange();

private:
    std::string currentFile_;
    std::vector<std::string> history_;
    int historyIndex_ = 0;
    int historyMaxCount_ = 0;
};

} // namespace morvel
