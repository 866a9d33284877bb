/*
 * Builds the Lists dialog's widgets and lays them out in a two-column grid. The constructor only
 * creates and places the widgets; no signals are connected here.
 */
#include "app/lists_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace morvel {

TLists_Dlg::TLists_Dlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Lists_Dlg"));
    setWindowTitle(QStringLiteral("Lists"));
    CB_Lists = new QComboBox(this);
    CB_Lists->addItem(QStringLiteral("current filelist"));
    // Row 0 is the current file list and rows 1 to 9 are List 1 to List 9, so each row's number
    // matches the digit key the hint names.
    for (int n = 1; n <= 9; ++n)
        CB_Lists->addItem(QStringLiteral("List %1").arg(n));
    CB_Lists->setCurrentIndex(0);
    LB_Lists = new QListWidget(this);
    Btn_View = new QPushButton(QStringLiteral("View selected file"), this);
    Btn_EmptyList = new QPushButton(QStringLiteral("Clear List"), this);
    Btn_CopyList = new QPushButton(QStringLiteral("Copy files"), this);
    Btn_MoveList = new QPushButton(QStringLiteral("Move files"), this);
    auto* hint = new QLabel(QStringLiteral("Press 1-9 while viewing a file to add it to the list 1-9."), this);
    hint->setWordWrap(true);

    // The combo box, the list and the hint each span both columns, and the four buttons sit in
    // pairs between them.
    auto* layout = new QGridLayout(this);
    layout->addWidget(CB_Lists, 0, 0, 1, 2);
    layout->addWidget(LB_Lists, 1, 0, 1, 2);
    layout->addWidget(Btn_View, 2, 0);
    layout->addWidget(Btn_EmptyList, 2, 1);
    layout->addWidget(Btn_CopyList, 3, 0);
    layout->addWidget(Btn_MoveList, 3, 1);
    layout->addWidget(hint, 4, 0, 1, 2);
}

} // namespace morvel
