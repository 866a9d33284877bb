#pragma once
// Choosing a folder: the folder browser of the copy and encrypt dialogs.

#include <QObject>
#include <QString>

#include <functional>

class QFileDialog;
class QWidget;

namespace morvel {

enum class TMvFolderPos { fpDefault, fpScreenCenter, fpFormCenter, fpTopLeft, fpTopRight, fpBottomLeft, fpBottomRight };

// Where browsing starts; fdRootFolder is the whole file system.
enum class TFromDirectory { fdRootFolder, fdHome, fdDesktop, fdDocuments, fdPictures, fdDownloads };

class TMvBrowseFolder : public QObject {
    Q_OBJECT
public:
    explicit TMvBrowseFolder(QObject* owner = nullptr);

    QString Directory;   // the folder chosen; also where browsing starts
    QString DisplayName; // its name as shown
    QString Title;
    TMvFolderPos Position = TMvFolderPos::fpDefault;
    TFromDirectory RootDirectory = TFromDirectory::fdRootFolder;

    // Runs the dialog over Owner (else the active window). True when a
    // folder of the file system was chosen; Cancel keeps Directory.
    bool Execute(QWidget* owner = nullptr);

    // Runs the dialog modally; tests answer it without a user.
    std::function<int(QFileDialog&)> Runner;

signals:
    void OnSelectionChanged(const QString& folder);

private:
    void placeDialog(QFileDialog& dialog, QWidget* owner) const;
};

} // namespace morvel
