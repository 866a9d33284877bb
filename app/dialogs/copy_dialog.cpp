/*
 * Asks where a file is copied or moved, and whether an existing target may be overwritten. Execute
 * sets the message and title for a copy or a move, runs the dialog modally and hands back the
 * combo box text as the folder. Before OK closes the dialog, a newly typed folder is added to the
 * combo's list, so the list gathers the targets used during the run. AskToReplace stands apart
 * from the dialog: it asks only when the target exists and is not the source's own file, and it
 * returns the identity the target had before the question.
 */
#include "app/dialogs/copy_dialog.h"

#include "app/dialogs/ui_hooks.h"
#include "app/jobs/file_transfer.h"
#include "components/base/file_utils.h"
#include "components/widgets/encoding/qt_file_names.h"
#include "components/widgets/dialogs/browse_folder.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace morvel {

TOverwriteAnswer AskToReplace(QWidget* parent, const std::string& source, const std::string& target)
{
    // The identity is read before the question appears, so the answer covers the file as it was
    // when asked, not as it is after the user replies.
    const std::optional<TFileIdentity> asked = RegularFileIdentity(target);
    // With nothing at Target, or with Target being Source's own file, there is no question: the
    // default answer goes ahead with no Replaceable file.
    if (!PathExists(target) || SameFile(source, target))
        return {};
    if (AskQuestion(parent,
                    QStringLiteral("File [") + ToQtFileName(target) + QStringLiteral("] already exists. Overwrite?"),
                    QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return {false, std::nullopt};
    return {true, asked};
}

TCopyDlg::TCopyDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CopyDlg"));
    setWindowTitle(QStringLiteral("Copy"));
    Lbl_Message = new QLabel(this);
    CB_Directory = new QComboBox(this);
    CB_Directory->setEditable(true);
    // The history grows only by OK.
    CB_Directory->setInsertPolicy(QComboBox::NoInsert);
    CB_Directory->setMinimumWidth(320);
    Btn_SelDir = new QPushButton(QStringLiteral(".."), this);
    Btn_SelDir->setAutoDefault(false);
    Btn_OK = new QPushButton(QStringLiteral("&OK"), this);
    Btn_OK->setDefault(true);
    Btn_Cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    Btn_Cancel->setAutoDefault(false);
    MvBrowseFolder1 = new TMvBrowseFolder(this);
    MvBrowseFolder1->Position = TMvFolderPos::fpScreenCenter;

    auto* target = new QHBoxLayout;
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
    connect(Btn_SelDir, &QPushButton::clicked, this, &TCopyDlg::Btn_SelDirClick);
    connect(Btn_OK, &QPushButton::clicked, this, &TCopyDlg::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TCopyDlg::Btn_SelDirClick()
{
    MvBrowseFolder1->Directory = CB_Directory->currentText();
    if (MvBrowseFolder1->Execute(this))
        CB_Directory->setCurrentText(MvBrowseFolder1->Directory);
}

void TCopyDlg::Btn_OKClick()
{
    const QString typed = CB_Directory->currentText();
    // The match is exact and case-sensitive, so "/Tmp" and "/tmp" become two entries while a
    // folder already listed is not added twice.
    if (CB_Directory->findText(typed, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        CB_Directory->addItem(typed);
        CB_Directory->setCurrentText(typed);
    }
    accept();
}

std::optional<TCopyChoice> TCopyDlg::Execute(const std::string& file, bool move)
{
    Lbl_Message->setText((move ? QStringLiteral("move [") : QStringLiteral("copy [")) + ToQtFileName(file) +
                         QStringLiteral("] to"));
    setWindowTitle(move ? QStringLiteral("Move") : QStringLiteral("Copy"));
    if (RunModal(*this) != QDialog::Accepted)
        return std::nullopt;
    // Cancel or closing the window returns nothing; OK returns the combo text turned back into a
    // file name.
    return TCopyChoice{FromQtFileName(CB_Directory->currentText())};
}

} // namespace morvel
