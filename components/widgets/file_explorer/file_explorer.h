#pragma once
// A list of the drives or of one folder's folders and files, filtered by
// masks and attributes, sortable by every column, navigable by double click
// and keys, in four view styles, with a context menu of its own on the right
// button. The list is filled synchronously from our own model; the process's
// current directory and date formats are left alone.

#include "components/widgets/file_explorer/file_explorer_items.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

class QAbstractItemView;
class QListView;
class QStackedLayout;
class QTreeView;

namespace morvel {

class TMFileExplorerModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TMFileExplorerModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    struct TColumn {
        QString caption;
        int width;
        bool right;
    };
    void SetColumns(const std::vector<TColumn>& columns);
    const std::vector<TColumn>& Columns() const { return columns_; }
    void SetItems(std::vector<TExplorerItem> items);
    // Orders the rows; the views' selection follows the items.
    void Sort(int column, int flag);
    const std::vector<TExplorerItem>& Items() const { return items_; }

private:
    QIcon iconFor(const TExplorerItem& item) const;

    std::vector<TColumn> columns_;
    std::vector<TExplorerItem> items_;
    mutable std::map<QString, QIcon> icons_;
};

// The view styles (the Tags of the view menu).
enum TExplorerViewStyle : int { vsIcon = 0, vsSmallIcon = 1, vsList = 2, vsReport = 3 };

class TMFileExplorer : public QWidget {
    Q_OBJECT
public:
    explicit TMFileExplorer(QWidget* parent = nullptr);

    // The folder shown with its trailing '/', or "DRIVES" (in any case) for
    // the drive list. A folder that does not exist is ignored.
    const std::string& Directory() const { return directory_; }
    void SetDirectory(const std::string& value);
    int FileType() const { return fileType_; }
    void SetFileType(int fileType);
    // ";"-separated patterns, "*.*" by default.
    const std::string& Mask() const { return mask_; }
    void SetMask(const std::string& mask);
    // The right button shows the context menu.
    bool ContextMenu = false;
    // A double click (or Enter) on a file runs its default command.
    bool ContextAction = false;

    // Selected items, or all items when none is selected.
    int SelectedCount() const;
    // Sum of the sizes of the selected files.
    std::int64_t SelectedSize() const;
    // Full paths of the selected items in list order. Each name is one entry,
    // whatever characters it holds.
    std::vector<std::string> SelectedFilenames() const;
    // The same joined by ";" (no trailing ";"; empty without a selection).
    std::string SelectedFilenamesText() const;
    // otFile, otDirectory, otDisk among the selected.
    int SelectedTypes() const;
    QString About() const;
    void SetAbout(const QString&) {}
    const std::string& ClickedFile() const { return clickedFile_; }

    // To the parent folder; from "/" to the drive list; nothing in it.
    void UpOneLevel();
    void FillList();
    // A click on a column header: the same column again reverses the order,
    // another one sorts by it with the flag 1.
    void ColumnClick(int column);
    int SortColumn() const { return sortColumn_; }
    int SortFlag() const { return sortFlag_; }

    int ViewStyle() const { return viewStyle_; }
    void SetViewStyle(int style);
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool multiSelect);

    int Count() const;
    const TExplorerItem& Item(int row) const;
    // Row of the item with that caption, -1 when none.
    int IndexOfCaption(const QString& caption) const;
    bool IsItemSelected(int row) const;
    void SetItemSelected(int row, bool selected);
    void ClearSelection();

    // What the mouse does to an item (also driven by tests).
    void ItemClick(int row);
    void ItemDoubleClick(int row);
    void ItemRightClick(int row, const QPoint& globalPos);
    void KeyAction(int key, Qt::KeyboardModifiers modifiers, bool& handled);

    TMFileExplorerModel* Model() const { return model_; }
    QTreeView* DetailView() const { return tree_; }
    QListView* IconView() const { return list_; }
    QAbstractItemView* CurrentView() const;

signals:
    // The list or its selection changed.
    void Change();
    void Click();
    void DblClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<int> selectedRows() const;
    void applyColumns();
    void sortKeepingSelection();
    bool driveList() const;

    TMFileExplorerModel* model_;
    QStackedLayout* stack_;
    QListView* list_;
    QTreeView* tree_;
    std::string directory_;
    std::string mask_ = "*.*";
    int fileType_ = ftReadOnly | ftArchive | ftNormal;
    std::string clickedFile_;
    int sortColumn_ = 0;
    int sortFlag_ = 1;
    int viewStyle_ = vsList;
    bool multiSelect_ = false;
};

} // namespace morvel
