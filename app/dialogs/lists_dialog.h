#pragma once
// The browse list and the nine file lists of this run: view an entry, clear
// a list, copy or move its files into a folder. Modeless: the main window
// goes on working while it is open.

#include <QDialog>

#include <functional>
#include <string>

class QComboBox;
class QListWidget;
class QPushButton;

namespace morvel {

class TCopyDlg;
class TFileNavigator;
class TViewingCore;

class TLists_Dlg : public QDialog {
    Q_OBJECT
public:
    // The lists of Navigator; the file Core shows is selected in them; Copy
    // asks for the target folder.
    TLists_Dlg(TFileNavigator& navigator, const TViewingCore& core, TCopyDlg& copy, QWidget* parent);

    // Shows the entry the user chose.
    std::function<void(const std::string& name)> OnView;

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

    TFileNavigator& navigator_;
    const TViewingCore& core_;
    TCopyDlg& copy_;
};

} // namespace morvel
