/*
 * Modeless dialog over the navigator's browse list (combo row 0) and its session lists (rows 1 to
 * 9). Refresh rebuilds the list widget from the navigator whenever the combo changes or the dialog
 * shows, then selects the file the core is showing. Each item keeps its raw name under kPathRole,
 * and entry() reads that back for viewing, matching and transfers. The copy and move buttons
 * borrow the shared TCopyDlg for a target folder and run one TTransferBatch per click. A move then
 * keeps only the entries that stayed behind.
 */
#include "app/dialogs/lists_dialog.h"

#include "app/dialogs/copy_dialog.h"
#include "app/core/encrypted_names.h"
#include "app/jobs/file_transfer.h"
#include "app/core/file_navigator.h"
#include "app/core/viewing_core.h"
#include "components/widgets/encoding/qt_file_names.h"
#include "app/dialogs/ui_hooks.h"
#include "components/base/file_utils.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace morvel {

namespace {

// entry() reads the bytes stored here instead of the displayed text, so comparisons and transfers
// use the name exactly as the navigator holds it.
constexpr int kPathRole = Qt::UserRole;

} // namespace

TLists_Dlg::TLists_Dlg(TFileNavigator& navigator, const TViewingCore& core, TCopyDlg& copy, QWidget* parent)
    : QDialog(parent), navigator_(navigator), core_(core), copy_(copy)
{
    setObjectName(QStringLiteral("Lists_Dlg"));
    setWindowTitle(QStringLiteral("Lists"));
    setModal(false);
    CB_Lists = new QComboBox(this);
    CB_Lists->addItem(QStringLiteral("current filelist"));
    // Rows 1 to 9 are the numbers passed to SessionList; row 0 is the browse list.
    for (int n = 1; n <= 9; ++n)
        CB_Lists->addItem(QStringLiteral("List %1").arg(n));
    CB_Lists->setCurrentIndex(0);
    LB_Lists = new QListWidget(this);
    Btn_View = new QPushButton(QStringLiteral("View selected file"), this);
    Btn_EmptyList = new QPushButton(QStringLiteral("Clear List"), this);
    Btn_CopyList = new QPushButton(QStringLiteral("Copy files"), this);
    Btn_MoveList = new QPushButton(QStringLiteral("Move files"), this);
    auto* hint = new QLabel(QStringLiteral("Press 1-9 while viewing a file to add it to the list 1-9."), this);
    hint->setWordWrap(true);

    auto* layout = new QGridLayout(this);
    layout->addWidget(CB_Lists, 0, 0, 1, 2);
    layout->addWidget(LB_Lists, 1, 0, 1, 2);
    layout->addWidget(Btn_View, 2, 0);
    layout->addWidget(Btn_EmptyList, 2, 1);
    layout->addWidget(Btn_CopyList, 3, 0);
    layout->addWidget(Btn_MoveList, 3, 1);
    layout->addWidget(hint, 4, 0, 1, 2);
    resize(420, 360);

    // Refresh is connected directly, without the Guarded wrapper the buttons get.
    connect(CB_Lists, &QComboBox::currentIndexChanged, this, &TLists_Dlg::Refresh);
    // Each handler runs inside Guarded, so an exception is shown as a message with this dialog as
    // parent and does not unwind through Qt's event loop.
    auto guarded = [this](void (TLists_Dlg::*handler)()) {
        return [this, handler] { Guarded(this, [this, handler] { (this->*handler)(); }); };
    };
    connect(Btn_View, &QPushButton::clicked, this, guarded(&TLists_Dlg::Btn_ViewClick));
    connect(LB_Lists, &QListWidget::itemDoubleClicked, this, guarded(&TLists_Dlg::Btn_ViewClick));
    connect(Btn_EmptyList, &QPushButton::clicked, this, guarded(&TLists_Dlg::Btn_EmptyListClick));
    connect(Btn_CopyList, &QPushButton::clicked, this, guarded(&TLists_Dlg::Btn_CopyListClick));
    connect(Btn_MoveList, &QPushButton::clicked, this, guarded(&TLists_Dlg::Btn_MoveListClick));
}

void TLists_Dlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CB_Lists->setFocus();
    // The navigator's lists can change while this modeless dialog is hidden, so every show
    // rebuilds the view.
    Refresh();
}

std::string TLists_Dlg::entry(int row) const
{
    const QListWidgetItem* item = LB_Lists->item(row);
    // A row with no item gives an empty string.
    return item ? item->data(kPathRole).toByteArray().toStdString() : std::string();
}

void TLists_Dlg::Refresh()
{
    LB_Lists->clear();
    const int row = CB_Lists->currentIndex();
    const std::vector<std::string>* shown = nullptr;
    // Row 0, or -1 on an empty combo, shows the browse list read-only, with clearing, copying and
    // moving disabled.
    if (row <= 0) {
        shown = &navigator_.Files();
        for (QPushButton* button : {Btn_EmptyList, Btn_CopyList, Btn_MoveList})
            button->setEnabled(false);
    } else if ((shown = navigator_.SessionList(row))) {
        for (QPushButton* button : {Btn_EmptyList, Btn_CopyList, Btn_MoveList})
            button->setEnabled(true);
    }
    if (!shown)
        return;
    for (const std::string& name : *shown) {
        auto* item = new QListWidgetItem(ToQtFileName(name), LB_Lists);
        item->setData(kPathRole, QByteArray::fromStdString(name));
    }
    // Only the first entry equal to the core's current file is selected.
    for (int i = 0; i < LB_Lists->count(); ++i)
        if (entry(i) == core_.CurrentFile()) {
            LB_Lists->setCurrentRow(i);
            break;
        }
}

void TLists_Dlg::Btn_ViewClick()
{
    const int row = LB_Lists->currentRow();
    // A current row that is not also selected does nothing.
    if (row < 0 || !LB_Lists->item(row)->isSelected())
        return;
    const std::string name = entry(row);
    if (OnView)
        OnView(name);
    close();
}

void TLists_Dlg::Btn_EmptyListClick()
{
    // The clear button is disabled on row 0, so only session lists reach this path.
    if (std::vector<std::string>* list = navigator_.SessionList(CB_Lists->currentIndex()))
        list->clear();
    Refresh();
}

void TLists_Dlg::Btn_CopyListClick()
{
    transferList(false);
}

void TLists_Dlg::Btn_MoveListClick()
{
    transferList(true);
}

void TLists_Dlg::transferList(bool move)
{
    // The shared copy dialog is relabelled on every call, so its text always matches the action
    // just asked for.
    TCopyDlg& dialog = copy_;
    dialog.Lbl_Message->setText(move ? QStringLiteral("move files to") : QStringLiteral("copy files to"));
    dialog.setWindowTitle(move ? QStringLiteral("Move") : QStringLiteral("Copy"));
    if (RunModal(dialog) != QDialog::Accepted)
        return;
    const std::string folder = FromQtFileName(dialog.CB_Directory->currentText());
    // An empty or non-directory folder stops the run before any file is touched.
    if (folder.empty() || !IsDirectory(folder)) {
        ShowMessage(this, QStringLiteral("Please select a directory!"));
        return;
    }

    // Entries whose file stayed where it was (skipped or failed) stay listed.
    std::vector<std::string> stayed;
    // One batch covers the whole list, so it can tell when two entries aim at the same target.
    TTransferBatch batch(move ? TTransferMode::Move : TTransferMode::Copy);
    for (int row = 0; row < LB_Lists->count(); ++row) {
        const std::string source = entry(row);
        // Only the file name is kept. For example, a/x.jpg and b/x.jpg both map to folder/x.jpg,
        // so the second one hits AlreadyWritten.
        const std::string target = AddPathSeparator(folder) + ExtractFileName(source);
        if (const std::string written = batch.AlreadyWritten(target); !written.empty()) {
            ShowMessage(this, QStringLiteral("Skipped ") + ToQtFileName(source) + QStringLiteral(": ") +
                                  ToQtFileName(written));
            stayed.push_back(source);
            continue;
        }
        // Declining the replace question keeps the entry listed. Replaceable is passed through to
        // the transfer.
        const TOverwriteAnswer answer = AskToReplace(this, source, target);
        if (!answer.Go) {
            stayed.push_back(source);
            continue;
        }
        if (const TTransferResult result = batch.Transfer(source, target, answer.Replaceable); !result.ok) {
            ShowMessage(this, QStringLiteral("Error: ") + QString::fromLocal8Bit(result.message));
            stayed.push_back(source);
        }
    }
    // Only a move rewrites the list. If five entries ran and one was declined and one failed, the
    // list is left holding those two.
    if (move) {
        if (std::vector<std::string>* list = navigator_.SessionList(CB_Lists->currentIndex()))
            *list = stayed;
        Refresh();
    }
}

} // namespace morvel
