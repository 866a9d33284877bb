#pragma once
// The folder-browse dialog of the directory edit, and the routine the edit
// calls it through.

#include <QObject>
#include <QString>

#include <functional>

class QFileDialog;
class QWidget;

namespace morvel {

enum class TBrowseKind { bfFolders, bfComputers };
enum class TDialogPosition { dpDefault, dpScreenCenter };

// Runs a file dialog modally; tests answer it without a user.
using TFileDialogRunner = std::function<int(QFileDialog&)>;

class TMvBrowseFolderDlg : public QObject {
    Q_OBJECT
public:
    explicit TMvBrowseFolderDlg(QObject* owner = nullptr);

    // Linux has no network neighbourhood to browse: both kinds browse the
    // file system.
    TBrowseKind BrowseKind = TBrowseKind::bfFolders;
    bool DesktopRoot = true;
    QString DialogText;
    // The folder chosen; also where browsing starts when it exists.
    QString FolderName;
    int HelpContext = 0;
    TDialogPosition Position = TDialogPosition::dpScreenCenter;
    TFileDialogRunner Runner;

    // True when a folder was chosen: FolderName is its path without a
    // trailing '/' (except "/").
    bool Execute(QWidget* owner = nullptr);

signals:
    void Initialized();
    void SelChanged(const QString& folder);
};

// The dialog with Title over Folder; on success Folder is the choice.
bool BrowseForFolderName(QString& folder, const QString& title, int helpContext, const TFileDialogRunner& runner = {});

} // namespace morvel
