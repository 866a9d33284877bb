#pragma once
// The browse list and the nine file lists of this run.

#include <QDialog>

class QComboBox;
class QListWidget;
class QPushButton;

namespace morvel {

class TLists_Dlg : public QDialog {
    Q_OBJECT
public:
    explicit TLists_Dlg(QWidget* parent = nullptr);

    QComboBox* CB_Lists;
    QListWidget* LB_Lists;
    QPushButton* Btn_View;
    QPushButton* Btn_EmptyList;
    QPushButton* Btn_CopyList;
    QPushButton* Btn_MoveList;
};

} // namespace morvel
