/*
 * Runs the explorer's own context menu and its four commands on files and folders. The public
 * entry points turn a name, a wildcard pattern, or a folder with bare names into a list of
 * existing paths. showItemContextMenu then either pops up the menu or picks a command by mode, and
 * runVerb sends the verb on to open, open-folder, copy-path or properties. Every step that reaches
 * the user or the desktop goes through one shared set of hooks, where an empty hook falls back to
 * the real Qt call. CanOpenWithDefaultApplication decides both whether Open is enabled and which
 * paths the open command passes on.
 */
#include "components/widgets/file_explorer/item_prop.h"

#include "components/widgets/file_explorer/file_explorer_items.h"
#include "components/base/file_utils.h"
#include "components/widgets/encoding/qt_file_names.h"
#include "components/base/string_utils.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeDatabase>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

#include <dirent.h>
#include <sys/types.h>
#include <sys/stat.h>

namespace morvel {

namespace {

TItemPropHooks& hooks()
{
    // One set of hooks for the whole process, made on first use; SetItemPropHooks overwrites it,
    // and every later call reads the new one.
    static TItemPropHooks held;
    return held;
}

bool openUrl(const QUrl& url)
{
    // An empty std::function tests false, so an unset hook falls through to the desktop call.
    return hooks().openUrl ? hooks().openUrl(url) : QDesktopServices::openUrl(url);
}

QAction* execMenu(QMenu& menu, const QPoint& at)
{
    return hooks().execMenu ? hooks().execMenu(menu, at) : menu.exec(at);
}

int runDialog(QDialog& dialog)
{
    return hooks().runDialog ? hooks().runDialog(dialog) : dialog.exec();
}

bool hasWildcard(const std::string& name)
{
    return name.find_first_of("*?") != std::string::npos;
}

std::string folderOf(const std::string& path)
{
    // Keeps the trailing slash so an entry name can be appended directly, and a name without any
    // slash gives an empty folder. Example: "/tmp/a*.txt" gives "/tmp/".
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The entries a name with wildcards stands for, any attributes.
std::vector<std::string> expandWildcard(const std::string& name)
{
    std::vector<std::string> paths;
    const std::string folder = folderOf(name);
    // The pattern is everything after the last slash, "a*.txt" in the example above; wildcards in
    // the folder part are not expanded.
    const std::string pattern = name.substr(folder.size());
    // An empty folder means the current directory, and the names found then stay relative because
    // the empty folder is prepended to them.
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return paths;
    while (const dirent* entry = readdir(dir)) {
        const std::string found = entry->d_name;
        // Skips the directory's self and parent entries even when the pattern, such as "*", would
        // match them.
        if (found != "." && found != ".." && MatchWildcard(pattern, found))
            paths.push_back(folder + found);
    }
    closedir(dir);
    return paths;
}

bool openItems(const std::vector<std::string>& paths)
{
    bool ran = false;
    for (const std::string& path : paths)
        if (CanOpenWithDefaultApplication(path))
            ran = openUrl(QUrl::fromLocalFile(ToQtFileName(path))) || ran;
    return ran;
}

bool openFolders(const std::vector<std::string>& paths)
{
    std::vector<std::string> folders;
    for (const std::string& path : paths) {
        const std::string holder = folderOf(path);
        // A bare relative name has no slash, so it maps to the root folder "/".
        const std::string folder = holder.empty() ? std::string(1, '/') : holder;
        // Several selected files in one folder open that folder only once.
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    }
    bool ran = false;
    for (const std::string& folder : folders)
        ran = openUrl(QUrl::fromLocalFile(ToQtFileName(folder))) || ran;
    return ran;
}

bool copyPaths(const std::vector<std::string>& paths)
{
    QStringList texts;
    for (const std::string& path : paths)
        texts << ToQtFileName(path);
    // Paths go to the clipboard one per line, and this always reports success.
    QApplication::clipboard()->setText(texts.join(QLatin1Char('\n')));
    return true;
}

bool showProperties(QWidget* owner, const std::vector<std::string>& paths)
{
    QDialog dialog(owner);
    dialog.setWindowTitle(QStringLiteral("Properties"));
    auto* form = new QFormLayout;
    if (paths.size() == 1) {
        const std::string& path = paths.front();
        struct stat info {};
        // stat follows links; lstat is tried when stat fails, so a dangling link still shows its
        // own size and time.
        const bool known = stat(path.c_str(), &info) == 0 || lstat(path.c_str(), &info) == 0;
        const QFileInfo file(ToQtFileName(path));
        // A path counts as a folder only when stat or lstat succeeded; an unknown path is typed as
        // a file.
        const bool folder = known && S_ISDIR(info.st_mode);
        const QMimeDatabase mimes;
        const QMimeType type = folder ? mimes.mimeTypeForName(QStringLiteral("inode/directory"))
                                      : mimes.mimeTypeForFile(file.fileName(), QMimeDatabase::MatchExtension);
        form->addRow(QStringLiteral("Name:"),
                     new QLabel(file.fileName().isEmpty() ? file.filePath() : file.fileName()));
        form->addRow(QStringLiteral("Location:"), new QLabel(ToQtFileName(folderOf(path))));
        form->addRow(QStringLiteral("Type:"), new QLabel(type.comment().isEmpty() ? type.name() : type.comment()));
        // Size is shown only for a known non-folder, while Modified below is shown for any known
        // path.
        if (known && !folder)
            form->addRow(QStringLiteral("Size:"),
                         new QLabel(ThousandsText(static_cast<std::int64_t>(info.st_size)) + QStringLiteral(" bytes")));
        if (known)
            form->addRow(QStringLiteral("Modified:"),
                         new QLabel(ExplorerDateText(static_cast<std::int64_t>(info.st_mtime))));
    } else {
        std::int64_t total = 0;
        for (const std::string& path : paths)
            total += std::max<std::int64_t>(0, FindFileSize(path));
        form->addRow(QStringLiteral("Items:"), new QLabel(QString::number(paths.size())));
        form->addRow(QStringLiteral("Size:"), new QLabel(ThousandsText(total) + QStringLiteral(" bytes")));
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // The dialog is modal and its result is ignored; showing it counts as having run.
    runDialog(dialog);
    return true;
}

bool runVerb(QWidget* owner, const std::vector<std::string>& paths, const std::string& verb)
{
    // With nothing to act on, no command runs.
    if (paths.empty())
        return false;
    if (verb == kVerbOpen)
        return openItems(paths);
    if (verb == kVerbOpenFolder)
        return openFolders(paths);
    if (verb == kVerbCopyPath)
        return copyPaths(paths);
    if (verb == kVerbProperties)
        return showProperties(owner, paths);
    // An unknown verb runs nothing and reports false.
    return false;
}

bool showItemContextMenu(QWidget* owner, const QPoint& at, const std::vector<std::string>& paths, int mode,
                         const std::string& verb)
{
    if (paths.empty())
        return false;
    switch (mode) {
    case ipPopup: {
        QMenu menu(owner);
        bool anyOpenable = false;
        for (const std::string& path : paths)
            anyOpenable = anyOpenable || CanOpenWithDefaultApplication(path);
        QAction* open = menu.addAction(QStringLiteral("&Open"));
        open->setEnabled(anyOpenable);
        // Each action carries its verb, so the chosen action is dispatched through runVerb like
        // the other modes.
        open->setData(QString::fromLatin1(kVerbOpen));
        menu.setDefaultAction(open);
        menu.addAction(QStringLiteral("Open containing &folder"))->setData(QString::fromLatin1(kVerbOpenFolder));
        menu.addAction(QStringLiteral("&Copy path"))->setData(QString::fromLatin1(kVerbCopyPath));
        menu.addSeparator();
        menu.addAction(QStringLiteral("P&roperties"))->setData(QString::fromLatin1(kVerbProperties));
        QAction* chosen = execMenu(menu, at);
        // A dismissed menu yields null. A disabled action is refused as well, which matters when a
        // hook returns Open regardless of its state.
        if (!chosen || !chosen->isEnabled())
            return false;
        runVerb(owner, paths, chosen->data().toString().toStdString());
        // Returns true once a command was chosen, whatever runVerb returned.
        return true;
    }
    case ipProperties:
        return runVerb(owner, paths, kVerbProperties);
    case ipDefault:
        return runVerb(owner, paths, kVerbOpen);
    case ipVerb:
        return runVerb(owner, paths, verb);
    // Any other mode does nothing.
    default:
        return false;
    }
}

} // namespace

void SetItemPropHooks(TItemPropHooks newHooks)
{
    // Replaces all three hooks at once; a field left empty restores its real call.
    hooks() = std::move(newHooks);
}

bool CanOpenWithDefaultApplication(const std::string& path)
{
    struct stat info {};
    // A path that stat cannot follow, such as a dangling link, is never opened.
    if (stat(path.c_str(), &info) != 0)
        return false;
    // Folders are always openable; the checks below apply only to regular files.
    if (S_ISDIR(info.st_mode))
        return true;
    // Devices, sockets and pipes are refused, as is a file with an execute bit for anyone.
    // Example: mode 0644 passes, 0744 fails.
    if (!S_ISREG(info.st_mode) || (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)))
        return false;
    // The desktop may run these even without an execute bit.
    const QMimeDatabase mimes;
    // The type comes from the extension alone, and inherits() below also catches subtypes of each
    // listed type.
    const QMimeType type = mimes.mimeTypeForFile(ToQtFileName(path), QMimeDatabase::MatchExtension);
    // clang-format off
    static const char* const kRunnable[] = {
        "application/x-desktop", "application/x-executable", "application/x-sharedlib",
        "application/x-shellscript", "application/x-ms-dos-executable", "application/x-msdownload",
        "application/x-ms-shortcut", "application/vnd.microsoft.portable-executable",
        "application/x-java-archive", "application/x-perl", "application/x-python", "text/x-python",
        "application/x-executable-script", "application/x-appimage", "application/vnd.appimage",
        "application/x-flatpak-ref", "application/vnd.flatpak.ref", "text/x-shellscript",
    };
    // clang-format on
    for (const char* name : kRunnable)
        if (type.inherits(QString::fromLatin1(name)))
            return false;
    // Lower-casing catches ".DESKTOP" and other spellings even when the MIME lookup missed them.
    const std::string lower = QString::fromStdString(path).toLower().toStdString();
    return !lower.ends_with(".desktop");
}

bool ShowFileContextMenu(QWidget* owner, const QPoint& globalPos, const std::string& fileName, int mode,
                         const std::string& verb)
{
    // The wait cursor covers only the path lookup and wildcard scan; it is restored before any
    // menu or command runs.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<std::string> paths;
    // A wildcard name expands to its matching entries, and a plain name is kept only if it exists;
    // an empty result makes showItemContextMenu return false.
    if (hasWildcard(fileName))
        paths = expandWildcard(fileName);
    else if (PathExists(fileName))
        paths.push_back(fileName);
    QApplication::restoreOverrideCursor();
    return showItemContextMenu(owner, globalPos, paths, mode, verb);
}

bool ShowFilesContextMenu(QWidget* owner, const QPoint& globalPos, const std::string& folder,
                          const std::vector<std::string>& names, int mode, const std::string& verb)
{
    // Names are joined to the folder through a separator, and names that no longer exist are
    // dropped.
    const std::string dir = AddPathSeparator(folder);
    std::vector<std::string> paths;
    for (const std::string& name : names)
        if (PathExists(dir + name))
            paths.push_back(dir + name);
    return showItemContextMenu(owner, globalPos, paths, mode, verb);
}

bool InvokeDefaultCommand(QWidget* owner, const std::string& fileName)
{
    // The null position goes unused, since ipDefault shows no menu.
    return ShowFileContextMenu(owner, QPoint(), fileName, ipDefault);
}

} // namespace morvel
