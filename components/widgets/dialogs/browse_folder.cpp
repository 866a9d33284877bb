/*
 * Shows Qt's own folder-picking dialog, set up from the object's fields, and reports the folder
 * the user chose. Execute starts the dialog at Directory or at the RootDirectory location, applies
 * Options by showing or hiding the dialog's inner widgets, and places it according to Position. It
 * routes current-item and root-path changes to selectionChanged, which lets OnSelChanged have its
 * say on the OK button and fills an optional status label with a shortened path. Only an accepted,
 * existing folder is stored in Directory and DisplayName, and only then does Execute return true.
 */
#include "components/widgets/dialogs/browse_folder.h"

#include "components/base/path_shorten.h"
#include "components/widgets/encoding/qt_file_names.h"
#include "crypto/scope_exit.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>

namespace morvel {

namespace {

// fdRootFolder, and any unlisted value, give an empty path, which leaves the dialog's default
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

TMvBrowseFolder::TMvBrowseFolder(QObject* owner) : QObject(owner)
{}

void TMvBrowseFolder::placeDialog(QFileDialog& dialog, QWidget* owner) const
{
    // Uses the owner's screen, or the primary one without an owner. Example for fpTopRight: an
    // area of 0,0 1920x1040 and a dialog 600 wide give x = 1919-600+1 = 1320.
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen || Position == TMvFolderPos::fpDefault)
        return;
    const QRect area = screen->availableGeometry();
    const QSize size = dialog.size(); // adjusted before placing
    QPoint place;
    switch (Position) {
    case TMvFolderPos::fpDefault:
        return;
    case TMvFolderPos::fpScreenCenter:
        place = area.center() - QPoint(size.width() / 2, size.height() / 2);
        break;
    case TMvFolderPos::fpFormCenter: {
        // Without an owner, fpFormCenter centres the dialog on the available area, as
        // fpScreenCenter does.
        const QRect frame = owner ? owner->window()->frameGeometry() : area;
        place = frame.center() - QPoint(size.width() / 2, size.height() / 2);
        break;
    }
    case TMvFolderPos::fpTopLeft:
        place = area.topLeft();
        break;
    case TMvFolderPos::fpTopRight:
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
    // Without an owner, the active window becomes the parent and supplies the screen used for
    // placing.
    if (!owner)
        owner = QApplication::activeWindow();
    QFileDialog dialog(owner, Title);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    const QString root = rootPath(RootDirectory);
    if (!Directory.isEmpty())
        dialog.setDirectory(Directory);
    else if (!root.isEmpty())
        dialog.setDirectory(root);
    connect(&dialog, &QFileDialog::currentChanged, this, &TMvBrowseFolder::OnSelectionChanged);
    applyOptions(dialog);
    // Nothing highlighted: the folder shown is the selection.
    const auto changed = [this, &dialog](const QString& path) {
        selectionChanged(dialog, path.isEmpty() ? dialog.directory().absolutePath() : path);
    };
    connect(&dialog, &QFileDialog::currentChanged, this, changed);
    // The folder shown changes through the dialog's file-system model.
    if (auto* model = dialog.findChild<QFileSystemModel*>())
        connect(model, &QFileSystemModel::rootPathChanged, this, changed);
    // The size must be final before placeDialog reads it.
    dialog.adjustSize();
    placeDialog(dialog, owner);
    // The first call makes the OK state and the status text match the starting folder before any
    // change signal arrives.
    selectionChanged(dialog, dialog.directory().absolutePath());
    if (OnInitialized)
        OnInitialized(this, dialog);

    // status_ is owned by the local dialog, so the pointer is cleared on every exit path and never
    // outlives it.
    const TScopeExit forget([this] { status_ = nullptr; });
    // When Runner is set, it runs the dialog and its return value is used in place of exec's.
    const int result = Runner ? Runner(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    // A selection that is not an existing folder returns false and leaves Directory unchanged.
    if (chosen.isEmpty() || !QFileInfo(chosen.front()).isDir())
        return false;
    Directory = chosen.front();
    // A root path such as "/" has an empty file name, so DisplayName then falls back to the full
    // path.
    DisplayName = QFileInfo(Directory).fileName();
    if (DisplayName.isEmpty())
        DisplayName = Directory;
    return true;
}

void TMvBrowseFolder::applyOptions(QFileDialog& dialog)
{
    // The options change the dialog's own widgets, which only Qt's dialog has.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::ShowDirsOnly, !(Options & boBrowseIncludeFiles));
    dialog.setSizeGripEnabled(Options & boNewDialogStyle);
    if (auto* newFolder = dialog.findChild<QWidget*>(QStringLiteral("newFolderButton")))
        newFolder->setVisible((Options & boNewDialogStyle) && !(Options & boNoNewFolderButton));
    for (const char* name : {"fileNameEdit", "fileNameLabel"})
        if (auto* widget = dialog.findChild<QWidget*>(QLatin1String(name)))
            widget->setVisible(Options & boEditBox);
    // The label is added as a new bottom row spanning every column, but only when the dialog's
    // layout is a grid.
    if (Options & boStatusText) {
        status_ = new QLabel(&dialog);
        status_->setObjectName(QStringLiteral("statusText"));
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
            grid->addWidget(status_, grid->rowCount(), 0, 1, grid->columnCount());
    }
}

void TMvBrowseFolder::selectionChanged(QFileDialog& dialog, const QString& folder)
{
    // Starts as whether the folder exists. Each accept-role button is then enabled from enableOK
    // as it stands after OnSelChanged.
    bool enableOK = QFileInfo(folder).isDir();
    if (OnSelChanged)
        OnSelChanged(this, folder, enableOK);
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
        for (QAbstractButton* button : buttons->buttons())
            if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
                button->setEnabled(enableOK);
    if (!status_)
        return;
    const QFontMetrics metrics(status_->font());
    // The path is shortened to at least the dialog width minus 24, measuring each candidate string
    // in the label's font. OnStatusText receives the shortened text before it is shown.
    const int width = std::max(status_->width(), dialog.width() - 24);
    QString text = ToQtFileName(ShortenPathToWidth(
        FromQtFileName(folder), [&](const std::string& s) { return metrics.horizontalAdvance(ToQtFileName(s)); },
        width));
    if (OnStatusText)
        OnStatusText(this, folder, text);
    status_->setText(text);
}

} // namespace morvel
