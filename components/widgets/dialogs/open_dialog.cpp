/*
 * Runs a Qt open dialog for one existing file, starting in FileName's folder or else InitialDir,
 * and stores the first selected path in FileName only when the dialog is accepted.
 */
#include "components/widgets/dialogs/open_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

namespace morvel {

TMvOpenDialog2000::TMvOpenDialog2000(QObject* owner) : QObject(owner)
{}

bool TMvOpenDialog2000::Execute(QWidget* owner)
{
    if (!owner)
        owner = QApplication::activeWindow();
    QFileDialog dialog(owner, Title);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (!Filter.isEmpty())
        dialog.setNameFilter(Filter);
    // FileName takes precedence over InitialDir: its folder becomes the start and its name is
    // preselected.
    if (!FileName.isEmpty()) {
        const QFileInfo info(FileName);
        dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
    } else if (!InitialDir.isEmpty()) {
        dialog.setDirectory(InitialDir);
    }
    const int result = Runner ? Runner(dialog) : dialog.exec();
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    FileName = dialog.selectedFiles().front();
    return true;
}

} // namespace morvel
