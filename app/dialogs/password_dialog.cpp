/*
 * Password prompt with a hidden panel of algorithm boxes, opened and closed by SpeedButton1.
 * Execute sets the caption and file label, empties and focuses the password box, and fills the
 * boxes through OfferAlgorithms. It then runs modally and, on OK, builds TSessionKeys from the two
 * box texts and TypedPassword. The password box is emptied on both OK and Cancel. The panel's open
 * or closed state is never reset, so it carries over between calls.
 */
#include "app/dialogs/password_dialog.h"

#include "app/dialogs/key_entry.h"
#include "app/dialogs/ui_hooks.h"
#include "components/base/file_utils.h"
#include "components/widgets/drawing/draw_routines.h"
#include "components/widgets/encoding/qt_file_names.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace morvel {

namespace {

// These glyphs are both the button's face and its state: SpeedButton1Click compares the button
// text against kExtend.
const QString kExtend = QStringLiteral("\u00BB");
const QString kReduce = QStringLiteral("\u00AB");

} // namespace

TPasswordDlg::TPasswordDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PasswordDlg"));
    setWindowTitle(QStringLiteral("Enter Password"));
    setModal(true);

    auto* label = new QLabel(QStringLiteral("Enter password:"), this);
    FileLabel = new QLabel(this);
    FileLabel->setObjectName(QStringLiteral("FileLabel"));
    // Plain text, so a file name that looks like markup shows literally.
    FileLabel->setTextFormat(Qt::PlainText);
    FileLabel->hide();
    Password = new QLineEdit(this);
    Password->setObjectName(QStringLiteral("Password"));
    Password->setEchoMode(QLineEdit::Password);
    label->setBuddy(Password);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setText(kExtend);
    SpeedButton1->setToolTip(QStringLiteral("extend dialog"));

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    CB_CipherAlgo = new QComboBox(Panel1);
    CB_CipherAlgo->setObjectName(QStringLiteral("CB_CipherAlgo"));
    CB_HashAlgo = new QComboBox(Panel1);
    CB_HashAlgo->setObjectName(QStringLiteral("CB_HashAlgo"));
    auto* panelLayout = new QFormLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addRow(QStringLiteral("&Encryption Algorithm:"), CB_CipherAlgo);
    panelLayout->addRow(QStringLiteral("Hash Algorithm"), CB_HashAlgo);
    Panel1->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(SpeedButton1);
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FileLabel);
    layout->addWidget(label);
    layout->addWidget(Password);
    layout->addLayout(buttons);
    layout->addWidget(Panel1);
    // A fixed size constraint lets the dialog grow and shrink as Panel1 is shown or hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(350);

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(SpeedButton1, &QToolButton::clicked, this, &TPasswordDlg::SpeedButton1Click);
}

void TPasswordDlg::SpeedButton1Click()
{
    // The toggle reads its state from the button text, so changing either glyph constant changes
    // what counts as closed.
    if (SpeedButton1->text() == kExtend) {
        Panel1->show();
        SpeedButton1->setText(kReduce);
        SpeedButton1->setToolTip(QStringLiteral("reduce dialog"));
    } else {
        Panel1->hide();
        SpeedButton1->setText(kExtend);
        SpeedButton1->setToolTip(QStringLiteral("extend dialog"));
    }
}

void TPasswordDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CenterOnScreen(this);
    Password->setFocus(Qt::OtherFocusReason);
}

std::optional<TSessionKeys> TPasswordDlg::Execute(const QString& caption, const std::string& cipherName,
                                                  const std::string& hashName, const std::string& file)
{
    setWindowTitle(caption.isEmpty() ? QStringLiteral("Enter Password") : caption);
    // The label shows only the file name; the tooltip carries the full path.
    FileLabel->setText(file.empty() ? QString() : QStringLiteral("File: ") + ToQtFileName(ExtractFileName(file)));
    FileLabel->setToolTip(ToQtFileName(file));
    FileLabel->setVisible(!file.empty());
    Password->clear();
    // Cancel clicked last time keeps the focus in a reused dialog: Enter
    // would cancel and the typing go nowhere.
    Password->setFocus(Qt::OtherFocusReason);
    // The boxes are refilled on every call, so algorithms registered since the last prompt appear
    // and the rows open on the names passed in.
    OfferAlgorithms(*CB_CipherAlgo, *CB_HashAlgo, cipherName, hashName);
    const bool accepted = RunModal(*this) == QDialog::Accepted;
    std::optional<TSessionKeys> entry;
    // The registered names come from the box texts, and the password comes from TypedPassword.
    // Both are read before the box is cleared.
    if (accepted)
        entry = TSessionKeys{CB_HashAlgo->currentText().toStdString(), CB_CipherAlgo->currentText().toStdString(),
                             TypedPassword(*Password)};
    // Cleared on both outcomes, so the typed password does not stay in the reused dialog.
    Password->clear();
    return entry;
}

} // namespace morvel
