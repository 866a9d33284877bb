/*
 * Runs a Qt directory-only dialog set up from the public fields. The start folder comes from
 * Directory or else RootDirectory, and placement follows Position. Runner can stand in for exec.
 * Folder changes are forwarded as OnSelectionChanged. Only an accepted, existing directory updates
 * Directory and DisplayName.
 */
#include "components/browse_folder.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QScreen>
#include <QStandardPaths>

namespace morvel {

namespace {

// fdRootFolder, or a location Qt cannot give, yields an empty string, and Execute then sets no
// start folder.
QString rootPath(TFromDirectory root)
{
    switch (root) {
    case TFromDirectory::fdRootFolder:
        return {};
    case TFromDirectory::fdHome:
        return QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    case TFromDirectory::fdDesktop:
        return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    case TFromDirectory::fdDocuments:
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    case TFromDirectory::fdPictures:
        return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    case TFromDirectory::fdDownloads:
        return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    }
    return {};
}

} // namespace

TMvBrowseFolder::TMvBrowseFolder(QObject* owner) : QObject(owner) {}

void TMvBrowseFolder::placeDialog(QFileDialog& dialog, QWidget* owner) const
{
    // The dialog uses the owner's screen, else the primary one. With no screen, or with fpDefault,
    // Qt's own placement is left alone.
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen || Position == TMvFolderPos::fpDefault)
        return;
    const QRect area = screen->availableGeometry();
    // Each dimension takes the larger of the size hint and the current size.
    const QSize size = dialog.sizeHint().expandedTo(dialog.size());
    QPoint place;
    switch (Position) {
    case TMvFolderPos::fpDefault:
        return;
    case TMvFolderPos::fpScreenCenter:
        place = area.center() - QPoint(size.width() / 2, size.height() / 2);
        break;
    case TMvFolderPos::fpFormCenter: {
        // With no owner, fpFormCenter centres on the available screen area, just as fpScreenCenter
        // does.
        const QRect frame = owner ? owner->window()->frameGeometry() : area;
        place = frame.center() - QPoint(size.width() / 2, size.height() / 2);
        break;
    }
    case TMvFolderPos::fpTopLeft:
        place = area.topLeft();
        break;
    case TMvFolderPos::fpTopRight:
        // QRect::right() is left + width - 1, hence the + 1. Example: in an area 1920 wide a
        // 600-wide dialog starts at x = 1320 and ends flush at 1919.
        place = QPoint(area.right() - size.width() + 1, area.top());
        break;
    case TMvFolderPos::fpBottomLeft:
        place = QPoint(area.left(), area.bottom() - size.height() + 1);
        break;
    case TMvFolderPos::fpBottomRight:
        place = QPoint(area.right() - size.width() + 1, area.bottom() - size.height() + 1);
        break;
    }
    dialog.move(place);
}

bool TMvBrowseFolder::Execute(QWidget* owner)
{
    if (!owner)
        owner = QApplication::activeWindow();
    QFileDialog dialog(owner, Title);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    const QString root = rootPath(RootDirectory);
    // Directory takes precedence over RootDirectory.
    if (!Directory.isEmpty())
        dialog.setDirectory(Directory);
    else if (!root.isEmpty())
        dialog.setDirectory(root);
    // The dialog is a local object, so this connection ends when Execute returns.
    connect(&dialog, &QFileDialog::currentChanged, this, &TMvBrowseFolder::OnSelectionChanged);
    placeDialog(dialog, owner);

    const int result = Runner ? Runner(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    // A typed path that is not an existing directory is refused, and Directory stays as it was.
    if (chosen.isEmpty() || !QFileInfo(chosen.front()).isDir())
        return false;
    Directory = chosen.front();
    // The file name of "/" is empty, so a root folder is shown by its full path.
    DisplayName = QFileInfo(Directory).fileName();
    if (DisplayName.isEmpty())
        DisplayName = Directory;
    return true;
}

} // namespace morvel
