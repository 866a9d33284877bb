#pragma once
// Choosing a folder: the folder browser of the copy and encrypt dialogs.

#include <QObject>
#include <QString>

#include <functional>

class QFileDialog;
class QLabel;
class QWidget;

namespace morvel {

enum class TMvFolderPos { fpDefault, fpScreenCenter, fpFormCenter, fpTopLeft, fpTopRight, fpBottomLeft, fpBottomRight };

// Where browsing starts; fdRootFolder is the whole file system.
enum class TFromDirectory { fdRootFolder, fdHome, fdDesktop, fdDocuments, fdPictures, fdDownloads };

// The browse flags, in the order of their bits: the default 1088 is
// boNewDialogStyle and boNoTranslateTargets.
enum TBrowseOption : unsigned {
    boReturnOnlyFSDirs = 1u << 0,
    boDontGoBelowDomain = 1u << 1,
    boStatusText = 1u << 2, // a status line under the folders
    boReturnFSAncestors = 1u << 3,
    boEditBox = 1u << 4, // the folder's name may be typed
    boValidate = 1u << 5,
    boNewDialogStyle = 1u << 6, // resizable, with a button for a new folder
    boBrowseIncludeUrls = 1u << 7,
    boUAHint = 1u << 8,
    boNoNewFolderButton = 1u << 9,
    boNoTranslateTargets = 1u << 10,
    boBrowseForComputer = 1u << 11,
    boBrowseForPrinter = 1u << 12,
    boBrowseIncludeFiles = 1u << 13, // files are listed too
    boShareable = 1u << 14,
};

class TMvBrowseFolder : public QObject {
    Q_OBJECT
public:
    explicit TMvBrowseFolder(QObject* owner = nullptr);

    QString Directory;   // the folder chosen; also where browsing starts
    QString DisplayName; // its name as shown
    QString Title;
    TMvFolderPos Position = TMvFolderPos::fpDefault;
    TFromDirectory RootDirectory = TFromDirectory::fdRootFolder;
    unsigned Options = boNewDialogStyle | boNoTranslateTargets;

    // The dialog is placed and shows its first folder.
    std::function<void(TMvBrowseFolder* sender, QFileDialog& dialog)> OnInitialized;
    // A folder was selected; enableOK starts true for a folder of the file
    // system and decides whether OK can be pressed.
    std::function<void(TMvBrowseFolder* sender, const QString& folder, bool& enableOK)> OnSelChanged;
    // The status line is about to show text (the folder, shortened to the
    // line's width); the handler may change it.
    std::function<void(TMvBrowseFolder* sender, const QString& folder, QString& text)> OnStatusText;

    // Runs the dialog over Owner (else the active window). True when a
    // folder of the file system was chosen; Cancel keeps Directory.
    bool Execute(QWidget* owner = nullptr);

    // Runs the dialog modally; tests answer it without a user.
    std::function<int(QFileDialog&)> Runner;

signals:
    void OnSelectionChanged(const QString& folder);

private:
    void placeDialog(QFileDialog& dialog, QWidget* owner) const;
    void applyOptions(QFileDialog& dialog);
    void selectionChanged(QFileDialog& dialog, const QString& folder);

    QLabel* status_ = nullptr; // while the dialog runs with a status line
};

} // namespace morvel
