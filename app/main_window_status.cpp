// What the caption, the status panels and the name labels say about the
// file shown.

#include "app/encrypted_names.h"
#include "htmlview/widget/page_viewer.h"
#include "app/main_window.h"
#include "components/widgets/encoding/qt_file_names.h"
#include "app/version.h"

#include <QAction>

namespace morvel {

QString TForm1::listPositionText() const
{
    // This is the same position text that showListPosition writes into the fifth panel.
    return QString::fromStdString(navigator_.Position(core_.CurrentFile()).text);
}

void TForm1::showListPosition()
{
    const TListPosition position = navigator_.Position(core_.CurrentFile());
    SetStatus(std::nullopt, std::nullopt, std::nullopt, std::nullopt, QString::fromStdString(position.text));
    // The previous and next names of the list position go to the outer name labels.
    UpdateNameLabels(position.previous, core_.CurrentFile(), position.next);
}

std::string TForm1::ShownFile() const
{
    // The page viewer's file counts only while the viewer is shown. Otherwise an empty name is
    // passed to the core.
    return core_.ShownFile(pageViewer1_->isHidden() ? std::string() : pageViewer1_->CurrentFile());
}

void TForm1::describeShownPage()
{
    const std::string& page = pageViewer1_->CurrentFile();
    // Nothing is described while the viewer is hidden or has no page.
    if (pageViewer1_->isHidden() || page.empty())
        return;
    const std::string shown = ShownFile();
    // The second argument is true when the core's shown name differs from the viewer's page.
    // ViewFile passes the file's encrypted flag in this place.
    const TFileStatus status = TViewingCore::DescribeFile(shown, shown != page);
    SetStatus(status.path, QString(), status.crypted, std::nullopt,
              QString::fromStdString(navigator_.Position(shown).text));
    setWindowTitle(status.caption);
    menus_.info1->setText(status.name);
}

} // namespace morvel
