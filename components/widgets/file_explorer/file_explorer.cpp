/*
 * Backs a file list widget with a table model and two views over it. TMFileExplorerModel holds the
 * rows, the current column set and a per-type icon cache; TMFileExplorer owns a list view and a
 * tree view that share the model and one selection model, with SetViewStyle choosing which is
 * shown. Changing the directory, mask or file type refills the model through FillList, which also
 * picks drive or folder columns and re-sorts; clicks, keys and context-menu requests on either
 * view reach the same item handlers, which track clickedFile_ and may navigate.
 */
#include "components/widgets/file_explorer/file_explorer.h"

#include "components/base/file_utils.h"
#include "components/widgets/file_explorer/file_explorer_drives.h"
#include "components/widgets/file_explorer/item_prop.h"
#include "components/widgets/encoding/qt_file_names.h"

#include <QApplication>
#include <QDir>
#include <QFileIconProvider>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QStackedLayout>
#include <QTreeView>

#include <algorithm>
#include <numeric>

namespace morvel {

namespace {

// clang-format off
const std::vector<TMFileExplorerModel::TColumn> kStartColumns = {
    {QStringLiteral("Name"), 140, false}, {QStringLiteral("Size"), 70, true}, {QStringLiteral("Type"), 90, false},
    {QStringLiteral("Modified"), 100, false}, {QStringLiteral("Attributes"), 60, false}};
// The drive list has disk size and free space where folders have size and modified; the flag marks
// right-aligned columns.
const std::vector<TMFileExplorerModel::TColumn> kFolderColumns = {
    {QStringLiteral("Name"), 140, false}, {QStringLiteral("Size"), 70, true}, {QStringLiteral("Type"), 150, false},
    {QStringLiteral("Modified"), 110, false}, {QStringLiteral("Attributes"), 60, false}};
const std::vector<TMFileExplorerModel::TColumn> kDriveColumns = {
    {QStringLiteral("Name"), 140, false}, {QStringLiteral("Type"), 100, false},
    {QStringLiteral("Disk Size"), 100, true}, {QStringLiteral("Free Space"), 100, true},
    {QStringLiteral("Attributes"), 60, false}};
// clang-format on

constexpr int kLargeIcon = 32;
constexpr int kSmallIcon = 16;

bool isDrivesWord(const std::string& value)
{
    // Compared case-insensitively, so any spelling of the drives word selects the drive list.
    return QString::fromStdString(value).compare(QLatin1String(kDrivesDirectory), Qt::CaseInsensitive) == 0;
}

// An absolute, cleaned form of Path, resolved against the current directory
// without changing it.
std::string absoluteFolder(const std::string& path)
{
    // Going through the Qt form lets QDir resolve "." and "..", while escaped bytes come back
    // unchanged.
    QString text = ToQtFileName(path);
    if (!QDir::isAbsolutePath(text))
        text = QDir::current().absoluteFilePath(text);
    return FromQtFileName(QDir::cleanPath(text));
}

} // namespace

TMFileExplorerModel::TMFileExplorerModel(QObject* parent) : QAbstractTableModel(parent), columns_(kStartColumns)
{}

int TMFileExplorerModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invisible root has rows and columns.
    return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

int TMFileExplorerModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QIcon TMFileExplorerModel::iconFor(const TExplorerItem& item) const
{
    // Icons are cached per MIME name, with one key for all drives, so each type asks the provider
    // and the theme only once. The theme name turns '/' into '-', so "text/plain" looks up
    // "text-plain", with the provider's generic icon as fallback.
    const QString key = item.kind == otDisk ? QStringLiteral("drive") : item.mimeName;
    const auto found = icons_.find(key);
    if (found != icons_.end())
        return found->second;
    const QFileIconProvider provider;
    QIcon fallback = provider.icon(item.kind == otDisk        ? QAbstractFileIconProvider::Drive
                                   : item.kind == otDirectory ? QAbstractFileIconProvider::Folder
                                                              : QAbstractFileIconProvider::File);
    QIcon icon = fallback;
    if (item.kind != otDisk && !item.mimeName.isEmpty()) {
        QString themeName = item.mimeName;
        themeName.replace(QLatin1Char('/'), QLatin1Char('-'));
        icon = QIcon::fromTheme(themeName, fallback);
    }
    icons_.emplace(key, icon);
    return icon;
}

QVariant TMFileExplorerModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(items_.size()))
        return {};
    const TExplorerItem& item = items_[static_cast<std::size_t>(index.row())];
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        // Column n above 0 shows sub[n - 1], the index capped at 5, so any column past the sixth
        // repeats sub[5].
        return column == 0 ? item.caption : item.sub[static_cast<std::size_t>(std::min(column - 1, 5))];
    case Qt::DecorationRole:
        return column == 0 ? QVariant(iconFor(item)) : QVariant();
    case Qt::TextAlignmentRole:
        if (column < static_cast<int>(columns_.size()) && columns_[static_cast<std::size_t>(column)].right)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    case Qt::ToolTipRole:
        return column == 0 ? item.sub[4] : QVariant();
    default:
        return {};
    }
}

QVariant TMFileExplorerModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(columns_.size()))
        return {};
    if (role == Qt::DisplayRole)
        return columns_[static_cast<std::size_t>(section)].caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(
            (columns_[static_cast<std::size_t>(section)].right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    return {};
}

void TMFileExplorerModel::SetColumns(const std::vector<TColumn>& columns)
{
    columns_ = columns;
    // FillList follows each column change with SetItems, whose model reset makes the views read
    // the new column count.
    emit headerDataChanged(Qt::Horizontal, 0, static_cast<int>(columns_.size()) - 1);
}

void TMFileExplorerModel::SetItems(std::vector<TExplorerItem> items)
{
    beginResetModel();
    items_ = std::move(items);
    endResetModel();
}

void TMFileExplorerModel::Sort(int column, int flag)
{
    // The rows are reordered in place and persistent indexes are remapped instead of resetting, so
    // selection and current item follow their rows.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> order(items_.size());
    std::iota(order.begin(), order.end(), 0);
    // stable_sort over row numbers keeps equal items in their old order; CompareExplorerItems
    // receives the column and the flag.
    std::stable_sort(order.begin(), order.end(), [this, column, flag](int a, int b) {
        return CompareExplorerItems(items_[static_cast<std::size_t>(a)], items_[static_cast<std::size_t>(b)], column,
                                    flag) < 0;
    });
    std::vector<TExplorerItem> sorted;
    sorted.reserve(items_.size());
    // newRow maps each old row to its new one: with order [2,0,1], old row 2 goes to 0, row 0 to 1
    // and row 1 to 2.
    std::vector<int> newRow(items_.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        sorted.push_back(std::move(items_[static_cast<std::size_t>(order[i])]));
        newRow[static_cast<std::size_t>(order[i])] = static_cast<int>(i);
    }
    items_ = std::move(sorted);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    for (const QModelIndex& index : from)
        to << this->index(newRow[static_cast<std::size_t>(index.row())], index.column());
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

TMFileExplorer::TMFileExplorer(QWidget* parent) : QWidget(parent), model_(new TMFileExplorerModel(this))
{
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    list_ = new QListView(this);
    tree_ = new QTreeView(this);
    tree_->setModel(model_);
    list_->setModel(model_);
    // Both views show one selection.
    QItemSelectionModel* own = list_->selectionModel();
    list_->setSelectionModel(tree_->selectionModel());
    delete own;
    tree_->setRootIsDecorated(false);
    tree_->setItemsExpandable(false);
    tree_->setUniformRowHeights(true);
    tree_->setAllColumnsShowFocus(true);
    tree_->setSortingEnabled(false);
    tree_->header()->setSectionsClickable(true);
    tree_->header()->setSortIndicatorShown(true);
    tree_->header()->setStretchLastSection(false);
    list_->setResizeMode(QListView::Adjust);
    stack_->addWidget(list_);
    stack_->addWidget(tree_);

    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(list_), static_cast<QAbstractItemView*>(tree_)}) {
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        // The filter catches key presses on both views for KeyAction.
        view->installEventFilter(this);
        connect(view, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { ItemClick(index.row()); });
        connect(view, &QAbstractItemView::doubleClicked, this,
                [this](const QModelIndex& index) { ItemDoubleClick(index.row()); });
        // The menu opens only over an item; the point is in viewport coordinates, where indexAt
        // works, and is mapped to the screen from there.
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& at) {
            const QModelIndex index = view->indexAt(at);
            if (index.isValid())
                ItemRightClick(index.row(), view->viewport()->mapToGlobal(at));
        });
    }
    // Header clicks drive ColumnClick, since the tree's own sorting is off.
    connect(tree_->header(), &QHeaderView::sectionClicked, this, &TMFileExplorer::ColumnClick);
    connect(tree_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TMFileExplorer::Change);

    SetMultiSelect(false);
    SetViewStyle(vsList);
    applyColumns();
}

bool TMFileExplorer::driveList() const
{
    return isDrivesWord(directory_);
}

void TMFileExplorer::SetDirectory(const std::string& value)
{
    // The drives word switches to the drive list without the folder checks.
    if (isDrivesWord(value)) {
        if (value == directory_)
            return;
        directory_ = value;
        FillList();
        return;
    }
    if (value.empty())
        return;
    // Folders are stored absolute with a trailing separator, so the same folder given another way
    // does not refill; a path that is not a directory is ignored.
    const std::string folder = AddPathSeparator(absoluteFolder(value));
    if (folder == directory_ || !IsDirectory(folder))
        return;
    directory_ = folder;
    FillList();
}

void TMFileExplorer::SetFileType(int fileType)
{
    // Each setter refills only when its value really changes.
    if (fileType == fileType_)
        return;
    fileType_ = fileType;
    FillList();
}

void TMFileExplorer::SetMask(const std::string& mask)
{
    if (mask == mask_)
        return;
    mask_ = mask;
    FillList();
}

void TMFileExplorer::applyColumns()
{
    const auto& columns = model_->Columns();
    for (std::size_t i = 0; i < columns.size(); ++i)
        tree_->header()->resizeSection(static_cast<int>(i), columns[i].width);
    // Flag 0 shows ascending, any other value descending.
    tree_->header()->setSortIndicator(sortColumn_, sortFlag_ == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TMFileExplorer::FillList()
{
    // The wait cursor covers the listing; it must be paired with the restoreOverrideCursor below.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // clickedFile_ named a row of the old list, so it is cleared.
    clickedFile_.clear();
    if (driveList()) {
        model_->SetColumns(kDriveColumns);
        model_->SetItems(ListDriveItems());
    } else {
        model_->SetColumns(kFolderColumns);
        model_->SetItems(directory_.empty() ? std::vector<TExplorerItem>{}
                                            : ListFolderItems(directory_, mask_, fileType_));
    }
    // Preset to 1 before ColumnClick(0): if column 0 is already the sort column the click toggles
    // it to 0 (ascending), otherwise column 0 is taken with flag 1. The drive list is left in its
    // listed order.
    sortFlag_ = 1;
    if (!driveList())
        ColumnClick(0);
    applyColumns();
    QApplication::restoreOverrideCursor();
    // Emitted after the refill so listeners see the new rows.
    emit Change();
}

void TMFileExplorer::ColumnClick(int column)
{
    if (column == sortColumn_) {
        // Clicking the sort column again toggles the flag; a new column starts with flag 1.
        sortFlag_ = sortFlag_ == 1 ? 0 : 1;
    } else {
        sortColumn_ = column;
        sortFlag_ = 1;
    }
    model_->Sort(sortColumn_, sortFlag_);
    tree_->header()->setSortIndicator(sortColumn_, sortFlag_ == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TMFileExplorer::UpOneLevel()
{
    if (driveList())
        return;
    // Example: "/home/user/" becomes "/home/user", the last '/' gives "/home"; "/home" has its
    // slash at 0 and gives "/"; an empty path or "/" goes to the drive list.
    const std::string folder = RemovePathSeparator(directory_);
    if (folder.empty() || directory_ == "/") {
        SetDirectory("Drives");
        return;
    }
    const std::size_t slash = folder.rfind('/');
    SetDirectory(slash == 0 ? "/" : folder.substr(0, slash));
}

std::vector<int> TMFileExplorer::selectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : tree_->selectionModel()->selectedRows(0))
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

int TMFileExplorer::SelectedCount() const
{
    const int selected = static_cast<int>(selectedRows().size());
    // With nothing selected every row is reported, so callers treat no selection as all.
    return selected > 0 ? selected : Count();
}

std::int64_t TMFileExplorer::SelectedSize() const
{
    std::int64_t total = 0;
    for (int row : selectedRows())
        total += Item(row).size;
    return total;
}

std::vector<std::string> TMFileExplorer::SelectedFilenames() const
{
    std::vector<std::string> names;
    for (int row : selectedRows())
        names.push_back(Item(row).path);
    return names;
}

std::string TMFileExplorer::SelectedFilenamesText() const
{
    std::string text;
    for (const std::string& name : SelectedFilenames())
        text += (text.empty() ? "" : ";") + name;
    return text;
}

int TMFileExplorer::SelectedTypes() const
{
    int types = 0;
    // Kinds are ORed, so the result holds each kind present in the selection.
    for (int row : selectedRows())
        types |= Item(row).kind;
    return types;
}

QString TMFileExplorer::About() const
{
    return QStringLiteral("File explorer list");
}

void TMFileExplorer::SetViewStyle(int style)
{
    // Out-of-range styles are clamped to vsIcon..vsReport. Report shows the tree; the icon and
    // list styles share the list view with different modes, icon sizes (32 or 16) and flow.
    viewStyle_ = std::clamp(style, static_cast<int>(vsIcon), static_cast<int>(vsReport));
    if (viewStyle_ == vsReport) {
        stack_->setCurrentWidget(tree_);
        return;
    }
    list_->setViewMode(viewStyle_ == vsIcon ? QListView::IconMode : QListView::ListMode);
    list_->setIconSize(
        QSize(viewStyle_ == vsIcon ? kLargeIcon : kSmallIcon, viewStyle_ == vsIcon ? kLargeIcon : kSmallIcon));
    list_->setFlow(viewStyle_ == vsList ? QListView::TopToBottom : QListView::LeftToRight);
    list_->setWrapping(true);
    list_->setMovement(QListView::Static);
    stack_->setCurrentWidget(list_);
}

void TMFileExplorer::SetMultiSelect(bool multiSelect)
{
    multiSelect_ = multiSelect;
    const auto mode = multiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection;
    list_->setSelectionMode(mode);
    tree_->setSelectionMode(mode);
}

QAbstractItemView* TMFileExplorer::CurrentView() const
{
    return viewStyle_ == vsReport ? static_cast<QAbstractItemView*>(tree_) : static_cast<QAbstractItemView*>(list_);
}

int TMFileExplorer::Count() const
{
    return static_cast<int>(model_->Items().size());
}

const TExplorerItem& TMFileExplorer::Item(int row) const
{
    return model_->Items().at(static_cast<std::size_t>(row));
}

int TMFileExplorer::IndexOfCaption(const QString& caption) const
{
    for (int row = 0; row < Count(); ++row)
        if (Item(row).caption == caption)
            return row;
    return -1;
}

bool TMFileExplorer::IsItemSelected(int row) const
{
    // The shared selection model answers for both views.
    return tree_->selectionModel()->isRowSelected(row, {});
}

void TMFileExplorer::SetItemSelected(int row, bool selected)
{
    if (row < 0 || row >= Count())
        return;
    const QModelIndex index = model_->index(row, 0);
    auto flags = (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) | QItemSelectionModel::Rows;
    // In single-selection mode Clear drops the previous selection first; the current index then
    // moves without changing the selection.
    if (selected && !multiSelect_)
        flags |= QItemSelectionModel::Clear;
    tree_->selectionModel()->select(index, flags);
    if (selected)
        tree_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

void TMFileExplorer::ClearSelection()
{
    tree_->selectionModel()->clearSelection();
}

void TMFileExplorer::ItemClick(int row)
{
    if (row >= 0 && row < Count())
        clickedFile_ = Item(row).path;
    emit Click();
}

void TMFileExplorer::ItemDoubleClick(int row)
{
    // DblClick is emitted for every call, before the row is checked.
    emit DblClick();
    if (row < 0 || row >= Count())
        return;
    // A copy, because SetDirectory refills the model and would invalidate a reference into it.
    const TExplorerItem item = Item(row);
    clickedFile_ = item.path;
    // Folders and drives are entered; other items run their default command only when
    // ContextAction is set.
    if (item.kind == otDirectory || item.kind == otDisk)
        SetDirectory(AddPathSeparator(item.path));
    else if (ContextAction)
        InvokeDefaultCommand(this, clickedFile_);
}

void TMFileExplorer::ItemRightClick(int row, const QPoint& globalPos)
{
    if (!ContextMenu || row < 0 || row >= Count())
        return;
    const std::vector<std::string> selected = SelectedFilenames();
    // Right-clicking outside the selection replaces it with that row; inside it the selection is
    // kept.
    if (std::find(selected.begin(), selected.end(), Item(row).path) == selected.end())
        ClearSelection();
    SetItemSelected(row, true);
    ItemClick(row);
    const std::vector<int> rows = selectedRows();
    // One row gets the single-file menu on clickedFile_; several get the multi-file menu with bare
    // names and the current folder, or "/" in the drive list.
    if (rows.size() < 2) {
        ShowFileContextMenu(this, globalPos, clickedFile_, ipPopup);
        return;
    }
    std::vector<std::string> names;
    for (int selectedRow : rows) {
        const std::string& path = Item(selectedRow).path;
        names.push_back(path.substr(path.rfind('/') + 1));
    }
    ShowFilesContextMenu(this, globalPos, driveList() ? "/" : directory_, names, ipPopup);
}

void TMFileExplorer::KeyAction(int key, Qt::KeyboardModifiers modifiers, bool& handled)
{
    handled = false;
    // Backspace or Ctrl+Up go up a level; Enter opens the current row when it is selected, else
    // the first selected row, and does nothing without a selection.
    if ((key == Qt::Key_Up && (modifiers & Qt::ControlModifier)) || key == Qt::Key_Backspace) {
        UpOneLevel();
        handled = true;
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        const QModelIndex current = tree_->selectionModel()->currentIndex();
        const std::vector<int> rows = selectedRows();
        if (!rows.empty()) {
            ItemDoubleClick(current.isValid() && IsItemSelected(current.row()) ? current.row() : rows.front());
            handled = true;
        }
    }
}

bool TMFileExplorer::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == list_ || watched == tree_)) {
        auto* key = static_cast<QKeyEvent*>(event);
        bool handled = false;
        KeyAction(key->key(), key->modifiers(), handled);
        // Handled keys are swallowed; all others go on to the view.
        if (handled)
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace morvel
