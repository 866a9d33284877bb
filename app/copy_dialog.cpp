/*
 * Builds the copy-target dialog: a message label, then an editable folder combo box with a browse
 * button beside it, then OK and Cancel pushed to the right of the bottom row, which close the
 * dialog through accept and reject.
 */
#include "app/copy_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace morvel {

TCopyDlg::TCopyDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CopyDlg"));
    setWindowTitle(QStringLiteral("Copy"));
    Lbl_Message = new QLabel(this);
    CB_Directory = new QComboBox(this);
    // Editable, so a target can be typed as well as picked from the entries.
    CB_Directory->setEditable(true);
    Btn_SelDir = new QPushButton(QStringLiteral(".."), this);
    Btn_OK = new QPushButton(QStringLiteral("&OK"), this);
    Btn_OK->setDefault(true);
    Btn_Cancel = new QPushButton(QStringLiteral("&Cancel"), this);

    auto* target = new QHBoxLayout;
    // Stretch 1 lets the combo box take all spare width while the browse button keeps its own
    // size.
    target->addWidget(CB_Directory, 1);
    target->addWidget(Btn_SelDir);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Btn_OK);
    buttons->addWidget(Btn_Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Lbl_Message);
    layout->addLayout(target);
    layout->addLayout(buttons);
    connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

} // namespace morvel
