/*
 * Gathers an Encrypt or Decrypt job: the files chosen in a multi-select explorer, an output
 * folder, the password and the cipher and hash. Execute resets the explorer's folder, the output
 * folder and the algorithm boxes, then hands over to Resume. Resume runs the dialog modally and
 * builds a TEncryptRequest only on OK, while Button1Click decides whether OK may close the dialog.
 * Execute sets the Decrypting flag, which Resume, Button1Click and AlgorithmChange all read, so it
 * must be set before they run. Both password boxes are cleared after every run, accepted or not.
 */
#include "app/dialogs/encrypt_dialog.h"
#include "app/dialogs/key_entry.h"
#include "app/jobs/output_overlap.h"

#include "components/widgets/encoding/qt_file_names.h"
#include "app/dialogs/ui_hooks.h"
#include "components/widgets/controls/edit_browse.h"
#include "components/widgets/file_explorer/file_explorer.h"
#include "components/base/file_utils.h"
#include "components/widgets/controls/speed_button.h"

#include <QActionGroup>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace morvel {

namespace {

// clang-format off
const char* const kViewItems[] = {"Large Icons", "Small Icons", "List", "Detail"};
// clang-format on

} // namespace

TEncryptDialog::TEncryptDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("EncryptDialog"));
    setWindowTitle(QStringLiteral("Encrypt Files"));
    setModal(true);

    // The drives of the machine: on Linux the one root.
    DriveComboBox1 = new QComboBox(this);
    DriveComboBox1->addItem(QStringLiteral("/"));
    sbUp = new TMvxSpeedButton(this);
    sbUp->setText(QStringLiteral("\u2191"));
    sbUp->setToolTip(QStringLiteral("Up one level"));
    sbUp->SetFlat(true);
    sbUp->setFixedSize(25, 25);
    ViewMenu = new QMenu(this);
    ViewItems = new QActionGroup(this);
    ViewItems->setExclusive(true);
    // Each action's tag is also its position in ViewItems, and both the vsList check below and
    // pmDetailClick use it as an index.
    for (int tag = 0; tag < 4; ++tag) {
        QAction* item = ViewMenu->addAction(QString::fromLatin1(kViewItems[tag]));
        item->setCheckable(true);
        item->setData(tag);
        ViewItems->addAction(item);
        connect(item, &QAction::triggered, this, [this, tag] { pmDetailClick(tag); });
    }
    sbView = new TMvxSpeedButton(this);
    sbView->setText(QStringLiteral("View"));
    sbView->SetFlat(true);
    sbView->SetDropDownMenu(ViewMenu);
    sbView->setFixedSize(48, 25);
    Edt_ExplorerDir = new QLineEdit(this);
    Edt_ExplorerDir->setReadOnly(true);

    MFileExplorer1 = new TMFileExplorer(this);
    MFileExplorer1->SetMultiSelect(true);
    MFileExplorer1->ContextMenu = true;
    MFileExplorer1->SetViewStyle(vsList);
    ViewItems->actions().at(vsList)->setChecked(true);

    CB_CipherAlgo = new QComboBox(this);
    CB_HashAlgo = new QComboBox(this);
    Lbl_KeyBits = new QLabel(this);
    Lbl_KeyBits->setObjectName(QStringLiteral("Lbl_KeyBits"));
    Lbl_KeyBits->setWordWrap(true);
    Lbl_KeyBits->hide();
    Edt_Dir = new TMvDirectoryEdit(this);
    Edt_Dir->DialogKind = TDirDialogKind::dkWin32;
    Edt_Dir->DialogText = QStringLiteral("Select directory");
    Edt_Dir->DialogOptions = sdAllowCreate | sdPerformCreate | sdPrompt;
    Edt_Dir->SetButtonHint(QStringLiteral("Click to select directory"));
    Edt_Dir->SetButtonFlat(false);
    Edt_Dir->SetNumGlyphs(1);
    Edt_Pwd = new QLineEdit(this);
    Edt_Pwd->setEchoMode(QLineEdit::Password);
    Edt_Pwd1 = new QLineEdit(this);
    Edt_Pwd1->setEchoMode(QLineEdit::Password);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setAutoDefault(false);

    auto* toolBar = new QHBoxLayout;
    toolBar->addWidget(DriveComboBox1);
    toolBar->addWidget(sbUp);
    toolBar->addWidget(sbView);
    toolBar->addWidget(Edt_ExplorerDir, 1);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Encryption Algorithm:"), CB_CipherAlgo);
    form->addRow(QStringLiteral("Hash Algorithm"), CB_HashAlgo);
    form->addRow(QString(), Lbl_KeyBits);
    form->addRow(QStringLiteral("&Output Directory"), Edt_Dir);
    form->addRow(QStringLiteral("&Password"), Edt_Pwd);
    form->addRow(QStringLiteral("&Retype Password"), Edt_Pwd1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(CancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolBar);
    layout->addWidget(MFileExplorer1, 1);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(480, 520);

    connect(sbUp, &QAbstractButton::clicked, this, &TEncryptDialog::sbUpClick);
    // activated fires only on a user's choice, so setting the index in Execute does not move the
    // explorer.
    connect(DriveComboBox1, &QComboBox::activated, this, &TEncryptDialog::DriveComboBox1Change);
    connect(MFileExplorer1, &TMFileExplorer::Change, this, &TEncryptDialog::MFileExplorer1Change);
    // currentTextChanged fires only when the text really changes, which is why Execute also calls
    // AlgorithmChange directly after filling the boxes.
    connect(CB_HashAlgo, &QComboBox::currentTextChanged, this, &TEncryptDialog::AlgorithmChange);
    connect(CB_CipherAlgo, &QComboBox::currentTextChanged, this, &TEncryptDialog::AlgorithmChange);
    connect(Button1, &QPushButton::clicked, this, &TEncryptDialog::Button1Click);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

std::optional<TEncryptRequest> TEncryptDialog::Execute(bool encrypt, const std::string& cipherName,
                                                       const std::string& hashName)
{
    Decrypting = !encrypt;

    // The explorer leaves the process's current directory alone; the folder
    // it showed last stands in for it.
    const std::string shown = MFileExplorer1->Directory();
    // A folder shown earlier that no longer exists falls back to the process's current path; an
    // empty result is replaced by the root on the next lines.
    const std::string current = IsDirectory(shown) ? RemovePathSeparator(shown) : FromQtFileName(QDir::currentPath());
    MFileExplorer1->SetDirectory(current.empty() ? "/" : current);
    DriveComboBox1->setCurrentIndex(0);
    Edt_Dir->setText(ToQtFileName(current.empty() ? "/" : current));
    OfferAlgorithms(*CB_CipherAlgo, *CB_HashAlgo, cipherName, hashName);
    AlgorithmChange();
    return Resume();
}

std::optional<TEncryptRequest> TEncryptDialog::Resume()
{
    const bool encrypt = !Decrypting;
    // The title changes only for a Decrypt run, and it is set to "Encryption" at the end however
    // the dialog closed.
    if (!encrypt)
        setWindowTitle(QStringLiteral("Decryption"));
    std::optional<TEncryptRequest> request;
    // The request is read before the boxes are cleared below. The retyped password is not part of
    // it: Button1Click only compared it with the first.
    if (RunModal(*this) == QDialog::Accepted)
        request = TEncryptRequest{MFileExplorer1->SelectedFilenames(),
                                  FromQtFileName(Edt_Dir->text()),
                                  {CB_HashAlgo->currentText().toStdString(), CB_CipherAlgo->currentText().toStdString(),
                                   TypedPassword(*Edt_Pwd), encrypt}}; // typed twice alike to encrypt
    // The password does not stay in the dialog for the next job to find
    // (and to lengthen when typed again).
    Edt_Pwd->clear();
    Edt_Pwd1->clear();
    if (!encrypt)
        setWindowTitle(QStringLiteral("Encryption"));
    return request;
}

void TEncryptDialog::Button1Click()
{
    // Return in the path box comes here too: a job over nothing would look
    // done.
    const std::vector<std::string> selection = MFileExplorer1->SelectedFilenames();
    if (selection.empty()) {
        ShowMessage(this, Decrypting ? QStringLiteral("Select the files or folders to decrypt.")
                                     : QStringLiteral("Select the files or folders to encrypt."));
        return;
    }
    // An empty box would code into the root; a name that is not a folder
    // would fail at the first file.
    const std::string folder = FromQtFileName(Edt_Dir->text());
    if (folder.empty() || !IsDirectory(folder)) {
        ShowMessage(this, QStringLiteral("Please select a directory!"));
        return;
    }
    // Adding the slash to the box means the OutDir that Resume reads ends with '/', as
    // TEncryptRequest promises.
    if (!Edt_Dir->text().endsWith(QLatin1Char('/')))
        Edt_Dir->setText(Edt_Dir->text() + QLatin1Char('/'));
    // An empty password is let through for decryption, and only encryption requires the retyped
    // box to agree.
    if (!Decrypting && Edt_Pwd->text().isEmpty()) {
        ShowMessage(this, QString::fromLatin1(kEmptyPasswordRefused));
        Edt_Pwd->setFocus();
        return;
    }
    if (!Decrypting && Edt_Pwd->text() != Edt_Pwd1->text()) {
        ShowMessage(this, QStringLiteral("Retype Password!"));
        return;
    }
    // A non-empty result is shown to the user as the message itself, and the dialog stays open.
    if (const std::string overlap = OutputOverlap(selection, folder); !overlap.empty()) {
        ShowMessage(this, ToQtFileName(overlap));
        return;
    }
    accept();
}

void TEncryptDialog::sbUpClick()
{
    MFileExplorer1->UpOneLevel();
}

void TEncryptDialog::pmDetailClick(int tag)
{
    MFileExplorer1->SetViewStyle(tag);
    // The range check stops a tag outside the four items from indexing past the group, but the
    // explorer still receives that tag.
    if (tag >= 0 && tag < ViewItems->actions().size())
        ViewItems->actions().at(tag)->setChecked(true);
}

void TEncryptDialog::DriveComboBox1Change()
{
    // On Linux the box holds only "/", so choosing it takes the explorer back to the root.
    MFileExplorer1->SetDirectory(FromQtFileName(DriveComboBox1->currentText()));
}

void TEncryptDialog::MFileExplorer1Change()
{
    // Keeps the read-only path box in step with each folder the explorer enters.
    Edt_ExplorerDir->setText(ToQtFileName(MFileExplorer1->Directory()));
}

void TEncryptDialog::AlgorithmChange()
{
    // Decrypting files made with a checksum is what the choice is kept for.
    const QString note = Decrypting ? QString()
                                    : ChecksumKeyNote(CB_HashAlgo->currentText().toStdString(),
                                                      CB_CipherAlgo->currentText().toStdString());
    Lbl_KeyBits->setText(note);
    Lbl_KeyBits->setVisible(!note.isEmpty());
}

} // namespace morvel
