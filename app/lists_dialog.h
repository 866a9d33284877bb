#pragma once
// The browse list and the nine file lists of this run: view an entry, clear
// a list, copy or move its files into a folder. Modeless: the main window
// goes on working while it is open.

#include <QDialog>

#include <string>

class QComboBox;
class QListWidget;
class QPushButton;

namespace morvel {

class TForm1;

class TLists_Dlg : public QDialog {
    Q_OBJECT
public:
    // Form: the main window whose lists it shows (its parent).
    explicit TLists_Dlg(TForm1* form);

    QComboBox* CB_Lists;
    QListWidget* LB_Lists;
    QPushButton* Btn_View;
    QPushButton* Btn_EmptyList;
    QPushButton* Btn_CopyList;
    QPushButton* Btn_MoveList;

    // Shows the chosen list (row 0 the browse list) and selects the file
    // shown when it is in it.
    void Refresh();
    void Btn_ViewClick();
    void Btn_EmptyListClick();
    void Btn_CopyListClick();
    void Btn_MoveListClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void transferList(bool move);
    std::string entry(int row) const;

    TForm1* form_;
};

} // namespace morvel
