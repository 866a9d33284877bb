#include "app/window/page_pane.h"

#include "app/core/viewing_core.h"
#include "htmlview/images/image_cache.h"

#include <QAction>
#include <QToolTip>

namespace morvel {

TPagePane::TPagePane(TViewingCore& core, QWidget* parent) : htmlview::TPageViewer(parent), core_(core)
{
    SetEvents(&core);
    // A picture lives as long as a page shows it: the next page drops every
    // one it does not show itself.
    SetImageCacheCount(0);
    const auto direct = Qt::DirectConnection;
    connect(&core, &TViewingCore::ShowPage, this, &TPageViewer::OpenHtmlFile, direct);
    connect(&core, &TViewingCore::PageFolderChanged, this, &TPageViewer::SetServerRoot, direct);
    core.SetLinkExpander([this](const std::string& link) { return ExpandLinkFileName(link); });
}

void TPagePane::Drop()
{
    ClearDocument();
    htmlview::ImageCache().PurgeUnused();
}

void TPagePane::StepHistory(int step)
{
    const int index = HistoryItemIndex() + step;
    // An entry whose file is encrypted is read from memory through the core.
    core_.EnterHistory(HistoryFiles(), index);
    SetHistoryItemIndex(index);
}

void TPagePane::EnableHistorySteps(QAction& back, QAction& forward) const
{
    forward.setEnabled(HistoryItemIndex() > 0);
    back.setEnabled(HistoryItemIndex() < static_cast<int>(HistoryFiles().size()) - 1);
}

void TPagePane::ShowLinkHint(const std::string& src)
{
    // For showing only: a name that is no valid text cannot come back from it.
    setToolTip(QString::fromLocal8Bit(src.data(), static_cast<qsizetype>(src.size())));
    if (src.empty())
        QToolTip::hideText();
}

} // namespace morvel
