/*
 * Runs a Qt folder-only file dialog for the directory edit and hands the chosen path back. Execute
 * builds the dialog from DialogText, FolderName, HelpContext and Position, emits Initialized, runs
 * it through Runner or exec, then converts the selection through the byte-name escaping of
 * qt_file_names. BrowseForFolderName wraps one Execute call and writes FolderName back only on
 * success.
 */
#include "components/widgets/dialogs/browse_folder_dlg.h"

#include "components/base/app_help.h"
#include "components/widgets/drawing/draw_routines.h"
#include "components/base/path_routines.h"
#include "components/widgets/encoding/qt_file_names.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QFileInfo>

namespace morvel {

TMvBrowseFolderDlg::TMvBrowseFolderDlg(QObject* owner) : QObject(owner)
{}

bool TMvBrowseFolderDlg::Execute(QWidget* owner)
{
    if (!owner)
        owner = QApplication::activeWindow();
    QFileDialog dialog(owner, DialogText);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // FolderName is Qt text while FolderExists takes the byte name, so it goes through
    // FromQtFileName; an empty or missing start folder falls back to the file system root.
    if (!FolderName.isEmpty() && FolderExists(FromQtFileName(FolderName))) {
        dialog.setDirectory(FolderName);
        dialog.selectFile(FolderName);
    } else {
        dialog.setDirectory(QStringLiteral("/"));
    }
    // Each change of the dialog's current entry is passed on as the SelChanged signal.
    connect(&dialog, &QFileDialog::currentChanged, this, &TMvBrowseFolderDlg::SelChanged);
    // Only Qt's own widget dialog has a QDialogButtonBox to find; when none is found no help
    // button is added.
    if (HelpContext != 0) {
        // The button goes into Qt's own dialog, beside its buttons.
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
            QPushButton* help = buttons->addButton(QStringLiteral("&Hilfe"), QDialogButtonBox::HelpRole);
            help->setObjectName(QStringLiteral("helpButton"));
            const int context = HelpContext;
            connect(help, &QPushButton::clicked, this, [context] { ShowHelpContext(context); });
        }
    }
    if (Position == TDialogPosition::dpScreenCenter) {
        dialog.adjustSize();
        CenterOnScreen(&dialog);
    }
    // Emitted after setup and placement, before the dialog runs.
    emit Initialized();

    // Runner, when set, replaces the modal exec, and its result is read as a QDialog result code.
    const int result = Runner ? Runner(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    // A choice that is not an existing folder counts as a cancel, and FolderName keeps its old
    // value.
    if (chosen.isEmpty() || !FolderExists(FromQtFileName(chosen.front())))
        return false;
    // The choice is stored without its trailing separator, passing through the byte form so
    // escaped bytes come back unchanged.
    FolderName = ToQtFileName(StripTrailingBackslash(FromQtFileName(chosen.front())));
    return true;
}

bool BrowseForFolderName(QString& folder, const QString& title, int helpContext, const TFileDialogRunner& runner)
{
    TMvBrowseFolderDlg dialog;
    dialog.DialogText = title;
    dialog.FolderName = folder;
    dialog.HelpContext = helpContext;
    dialog.Runner = runner;
    if (!dialog.Execute())
        return false;
    folder = dialog.FolderName;
    return true;
}

} // namespace morvel
