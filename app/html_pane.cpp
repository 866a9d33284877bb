#include "app/html_pane.h"


namespace morvel {

THtmlPane::THtmlPane(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PageViewer1"));
    setAutoFillBackground(true);
}

void THtmlPane::OpenHtmlFile(const std::string& fileName)
{
    emit Processing(true);
    currentFile_ = fileName;
    emit Processing(false);
}

std::string THtmlPane::ExpandLinkFileName(const std::string& link) const
{
    if (link.starts_with('/') || ServerRoot.empty())
        return link;
    return ServerRoot + (ServerRoot.ends_with('/') ? "" : "/") + link;
}

void THtmlPane::SetHistoryItemIndex(int index)
{
    if (index < 0 || index >= static_cast<int>(history_.size()) || index == historyIndex_)
        return;
    historyIndex_ = index;
    emit HistoryChange();
}

} // namespace morvel
