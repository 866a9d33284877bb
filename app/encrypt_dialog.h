#pragma once
// The dialog of the Encrypt and Decrypt commands: the files or folders to
// code, the output folder, the password (twice when encrypting) and the
// algorithms.

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolButton;

namespace morvel {

class TMvBrowseFolder;

// A plain list of one folder's entries with multiple selection; folders
// open with a double click.
class TFolderList : public QWidget {
    Q_OBJECT
public:
    explicit TFolderList(QWidget* parent = nullptr);

    QString Directory() const { return directory_; }
    // False (nothing changed) when Path is not a readable folder.
    bool SetDirectory(const QString& path);
    bool Up();
    // Full names of the selected entries, in list order.
    QStringList SelectedFilenames() const;
    QListWidget* List() const { return list_; }

signals:
    void DirectoryChanged(const QString& directory);

private:
    void itemActivated(QListWidgetItem* item);

    QListWidget* list_;
    QString directory_;
};

class TEncryptDialog : public QDialog {
    Q_OBJECT
public:
    explicit TEncryptDialog(QWidget* parent = nullptr);

    QToolButton* sbUp;
    QLineEdit* Edt_ExplorerDir;
    TFolderList* MFileExplorer1;
    QComboBox* CB_CipherAlgo;
    QComboBox* CB_HashAlgo;
    QLineEdit* Edt_Dir;
    QToolButton* Btn_Dir;
    QLineEdit* Edt_Pwd;
    QLineEdit* Edt_Pwd1;
    QPushButton* Button1;
    QPushButton* CancelButton;
    TMvBrowseFolder* BrowseFolder;

    // Set for the Decrypt command: one password is enough.
    bool Decrypting = false;

    // OK: the output folder gets its trailing '/'; when encrypting both
    // passwords must agree ("Retype Password!"), else the dialog stays.
    void Button1Click();
    void sbUpClick();
    void MFileExplorer1Change();
    void BrowseOutputFolder();
};

} // namespace morvel
