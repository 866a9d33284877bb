// The file explorer: what it lists, in which order, what a selection gives,
// and its context menu of our own.
#include "components/widgets/file_explorer/file_explorer.h"
#include "components/widgets/file_explorer/file_explorer_drives.h"
#include "components/widgets/file_explorer/item_prop.h"
#include "tests/components/scratch_folder.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QMenu>
#include <QTreeView>
#include <QUrl>
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace morvel {
namespace {

namespace fs = std::filesystem;
using test::ScratchFolder;
using test::writeFile;

// Sets both the access and modification time to the given Unix seconds. A failing ASSERT here ends
// only this helper, not the calling test.
void setTime(const std::string& path, std::int64_t seconds)
{
    const struct timeval times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    ASSERT_EQ(utimes(path.c_str(), times), 0);
}

// Returns the captions in the row order the explorer currently holds, so sort tests can compare
// against it directly.
std::vector<std::string> captions(const TMFileExplorer& explorer)
{
    std::vector<std::string> names;
    for (int row = 0; row < explorer.Count(); ++row)
        names.push_back(explorer.Item(row).caption.toStdString());
    return names;
}

class Explorer : public ::testing::Test {
protected:
    ScratchFolder dir;
    TMFileExplorer explorer;
    std::vector<std::string> menuVerbs; // what the context menu offered
    std::vector<QUrl> opened;
    QString chosen; // the verb to choose from the menu

    void SetUp() override
    {
        fs::create_directory(dir / "Sub");
        fs::create_directory(dir / "alpha");
        writeFile(dir / "b.txt", "12345");
        writeFile(dir / "A.doc", "1");
        writeFile(dir / "c.txt", "123");
        writeFile(dir / ".hidden.txt", "h");
        setTime(dir / "b.txt", 1000000000);
        setTime(dir / "A.doc", 1100000000);
        setTime(dir / "c.txt", 900000000);
        // Multi-select is switched on before the first fill.
        explorer.SetMultiSelect(true);
        explorer.SetDirectory(dir.path());
        // The hooks stand in for showing a menu, opening URLs and running dialogs. execMenu
        // records each non-separator verb, marks disabled ones with "-", and returns the action
        // whose data equals chosen, or null if none does; openUrl only records the URL. The hooks
        // are installed process-wide and capture this, so TearDown clears them.
        TItemPropHooks hooks;
        hooks.execMenu = [this](QMenu& menu, const QPoint&) -> QAction* {
            QAction* pick = nullptr;
            for (QAction* action : menu.actions()) {
                if (action->isSeparator())
                    continue;
                menuVerbs.push_back(action->data().toString().toStdString() + (action->isEnabled() ? "" : "-"));
                if (action->data().toString() == chosen)
                    pick = action;
            }
            return pick;
        };
        hooks.openUrl = [this](const QUrl& url) {
            opened.push_back(url);
            return true;
        };
        hooks.runDialog = [](QDialog&) { return static_cast<int>(QDialog::Accepted); };
        SetItemPropHooks(hooks);
    }

    void TearDown() override { SetItemPropHooks({}); }
};

// Folders come before files, and names sort without regard to case, so "alpha" precedes "Sub" and
// "A.doc" precedes "b.txt". The dot file is left out by default, and the directory gains a
// trailing slash. For b.txt, the sub texts hold size "5", the date text, attributes "A", the full
// path and kind "file". A folder shows " " for size and "dir" for kind.
TEST_F(Explorer, ListsFoldersFirstThenFilesByName)
{
    EXPECT_EQ(explorer.Directory(), dir.path() + "/");
    EXPECT_EQ(captions(explorer), (std::vector<std::string>{"alpha", "Sub", "A.doc", "b.txt", "c.txt"}));
    const TExplorerItem& b = explorer.Item(3);
    EXPECT_EQ(b.sub[0], "5");
    EXPECT_EQ(b.sub[2], ExplorerDateText(1000000000));
    EXPECT_EQ(b.sub[3], "A");
    EXPECT_EQ(b.sub[4], QString::fromStdString(dir / "b.txt"));
    EXPECT_EQ(b.sub[5], "file");
    EXPECT_EQ(explorer.Item(0).sub[0], " ");
    EXPECT_EQ(explorer.Item(0).sub[5], "dir");
    EXPECT_EQ(explorer.SortColumn(), 0);
    EXPECT_EQ(explorer.SortFlag(), 0);
}

// The date text always has 16 characters, and listing a folder must not change the process's
// working directory.
TEST_F(Explorer, TheDateTextIsFixedAndTheProcessKeepsItsDirectory)
{
    EXPECT_EQ(ExplorerDateText(0).size(), 16); // MM/dd/yyyy hh:mm
    EXPECT_NE(QDir::currentPath().toStdString(), dir.path());
}

TEST_F(Explorer, ColumnClicksSortAndReverse)
{
    // Folders of equal keys may come in either order; the files are checked
    // whole and the folders' place.
    struct Case {
        int column;
        std::vector<std::string> files;
        bool foldersFirst;
        const char* why;
    };
    // The cases start from name ascending. Clicking name again reverses, with folders last. The
    // first click on size sorts descending (b 5, c 3, A 1), and a second click sorts ascending
    // with folders first. Modified sorts newest first: A, b, c.
    const Case cases[] = {
        {0, {"c.txt", "b.txt", "A.doc"}, false, "the name column again: reversed, folders last"},
        {1, {"b.txt", "c.txt", "A.doc"}, false, "size, first click descending"},
        {1, {"A.doc", "c.txt", "b.txt"}, true, "size again: ascending, folders first"},
        {3, {"A.doc", "b.txt", "c.txt"}, false, "modified, newest first"},
        {2, {"A.doc", "b.txt", "c.txt"}, false, "type, descending as text"},
    };
    for (const Case& c : cases) {
        explorer.ColumnClick(c.column);
        const std::vector<std::string> names = captions(explorer);
        ASSERT_EQ(names.size(), 5u);
        const std::vector<std::string> files = c.foldersFirst
                                                   ? std::vector<std::string>(names.begin() + 2, names.end())
                                                   : std::vector<std::string>(names.begin(), names.begin() + 3);
        const std::vector<std::string> folders = c.foldersFirst
                                                     ? std::vector<std::string>(names.begin(), names.begin() + 2)
                                                     : std::vector<std::string>(names.begin() + 3, names.end());
        // For the type column, only the folders' place is checked, not the file order.
        if (c.column != 2) {
            EXPECT_EQ(files, c.files) << c.why;
        }
        EXPECT_EQ(
            std::count(folders.begin(), folders.end(), "Sub") + std::count(folders.begin(), folders.end(), "alpha"), 2)
            << c.why;
    }
    // A refill sorts by name again: descending, as another column was chosen.
    explorer.FillList();
    EXPECT_EQ(captions(explorer).front(), "c.txt");
}

// Patterns separated by ";" add up (b* adds nothing new), and folders stay listed under any mask.
// Adding ftHidden shows the dot file with attributes "AH", and ftArchive alone drops it again. The
// rule that a 0444 file needs ftReadOnly is checked only when not running as root.
TEST_F(Explorer, MasksAndAttributes)
{
    explorer.SetMask("*.txt;*.doc;b*");
    EXPECT_EQ(captions(explorer), (std::vector<std::string>{"alpha", "Sub", "A.doc", "b.txt", "c.txt"}));
    explorer.SetMask("*.doc");
    EXPECT_EQ(captions(explorer), (std::vector<std::string>{"alpha", "Sub", "A.doc"}));
    explorer.SetMask("*.*");
    explorer.SetFileType(explorer.FileType() | ftHidden);
    EXPECT_EQ(explorer.IndexOfCaption(QStringLiteral(".hidden.txt")) >= 0, true);
    EXPECT_EQ(explorer.Item(explorer.IndexOfCaption(QStringLiteral(".hidden.txt"))).sub[3], "AH");
    explorer.SetFileType(ftArchive);
    if (geteuid() != 0) {
        chmod((dir / "c.txt").c_str(), 0444);
        explorer.FillList();
        EXPECT_LT(explorer.IndexOfCaption(QStringLiteral("c.txt")), 0); // read-only needs ftReadOnly
    }
    EXPECT_LT(explorer.IndexOfCaption(QStringLiteral(".hidden.txt")), 0);
    EXPECT_GE(explorer.IndexOfCaption(QStringLiteral("b.txt")), 0);
}

// With nothing selected, SelectedCount counts every item while the names text stays empty.
// Selecting c.txt before b.txt still returns b.txt first, because names follow list order, and the
// size is 5 + 3 = 8. Adding row 0, the folder alpha, adds otDirectory to the types.
TEST_F(Explorer, SelectionGivesFullNamesInListOrder)
{
    EXPECT_EQ(explorer.SelectedCount(), 5); // none selected: all items
    EXPECT_EQ(explorer.SelectedFilenamesText(), "");
    explorer.SetItemSelected(explorer.IndexOfCaption(QStringLiteral("c.txt")), true);
    explorer.SetItemSelected(explorer.IndexOfCaption(QStringLiteral("b.txt")), true);
    EXPECT_EQ(explorer.SelectedFilenames(), (std::vector<std::string>{dir / "b.txt", dir / "c.txt"}));
    EXPECT_EQ(explorer.SelectedFilenamesText(), dir / "b.txt" + ";" + dir / "c.txt");
    EXPECT_EQ(explorer.SelectedCount(), 2);
    EXPECT_EQ(explorer.SelectedSize(), 8);
    EXPECT_EQ(explorer.SelectedTypes(), otFile);
    explorer.SetItemSelected(0, true);
    EXPECT_EQ(explorer.SelectedTypes(), otFile | otDirectory);
    // The selection follows its items through a sort.
    explorer.ColumnClick(1);
    EXPECT_EQ(explorer.SelectedFilenames().size(), 3u);
}

// A name containing ";" arrives whole in the vector form, unlike a split of the joined text.
TEST_F(Explorer, NamesWithSemicolonsStayWhole)
{
    writeFile(dir / "x;y.txt", "1");
    explorer.FillList();
    explorer.SetItemSelected(explorer.IndexOfCaption(QStringLiteral("x;y.txt")), true);
    explorer.SetItemSelected(explorer.IndexOfCaption(QStringLiteral("b.txt")), true);
    EXPECT_EQ(explorer.SelectedFilenames(), (std::vector<std::string>{dir / "b.txt", dir / "x;y.txt"}));
}

// Entering a folder or going up changes Directory and emits Change. KeyAction sets handled for
// Backspace, which goes up; Return enters the selected folder, and Ctrl+Up leaves it.
TEST_F(Explorer, DoubleClicksAndKeysNavigate)
{
    int changes = 0;
    QObject::connect(&explorer, &TMFileExplorer::Change, [&changes] { ++changes; });
    explorer.ItemDoubleClick(explorer.IndexOfCaption(QStringLiteral("Sub")));
    EXPECT_EQ(explorer.Directory(), dir / "Sub/");
    EXPECT_GT(changes, 0);
    bool handled = false;
    explorer.KeyAction(Qt::Key_Backspace, Qt::NoModifier, handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(explorer.Directory(), dir.path() + "/");
    explorer.SetItemSelected(explorer.IndexOfCaption(QStringLiteral("alpha")), true);
    explorer.KeyAction(Qt::Key_Return, Qt::NoModifier, handled);
    EXPECT_EQ(explorer.Directory(), dir / "alpha/");
    explorer.KeyAction(Qt::Key_Up, Qt::ControlModifier, handled);
    EXPECT_EQ(explorer.Directory(), dir.path() + "/");

    // A file opens only with ContextAction, and never a program.
    explorer.ItemDoubleClick(explorer.IndexOfCaption(QStringLiteral("b.txt")));
    EXPECT_TRUE(opened.empty());
    explorer.ContextAction = true;
    explorer.ItemDoubleClick(explorer.IndexOfCaption(QStringLiteral("b.txt")));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(QString::fromStdString(dir / "b.txt")));
    // An executable script and a .desktop file are not opened, so opened stays at the single b.txt
    // entry.
    writeFile(dir / "run.sh", "#!/bin/sh\n");
    chmod((dir / "run.sh").c_str(), 0755);
    writeFile(dir / "app.desktop", "[Desktop Entry]\n");
    explorer.FillList();
    explorer.ItemDoubleClick(explorer.IndexOfCaption(QStringLiteral("run.sh")));
    explorer.ItemDoubleClick(explorer.IndexOfCaption(QStringLiteral("app.desktop")));
    EXPECT_EQ(opened.size(), 1u);
}

// The "drives" list shows "/" first with kind "drv", and labels column 2 "Disk Size". Going up
// from the drives list does nothing. Entering row 0 goes to "/", and going up from "/" returns to
// the list, now named "Drives". A missing folder is ignored, and the list stays.
TEST_F(Explorer, DrivesAndUpOneLevel)
{
    explorer.SetDirectory("drives");
    ASSERT_GE(explorer.Count(), 1);
    EXPECT_EQ(explorer.Item(0).sub[4], "/"); // the root comes first
    EXPECT_EQ(explorer.Item(0).sub[5], "drv");
    EXPECT_EQ(explorer.Model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "Disk Size");
    explorer.UpOneLevel(); // nothing above the drives
    EXPECT_EQ(explorer.Directory(), "drives");
    explorer.ItemDoubleClick(0);
    EXPECT_EQ(explorer.Directory(), "/");
    explorer.UpOneLevel();
    EXPECT_EQ(explorer.Directory(), "Drives");
    explorer.SetDirectory(dir / "none"); // ignored
    EXPECT_EQ(explorer.Directory(), "Drives");
}

// A right click outside the selection replaces it with the clicked item alone. The menu offers
// open, openfolder, copypath and properties, in that order and all enabled, and copypath puts the
// path on the clipboard.
TEST_F(Explorer, RightClickOnAnUnselectedItemSelectsOnlyIt)
{
    explorer.ContextMenu = true;
    explorer.SetItemSelected(explorer.IndexOfCaption(QStringLiteral("b.txt")), true);
    explorer.SetItemSelected(explorer.IndexOfCaption(QStringLiteral("c.txt")), true);
    chosen = QString::fromLatin1(kVerbCopyPath);
    explorer.ItemRightClick(explorer.IndexOfCaption(QStringLiteral("A.doc")), QPoint());
    EXPECT_EQ(explorer.SelectedFilenames(), std::vector<std::string>{dir / "A.doc"});
    EXPECT_EQ(explorer.ClickedFile(), dir / "A.doc");
    EXPECT_EQ(menuVerbs, (std::vector<std::string>{"open", "openfolder", "copypath", "properties"}));
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromStdString(dir / "A.doc"));

    // A right click within the selection keeps it and takes all of it.
    explorer.SetItemSelected(explorer.IndexOfCaption(QStringLiteral("b.txt")), true);
    // A right click inside a two-item selection keeps the selection, and copypath joins both paths
    // with a newline in list order.
    explorer.ItemRightClick(explorer.IndexOfCaption(QStringLiteral("b.txt")), QPoint());
    EXPECT_EQ(explorer.SelectedFilenames().size(), 2u);
    EXPECT_EQ(QApplication::clipboard()->text(),
              QString::fromStdString(dir / "A.doc") + "\n" + QString::fromStdString(dir / "b.txt"));

    chosen = QString::fromLatin1(kVerbOpenFolder);
    explorer.ItemRightClick(explorer.IndexOfCaption(QStringLiteral("b.txt")), QPoint());
    // Both files share one folder, so openfolder opens it once, as a URL with a trailing slash.
    ASSERT_EQ(opened.size(), 1u); // one folder for both
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(QString::fromStdString(dir.path() + "/")));
}

// CanOpenWithDefaultApplication refuses the executable and the missing path; the folder and the
// plain file pass. "*.txt" matches b.txt, c.txt and the dot file, hence three clipboard lines.
// Properties succeeds because runDialog answers Accepted.
TEST_F(Explorer, ContextMenuRoutines)
{
    writeFile(dir / "run", "#!/bin/sh\n");
    chmod((dir / "run").c_str(), 0700);
    EXPECT_FALSE(CanOpenWithDefaultApplication(dir / "run"));
    EXPECT_TRUE(CanOpenWithDefaultApplication(dir / "b.txt"));
    EXPECT_TRUE(CanOpenWithDefaultApplication(dir / "Sub"));
    EXPECT_FALSE(CanOpenWithDefaultApplication(dir / "missing"));
    // A wildcard stands for every entry it matches.
    EXPECT_TRUE(ShowFileContextMenu(nullptr, QPoint(), dir / "*.txt", ipVerb, kVerbCopyPath));
    EXPECT_EQ(QApplication::clipboard()->text().split('\n').size(), 3); // hidden ones too
    EXPECT_TRUE(ShowFileContextMenu(nullptr, QPoint(), dir / "b.txt", ipProperties));
    EXPECT_FALSE(ShowFileContextMenu(nullptr, QPoint(), dir / "missing", ipDefault));
    // Nothing chosen from the menu: nothing ran.
    chosen.clear();
    EXPECT_FALSE(ShowFilesContextMenu(nullptr, QPoint(), dir.path(), {"b.txt", "c.txt"}, ipPopup));
}

// Row 1 stays selected through every style switch, and the report style ends on DetailView.
TEST_F(Explorer, ViewStylesShareOneSelection)
{
    explorer.SetItemSelected(1, true);
    for (int style : {vsIcon, vsSmallIcon, vsList, vsReport}) {
        explorer.SetViewStyle(style);
        EXPECT_EQ(explorer.ViewStyle(), style);
        EXPECT_TRUE(explorer.CurrentView()->selectionModel()->isRowSelected(1, {}));
    }
    EXPECT_EQ(explorer.CurrentView(), explorer.DetailView());
}

// Sort values strip thousands commas, treat blank and plain text as 0, and turn a date text into a
// number, with "12/31/1899 00:00" giving 1.0. ThousandsText puts a comma every three digits. The
// four attribute bits together give "ARHS", and an unknown drive type gives "<unknown>".
// GetDiskInfo on "/" must report a positive capacity and a 9-character serial text.
TEST(ExplorerItems, SortValuesAndTexts)
{
    EXPECT_EQ(ExplorerSortValue(QStringLiteral("1,234,567")), 1234567.0);
    EXPECT_EQ(ExplorerSortValue(QStringLiteral(" ")), 0.0);
    EXPECT_EQ(ExplorerSortValue(QStringLiteral("12/31/1899 00:00")), 1.0);
    EXPECT_EQ(ExplorerSortValue(QStringLiteral("text")), 0.0);
    EXPECT_EQ(ThousandsText(1234567), "1,234,567");
    EXPECT_EQ(ThousandsText(0), "0");
    EXPECT_EQ(AttributeLetters(0x20 | 0x01 | 0x02 | 0x04), "ARHS");
    EXPECT_EQ(DriveTypeText(3), "Fixed");
    EXPECT_EQ(DriveTypeText(9), "<unknown>");
    TDiskInfo info;
    ASSERT_TRUE(GetDiskInfo("/", info));
    EXPECT_GT(info.capacity, 0);
    EXPECT_EQ(info.serialText.size(), 9u);
}

} // namespace
} // namespace morvel
