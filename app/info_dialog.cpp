/*
 * Builds the about box: the version caption in a centred label, above an OK button that accepts
 * the dialog.
 */
#include "app/info_dialog.h"

#include "app/version.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace morvel {

TInfoDlg::TInfoDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("InfoDlg"));
    setWindowTitle(QStringLiteral("Info"));
    // The caption bytes are decoded as Latin-1.
    Label1 = new QLabel(QString::fromLatin1(kVersionCaption), this);
    Label1->setAlignment(Qt::AlignCenter);
    auto* close = new QPushButton(QStringLiteral("OK"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1, 1);
    layout->addWidget(close, 0, Qt::AlignHCenter);
    resize(290, 425);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace morvel
