#pragma once
// The target folder of a copy or a move.

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace morvel {

class TMvBrowseFolder;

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

    // The folder browser puts its choice into CB_Directory.
    void Btn_SelDirClick();
    // Keeps the typed target in the history and closes with OK.
    void Btn_OKClick();
};

} // namespace morvel
