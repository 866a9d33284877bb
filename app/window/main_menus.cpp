/*
 * Builds the main window's menu bar and pop-up from one constexpr table, kRows. Each row is a
 * separator, a sub-menu or an action. Build walks the table in order and fills a TMenu-indexed
 * array of menus as it goes, so a sub-menu's row must come before the rows that go into it.
 * ShowChecks and BusyOffItems walk the same table again and reach the actions through the rows'
 * member pointers, so they need Build to have run first. The filter sub-menu is filled separately,
 * one exclusive checkable item per resampling-filter table row.
 */
#include "app/window/main_menus.h"

#include "app/window/main_window.h"
#include "app/dialogs/ui_hooks.h"
#include "imaging/resample.h"

#include <QActionGroup>
#include <QCursor>
#include <QMenu>
#include <QMenuBar>

#include <array>

namespace morvel {

namespace {

// The menu a row goes into, or the one it opens.
enum TMenu { None, Bar, File, View, Info, Popup, Image, Filter, kMenuCount };

// Bits that can be combined in TRow::flags.
enum TFlag {
    kToggle = 1,
    kOffWhileBusy = 2, // opens, codes or steps to another file
    kStartsOff = 4,    // until there is a page history to step through
};

// Build compares a row's key with this to decide whether to set a shortcut.
constexpr QKeyCombination kNoKey = Qt::Key_unknown;

using THandler = void (TForm1::*)();
using TItem = QAction* TMainMenus::*;
using TOption = bool TViewOptions::*;

// One table entry. Its kind follows from its fields: a null text makes a separator, an opens other
// than None makes a sub-menu, and anything else is an action stored through item.
struct TRow {
    TMenu in = None;
    const char* text = nullptr; // none: a separator
    TItem item = nullptr;
    THandler handler = nullptr;
    QKeyCombination key = kNoKey;
    int flags = 0;
    TOption option = nullptr; // the option a toggle copies its check mark into
    TMenu opens = None;
};

// A sub-menu row: the new menu is filed under opens so that later rows can name it as their in.
constexpr TRow menu(TMenu in, const char* text, TMenu opens)
{
    return {.in = in, .text = text, .opens = opens};
}

constexpr TRow separator(TMenu in)
{
    return {.in = in};
}

// An action row. Only this form can carry kOffWhileBusy or kStartsOff.
constexpr TRow item(TMenu in, const char* text, TItem item, THandler handler, QKeyCombination key = kNoKey,
                    int flags = 0)
{
    return {.in = in, .text = text, .item = item, .handler = handler, .key = key, .flags = flags};
}

// A checkable row. Its flags are exactly kToggle, so a toggle is never busy-off and never starts
// disabled.
constexpr TRow toggle(TMenu in, const char* text, TItem item, THandler handler, QKeyCombination key = kNoKey,
                      TOption option = nullptr)
{
    return {.in = in, .text = text, .item = item, .handler = handler, .key = key, .flags = kToggle, .option = option};
}

// The rows are in build order. Popup rows need no opening row because Build presets that menu.
// Some handlers appear twice: next1 and viewNextImage1 both run ViewNextImage1Click, and both
// password items run SetPassword1Click. info1 has neither a handler nor an option, so a click on
// it does nothing.
constexpr std::array kRows{
    menu(Bar, "&File", File),
    item(File, "&Open", &TMainMenus::open1, &TForm1::Open1Click, kNoKey, kOffWhileBusy),
    item(File, "&Encrypt", &TMainMenus::encrypt1, &TForm1::Encrypt1Click, kNoKey, kOffWhileBusy),
    item(File, "&Decrypt", &TMainMenus::decrypt1, &TForm1::Decrypt1Click, kNoKey, kOffWhileBusy),
    separator(File),
    item(File, "Copy", &TMainMenus::copy1, &TForm1::Copy1Click, Qt::Key_F5),
    item(File, "Move", &TMainMenus::move1, &TForm1::Move1Click, Qt::Key_F6),
    item(File, "Delete", &TMainMenus::delete1, &TForm1::Delete1Click, Qt::Key_Delete),
    separator(File),
    item(File, "Set Password", &TMainMenus::setPassword1, &TForm1::SetPassword1Click, kNoKey, kOffWhileBusy),
    item(File, "O&ptions", &TMainMenus::options1, &TForm1::Options1Click, Qt::Key_F2),
    item(File, "&Lists", &TMainMenus::lists1, &TForm1::Lists1Click, Qt::Key_F3),
    separator(File),
    item(File, "E&xit", &TMainMenus::exit1, &TForm1::Exit1Click),
    menu(Bar, "&View", View),
    item(View, "&Next", &TMainMenus::next1, &TForm1::ViewNextImage1Click, Qt::CTRL | Qt::Key_N, kOffWhileBusy),
    item(View, "&Previous", &TMainMenus::previous1, &TForm1::ViewPreviousImage1Click, Qt::CTRL | Qt::Key_B,
         kOffWhileBusy),
    menu(Bar, "&Info", Info),
    item(Info, "&About", &TMainMenus::about1, &TForm1::About1Click),
    item(Info, "&What's new?", &TMainMenus::whatsnew1, &TForm1::Whatsnew1Click),

    item(Popup, "View &Next", &TMainMenus::viewNextImage1, &TForm1::ViewNextImage1Click, kNoKey, kOffWhileBusy),
    item(Popup, "&View Previous", &TMainMenus::viewPreviousImage1, &TForm1::ViewPreviousImage1Click, kNoKey,
         kOffWhileBusy),
    separator(Popup),
    menu(Popup, "Image", Image),
    toggle(Image, "&AutoSize", &TMainMenus::autoSize1, &TForm1::AutoSize1Click, kNoKey, &TViewOptions::AutoSize),
    toggle(Image, "Zoom &out to fit", &TMainMenus::zoomOutToFit1, &TForm1::ZoomOutToFit1Click, kNoKey,
           &TViewOptions::ZoomOutToFit),
    toggle(Image, "Zoom &in to fit", &TMainMenus::zoomInToFit1, &TForm1::ZoomInToFit1Click, kNoKey,
           &TViewOptions::ZoomInToFit),
    toggle(Image, "Show name", &TMainMenus::showName1, &TForm1::ShowName1Click, kNoKey, &TViewOptions::ShowImageName),
    toggle(Image, "Show previous/next name", &TMainMenus::showPreviousNextName1, &TForm1::Showpreviousnextname1Click,
           kNoKey, &TViewOptions::ShowImageNextName),
    separator(Popup),
    toggle(Popup, "&Fullscreen", &TMainMenus::fullscreen1, &TForm1::Fullscreen1Click, Qt::Key_F12),
    toggle(Popup, "&Hide Status", &TMainMenus::hideStatus1, &TForm1::HideStatus1Click, Qt::Key_F11),
    item(Popup, "Clear 2 row text", &TMainMenus::clear2RowText1, &TForm1::Clear2RowText1Click, Qt::Key_F8),
    toggle(Popup, "Stay on &top", &TMainMenus::stayOnTop1, &TForm1::Stayontop1Click, kNoKey,
           &TViewOptions::StayInFront),
    separator(Popup),
    toggle(Popup, "&Slideshow", &TMainMenus::slideshow1, &TForm1::Slideshow1Click, Qt::Key_F9),
    menu(Popup, "&Filter", Filter),
    separator(Popup),
    item(Popup, "Set &Password", &TMainMenus::setPassword2, &TForm1::SetPassword1Click, kNoKey, kOffWhileBusy),
    separator(Popup),
    item(Popup, "Info", &TMainMenus::info1, nullptr),
    separator(Popup),
    item(Popup, "Back", &TMainMenus::back1, &TForm1::Zurck1Click, kNoKey, kStartsOff),
    item(Popup, "Forward", &TMainMenus::forward1, &TForm1::Forward1Click, kNoKey, kStartsOff),
    separator(Popup),
    item(Popup, "E&xit", &TMainMenus::exit2, &TForm1::Exit1Click),
};

// Runs the row's work for a click on Action; no exception leaves the slot.
void bind(TForm1& form, QAction* action, const TRow& row)
{
    // A row with nothing to run gets no connection at all.
    if (!row.handler && !row.option)
        return;
    // The form is the connection's context, so the slot is dropped when the form is destroyed. The
    // option is written before the handler runs, so the handler already sees the new value; for
    // example, AutoSize1Click calls FormResize after AutoSize holds the new check state.
    QObject::connect(action, &QAction::triggered, &form, [&form, action, row] {
        Guarded(&form, [&form, action, row] {
            if (row.option)
                form.Options().*row.option = action->isChecked();
            if (row.handler)
                (form.*row.handler)();
        });
    });
}

} // namespace

void TMainMenus::Build(TForm1& form)
{
    QMenuBar* bar = form.menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    popupMenu1 = new QMenu(&form);
    popupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Starts all null. The Bar slot stays null because menu-bar rows go through bar directly.
    std::array<QMenu*, kMenuCount> menus{};
    menus[Popup] = popupMenu1;
    for (const TRow& row : kRows) {
        // This is null for Bar rows. Only sub-menu rows use Bar, and they take the bar->addMenu
        // branch.
        QMenu* in = menus[row.in];
        if (!row.text) {
            in->addSeparator();
        } else if (row.opens != None) {
            const QString text = QString::fromLatin1(row.text);
            menus[row.opens] = row.in == Bar ? bar->addMenu(text) : in->addMenu(text);
        } else {
            QAction* action = in->addAction(QString::fromLatin1(row.text));
            if (row.key != kNoKey)
                action->setShortcut(row.key);
            action->setCheckable(row.flags & kToggle);
            // Back and Forward start disabled; PageViewer1HistoryChange later enables them through
            // EnableHistorySteps.
            action->setEnabled(!(row.flags & kStartsOff));
            // Stores the action in the TMainMenus member the row names, so window code can reach
            // it by that name.
            this->*row.item = action;
            bind(form, action, row);
        }
    }
    image1 = menus[Image];
    filter1 = menus[Filter];

    // The pop-up's shortcuts work while the pop-up is closed.
    form.addActions(popupMenu1->actions());
    // The pop-up's action list holds the Image sub-menu only as one menu action, so the Image
    // toggles are added to the form as well to keep their shortcuts live.
    form.addActions(image1->actions());
    // The window itself opens the pop-up on a context-menu request; the constructor attaches it to
    // the picture separately.
    PopUpOn(&form);
    buildFilterMenu(form);
    // This must follow buildFilterMenu, because CheckFilter looks in filterMenuItems_.
    ShowChecks(form.Options());
}

void TMainMenus::buildFilterMenu(TForm1& form)
{
    // A QActionGroup is exclusive by default, so checking one filter item unchecks the others;
    // CheckFilter relies on that.
    filterGroup_ = new QActionGroup(filter1);
    for (std::size_t row = 0; row < ResamplingFilterTable.size(); ++row) {
        QAction* item = filter1->addAction(QString::fromLatin1(ResamplingFilterTable[row].name));
        item->setCheckable(true);
        // The item's data and the tag both hold the table row; FilterItemClick receives it as its
        // row.
        item->setData(static_cast<int>(row));
        filterGroup_->addAction(item);
        const int tag = static_cast<int>(row);
        QObject::connect(item, &QAction::triggered, &form,
                         [&form, tag] { Guarded(&form, [&form, tag] { form.FilterItemClick(tag); }); });
        // The vector's index equals the table row, which is what CheckFilter indexes by.
        filterMenuItems_.push_back(item);
    }
}

void TMainMenus::PopUpOn(QWidget* widget) const
{
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    QMenu* popup = popupMenu1;
    // The requested point is in widget coordinates, so the global cursor position is used instead.
    // The pop-up is the connection's context.
    QObject::connect(widget, &QWidget::customContextMenuRequested, popup,
                     [popup](const QPoint&) { popup->popup(QCursor::pos()); });
}

void TMainMenus::ShowChecks(const TViewOptions& options)
{
    for (const TRow& row : kRows)
        if (row.option)
            (this->*row.item)->setChecked(options.*row.option);
    CheckFilter(options.ResampleFilterIndex);
}

bool TMainMenus::CheckFilter(int row)
{
    // A negative index or one at or past the item count, for example a ResampleFilterIndex read
    // from settings, checks nothing and returns false.
    if (row < 0 || row >= static_cast<int>(filterMenuItems_.size()))
        return false;
    filterMenuItems_[static_cast<std::size_t>(row)]->setChecked(true);
    return true;
}

// In table order these are open1, encrypt1, decrypt1, setPassword1, next1, previous1,
// viewNextImage1, viewPreviousImage1 and setPassword2. Before Build every one of them is null.
std::vector<QAction*> TMainMenus::BusyOffItems()
{
    std::vector<QAction*> items;
    for (const TRow& row : kRows)
        if (row.flags & kOffWhileBusy)
            items.push_back(this->*row.item);
    return items;
}

} // namespace morvel
