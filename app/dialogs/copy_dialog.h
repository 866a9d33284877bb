#pragma once
// The target folder of a copy or a move.

#include "crypto/file_identity.h"

#include <QDialog>

#include <optional>
#include <string>

class QComboBox;
class QLabel;
class QPushButton;

namespace morvel {

class TMvBrowseFolder;

// What the dialog hands back on OK.
struct TCopyChoice {
    std::string Folder; // the target folder as typed or chosen
};

// Whether a file may go to a target that exists, and which file the user
// agreed to replace there.
struct TOverwriteAnswer {
    bool Go = true; // false: the user said No
    // The file asked about, as it was when asked: the only one that may be
    // replaced; none when Target was free.
    std::optional<TFileIdentity> Replaceable;
};

// Asks over Parent before Source's file replaces what Target holds; no
// question when Target is free or is Source's file itself.
TOverwriteAnswer AskToReplace(QWidget* parent, const std::string& source, const std::string& target);

class TCopyDlg : public QDialog {
    Q_OBJECT
public:
    explicit TCopyDlg(QWidget* parent = nullptr);

    QLabel* Lbl_Message;
    QComboBox* CB_Directory; // the targets typed in this run as history
    QPushButton* Btn_SelDir;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;
    TMvBrowseFolder* MvBrowseFolder1;

    // Asks where File goes (Move: a move, else a copy); nothing on Cancel.
    std::optional<TCopyChoice> Execute(const std::string& file, bool move);

    // The folder browser puts its choice into CB_Directory.
    void Btn_SelDirClick();
    // Keeps the typed target in the history and closes with OK.
    void Btn_OKClick();
};

} // namespace morvel
