#include "app/window/shown_file_actions.h"

#include "app/dialogs/copy_dialog.h"
#include "app/core/file_navigator.h"
#include "app/jobs/file_transfer.h"
#include "app/dialogs/ui_hooks.h"
#include "components/base/file_utils.h"
#include "components/base/file_wipe.h"
#include "components/base/system_utils.h"
#include "components/base/util_errors.h"
#include "components/widgets/encoding/qt_file_names.h"

#include <sys/stat.h>

#include <cerrno>

namespace morvel {

namespace {

nlink_t otherHardLinks(const std::string& name)
{
    struct stat info {};
    if (lstat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink < 1)
        return 0;
    return info.st_nlink - 1;
}

} // namespace

void TShownFileActions::CopyOrMove(bool move)
{
    const std::string source = hooks_.ShownFile();
    if (source.empty())
        return;
    const std::optional<TCopyChoice> choice = hooks_.ChooseTarget(source, move);
    if (!choice)
        return;

    const std::string target = TransferTarget(source, choice->Folder);
    const TOverwriteAnswer answer = AskToReplace(window_, source, target);
    if (!answer.Go)
        return;
    const TTransferResult result =
        TransferFile(source, target, move ? TTransferMode::Move : TTransferMode::Copy, answer.Replaceable);
    if (!result.ok) {
        ShowMessage(window_, QStringLiteral("Error: ") + QString::fromLocal8Bit(result.message));
        return;
    }
    if (move) {
        // The window follows the file to its new name and place.
        navigator_.Forget(source);
        hooks_.Follow(target);
    }
    hooks_.Report(move ? QStringLiteral("move file - done!") : QStringLiteral("copy file - done!"));
}

void TShownFileActions::Delete()
{
    const std::string name = hooks_.ShownFile();
    if (name.empty())
        return;
    // The wipe cannot be undone: the question names the file, and Enter
    // keeps it. Contents that other names share are not wiped (WipeFile).
    QString question = QStringLiteral("Delete file?\n") + ToQtFileName(name);
    if (const nlink_t others = otherHardLinks(name); others > 0)
        question += QStringLiteral("\nOnly this name is removed: the contents stay under %1 other name%2.")
                        .arg(others)
                        .arg(others == 1 ? QString() : QStringLiteral("s"));
    if (AskQuestion(window_, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    int code = 0;
    const bool existed = PathExists(name);
    if (!existed) {
        code = ENOENT;
    } else {
        try {
            if (!WipeFile(name, 1))
                code = errno != 0 ? errno : EIO;
        } catch (const EOSError& e) {
            code = e.code() != 0 ? e.code() : EIO;
        }
    }
    // A failed pass deletes the file all the same: it leaves the lists then.
    if (!PathExists(name)) {
        const int at = navigator_.ForgetEverywhere(name);
        if (existed)
            showInstead(name, at);
    }
    if (code != 0) {
        ShowMessage(window_, QStringLiteral("Error: ") + QString::fromLocal8Bit(SystemErrorText(code)));
        return;
    }
    hooks_.Report(QStringLiteral("file deleted!"));
}

void TShownFileActions::showInstead(const std::string& wiped, int at)
{
    if (at >= 0)
        navigator_.ShowAt(at, hooks_.Show);
    // Nothing took its place (no file left, a prompt cancelled): what the
    // panes show of the wiped file goes.
    if (hooks_.ShownFile() == wiped)
        hooks_.Show({});
}

void TShownFileActions::AddToList(int n)
{
    if (navigator_.AddToList(n, hooks_.ShownFile()))
        hooks_.Report(QStringLiteral("added to filelist ") + QString::number(n));
}

} // namespace morvel
