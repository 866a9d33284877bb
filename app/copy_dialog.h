#pragma once
// The target folder of a copy or a move.

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace morvel {

class TCopyDlg : public QDialog {
    Q_OBJECT
public:
    explicit TCopyDlg(QWidget* parent = nullptr);

    QLabel* Lbl_Message;
    QComboBox* CB_Directory;
    QPushButton* Btn_SelDir;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;
};

} // namespace morvel
