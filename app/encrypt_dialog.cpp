/*
 * TFolderList lists one directory: folders come first and carry a trailing '/', and each item
 * stores its absolute path and whether it is a followable folder. Activating a folder item
 * descends into it, Up() goes to the parent, and each successful change emits DirectoryChanged.
 * TEncryptDialog places that list under a read-only path field. The path field follows
 * DirectoryChanged. Below them are the algorithm, output-folder and password fields. OK normalises
 * the output folder and, unless Decrypting is set, requires both passwords to match before
 * accepting.
 */
#include "app/encrypt_dialog.h"

#include "app/ui_hooks.h"
#include "components/browse_folder.h"

#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace morvel {

namespace {

// Both roles sit at or above Qt::UserRole, so they never clash with the displayed text.
constexpr int kPathRole = Qt::UserRole;
constexpr int kIsFolderRole = Qt::UserRole + 1;

} // namespace

TFolderList::TFolderList(QWidget* parent) : QWidget(parent), list_(new QListWidget(this))
{
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_);
    connect(list_, &QListWidget::itemActivated, this, &TFolderList::itemActivated);
}

bool TFolderList::SetDirectory(const QString& path)
{
    QDir dir(path);
    // A missing or unreadable directory changes nothing: the list, directory_ and the signal are
    // all left alone.
    if (!dir.exists() || !dir.isReadable())
        return false;
    directory_ = dir.absolutePath();
    list_->clear();
    // Hidden and system entries are listed, but "." and ".." are not, so the only way up is Up().
    // Sorting is folders first, then names ignoring case.
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                    QDir::DirsFirst | QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries) {
        // A symlink to a folder gets no '/' and no folder flag, so activating it does nothing.
        const bool folder = entry.isDir() && !entry.isSymLink();
        auto* item = new QListWidgetItem(entry.fileName() + (folder ? QStringLiteral("/") : QString()), list_);
        item->setData(kPathRole, entry.absoluteFilePath());
        item->setData(kIsFolderRole, folder);
    }
    // Emitted only after the list has been rebuilt.
    emit DirectoryChanged(directory_);
    return true;
}

bool TFolderList::Up()
{
    QDir dir(directory_);
    // At the root cdUp fails, so the short-circuit returns false without reloading.
    return dir.cdUp() && SetDirectory(dir.absolutePath());
}

QStringList TFolderList::SelectedFilenames() const
{
    QStringList names;
    // Paths come back in list order, not in the order they were selected, and selected folders are
    // included.
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->isSelected())
            names << list_->item(i)->data(kPathRole).toString();
    return names;
}

void TFolderList::itemActivated(QListWidgetItem* item)
{
    // Activating a file item, or passing a null item, does nothing.
    if (item && item->data(kIsFolderRole).toBool())
        SetDirectory(item->data(kPathRole).toString());
}

TEncryptDialog::TEncryptDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("EncryptDialog"));
    setWindowTitle(QStringLiteral("Encrypt Files"));
    setModal(true);

    sbUp = new QToolButton(this);
    sbUp->setText(QStringLiteral(".."));
    sbUp->setToolTip(QStringLiteral("Up one level"));
    Edt_ExplorerDir = new QLineEdit(this);
    Edt_ExplorerDir->setReadOnly(true);
    MFileExplorer1 = new TFolderList(this);

    CB_CipherAlgo = new QComboBox(this);
    CB_HashAlgo = new QComboBox(this);
    Edt_Dir = new QLineEdit(this);
    Btn_Dir = new QToolButton(this);
    Btn_Dir->setText(QStringLiteral("..."));
    Btn_Dir->setToolTip(QStringLiteral("Click to select directory"));
    Edt_Pwd = new QLineEdit(this);
    Edt_Pwd->setEchoMode(QLineEdit::Password);
    Edt_Pwd1 = new QLineEdit(this);
    Edt_Pwd1->setEchoMode(QLineEdit::Password);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    BrowseFolder = new TMvBrowseFolder(this);
    BrowseFolder->Title = QStringLiteral("Select directory");
    BrowseFolder->Position = TMvFolderPos::fpScreenCenter;

    auto* toolBar = new QHBoxLayout;
    toolBar->addWidget(sbUp);
    toolBar->addWidget(Edt_ExplorerDir, 1);

    auto* outputRow = new QHBoxLayout;
    outputRow->addWidget(Edt_Dir, 1);
    outputRow->addWidget(Btn_Dir);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Encryption Algorithm:"), CB_CipherAlgo);
    form->addRow(QStringLiteral("Hash Algorithm"), CB_HashAlgo);
    form->addRow(QStringLiteral("&Output Directory"), outputRow);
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

    connect(sbUp, &QToolButton::clicked, this, &TEncryptDialog::sbUpClick);
    connect(MFileExplorer1, &TFolderList::DirectoryChanged, this, &TEncryptDialog::MFileExplorer1Change);
    connect(Btn_Dir, &QToolButton::clicked, this, &TEncryptDialog::BrowseOutputFolder);
    connect(Button1, &QPushButton::clicked, this, &TEncryptDialog::Button1Click);
    // Cancel rejects at once, without any of OK's checks.
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TEncryptDialog::Button1Click()
{
    // Appended before the password check, so the slash stays even when the dialog stays open. For
    // example "/home/u" becomes "/home/u/", and an empty field becomes "/".
    if (!Edt_Dir->text().endsWith(QLatin1Char('/')))
        Edt_Dir->setText(Edt_Dir->text() + QLatin1Char('/'));
    // With Decrypting set, the second field is ignored. On a mismatch the message appears and the
    // fields keep what was typed.
    if (!Decrypting && Edt_Pwd->text() != Edt_Pwd1->text()) {
        ShowMessage(this, QStringLiteral("Retype Password!"));
        return;
    }
    accept();
}

void TEncryptDialog::sbUpClick()
{
    MFileExplorer1->Up();
}

void TEncryptDialog::MFileExplorer1Change()
{
    Edt_ExplorerDir->setText(MFileExplorer1->Directory());
}

void TEncryptDialog::BrowseOutputFolder()
{
    // The browser starts at the field's current text. The field changes only when Execute returns
    // true.
    BrowseFolder->Directory = Edt_Dir->text();
    if (BrowseFolder->Execute(this))
        Edt_Dir->setText(BrowseFolder->Directory);
}

} // namespace morvel
