#pragma once
// The context menu of files and folders: a small menu of our own in place of
// the desktop shell's. Its commands open an item with the desktop's default
// application, open the folder that holds it, copy its path and show its
// properties. Programs and desktop entries are never started from it.

#include <QPoint>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class QAction;
class QDialog;
class QMenu;
class QUrl;
class QWidget;

namespace morvel {

// What ShowItemContextMenu does.
enum TItemPropMode : int {
    ipPopup = 0,      // show the menu and run the chosen command
    ipProperties = 1, // the properties
    ipDefault = 2,    // the default command (a double click)
    ipVerb = 3,       // the command named by Verb
};

// The commands' names (verbs).
inline constexpr const char* kVerbOpen = "open";
inline constexpr const char* kVerbOpenFolder = "openfolder";
inline constexpr const char* kVerbCopyPath = "copypath";
inline constexpr const char* kVerbProperties = "properties";

// Where the menu meets the desktop; tests answer without a user or a desktop.
struct TItemPropHooks {
    std::function<QAction*(QMenu& menu, const QPoint& globalPos)> execMenu;
    std::function<bool(const QUrl& url)> openUrl;
    std::function<int(QDialog& dialog)> runDialog;
};
// Empty hooks restore the real menu, desktop and dialog.
void SetItemPropHooks(TItemPropHooks hooks);

// False for what must not be started: programs (any execute bit on a
// file), desktop entries and scripts.
bool CanOpenWithDefaultApplication(const std::string& path);

// One file or folder. A name holding "*" or "?" stands for every entry of
// its folder it matches. True when a command ran (or was chosen).
bool ShowFileContextMenu(QWidget* owner, const QPoint& globalPos, const std::string& fileName, int mode,
                         const std::string& verb = {});
// Several entries of one folder, by bare name.
bool ShowFilesContextMenu(QWidget* owner, const QPoint& globalPos, const std::string& folder,
                          const std::vector<std::string>& names, int mode, const std::string& verb = {});
// The double-click action for one file.
bool InvokeDefaultCommand(QWidget* owner, const std::string& fileName);

} // namespace morvel
