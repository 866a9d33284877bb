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
    return QString::fromStdString(navigator_.Position(currentFile_).text);
}

void TForm1::showListPosition()
{
    const TListPosition position = navigator_.Position(currentFile_);
    SetStatus(std::nullopt, std::nullopt, std::nullopt, std::nullopt, QString::fromStdString(position.text));
    UpdateNameLabels(position.previous, currentFile_, position.next);
}

std::string TForm1::ShownFile() const
{
    const std::string& page = pageViewer1_->CurrentFile();
    if (pageViewer1_->isHidden() || page.empty())
        return currentFile_;
    const std::string source = viewing_.EncryptedSource(page);
    return source.empty() ? page : source;
}

void TForm1::describeShownPage()
{
    const std::string& page = pageViewer1_->CurrentFile();
    if (pageViewer1_->isHidden() || page.empty())
        return;
    const std::string shown = ShownFile();
    const bool encrypted = shown != page;
    SetStatus(ToQtFileName(shown), QString(), encrypted ? QStringLiteral("crypted") : QStringLiteral("not crypted"),
              std::nullopt, QString::fromStdString(navigator_.Position(shown).text));
    setWindowTitle(QString::fromLatin1(kVersionCaption) + QStringLiteral(" - ") + ToQtFileName(ExtractFileName(shown)));
    info1_->setText(ToQtFileName(ExtractFileName(shown)));
}

} // namespace morvel
