#pragma once
// The dialog of the Encrypt and Decrypt commands: the files or folders to
// code, the output folder, the password (twice when encrypting) and the
// algorithms.

#include <QDialog>

class QAction;
class QActionGroup;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;

namespace morvel {

class TMFileExplorer;
class TMvDirectoryEdit;
class TMvxSpeedButton;

class TEncryptDialog : public QDialog {
    Q_OBJECT
public:
    explicit TEncryptDialog(QWidget* parent = nullptr);

    QComboBox* DriveComboBox1;
    TMvxSpeedButton* sbUp;
    TMvxSpeedButton* sbView; // drops down ViewMenu
    QMenu* ViewMenu;
    QActionGroup* ViewItems; // "Large Icons", "Small Icons", "List", "Detail" (Tags 0 to 3)
    QLineEdit* Edt_ExplorerDir;
    TMFileExplorer* MFileExplorer1;
    QComboBox* CB_CipherAlgo;
    QComboBox* CB_HashAlgo;
    TMvDirectoryEdit* Edt_Dir;
    QLineEdit* Edt_Pwd;
    QLineEdit* Edt_Pwd1;
    QPushButton* Button1;
    QPushButton* CancelButton;

    // Set for the Decrypt command: one password is enough.
    bool Decrypting = false;

    // OK: the output folder must be an existing folder ("Please select a
    // directory!") and gets its trailing '/'; when encrypting both passwords
    // must agree ("Retype Password!"). Otherwise the dialog stays open.
    void Button1Click();
    void sbUpClick();
    // The explorer's view style := Tag (0 large icons ... 3 details).
    void pmDetailClick(int tag);
    void DriveComboBox1Change();
    void MFileExplorer1Change();
};

} // namespace morvel
