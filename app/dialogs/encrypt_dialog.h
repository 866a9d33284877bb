#pragma once
// The dialog of the Encrypt and Decrypt commands: the files or folders to
// code, the output folder, the password (twice when encrypting) and the
// algorithms.

#include "app/core/session_keys.h"

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace morvel {

class TMFileExplorer;
class TMvDirectoryEdit;
class TMvxSpeedButton;

// What the dialog hands back on OK.
struct TEncryptRequest {
    std::vector<std::string> Selection; // files and folders to code
    std::string OutDir;                 // an existing folder, ending with '/'
    TSessionKeys Keys;
};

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
    // Under the hash box while encrypting: how few bits of key a checksum
    // chosen as the hash gives.
    QLabel* Lbl_KeyBits;
    TMvDirectoryEdit* Edt_Dir;
    QLineEdit* Edt_Pwd;
    QLineEdit* Edt_Pwd1;
    QPushButton* Button1;
    QPushButton* CancelButton;

    // Set for the Decrypt command: one password is enough.
    bool Decrypting = false;

    // Shows the dialog for Encrypt (else Decrypt), opening on the folder it
    // showed last (else the current one) and on the algorithms named;
    // nothing on Cancel. The typed passwords do not stay in the boxes.
    std::optional<TEncryptRequest> Execute(bool encrypt, const std::string& cipherName, const std::string& hashName);
    // Shows the dialog again as the user left it at its last OK (the
    // selection, the output folder and the algorithms; the password boxes
    // empty).
    std::optional<TEncryptRequest> Resume();

    // OK: something must be selected, the output folder must be an existing
    // folder ("Please select a directory!") and gets its trailing '/'; when
    // encrypting both passwords must agree ("Retype Password!") and not be
    // empty; no output may land in a selected folder. Otherwise the dialog
    // stays open with a message saying what is missing.
    void Button1Click();
    void sbUpClick();
    // The explorer's view style := Tag (0 large icons ... 3 details).
    void pmDetailClick(int tag);
    void DriveComboBox1Change();
    void MFileExplorer1Change();
    // Lbl_KeyBits for the algorithms in the boxes.
    void AlgorithmChange();
};

} // namespace morvel
