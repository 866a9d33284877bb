#pragma once
// The main window's menus: the menu bar "MainMenu1" and the pop-up
// "PopupMenu1" (on the window and the picture) with its "Image" and "&Filter"
// sub-menus. The items are one table in main_menus.cpp that says, once per
// item, where it goes, its text and shortcut, the option it toggles and the
// window's handler it runs; the items are kept here under the names the
// window knows them by.

#include "app/core/view_options.h"

#include <vector>

class QAction;
class QActionGroup;
class QMenu;
class QWidget;

namespace morvel {

class TForm1;

class TMainMenus {
public:
    TMainMenus() = default;
    TMainMenus(const TMainMenus&) = delete;
    TMainMenus& operator=(const TMainMenus&) = delete;

    // Fills Form's menu bar and pop-up and binds every item: an option
    // toggle first copies its check mark into Form's options, then the
    // item's handler runs. The check marks show Form's options.
    void Build(TForm1& form);
    // The pop-up opens at the cursor when Widget asks for its context menu.
    void PopUpOn(QWidget* widget) const;

    // The option toggles' and the filter's check marks as Options say.
    void ShowChecks(const TViewOptions& options);
    // Checks the filter item of Row alone; false for a row the menu lacks.
    bool CheckFilter(int row);
    // The items that open, code or step to another file: off while a job
    // runs.
    std::vector<QAction*> BusyOffItems();

    QMenu* popupMenu1 = nullptr;
    QMenu* image1 = nullptr;
    QMenu* filter1 = nullptr;
    QAction* open1 = nullptr;
    QAction* encrypt1 = nullptr;
    QAction* decrypt1 = nullptr;
    QAction* copy1 = nullptr;
    QAction* move1 = nullptr;
    QAction* delete1 = nullptr;
    QAction* setPassword1 = nullptr;
    QAction* options1 = nullptr;
    QAction* lists1 = nullptr;
    QAction* exit1 = nullptr;
    QAction* next1 = nullptr;
    QAction* previous1 = nullptr;
    QAction* about1 = nullptr;
    QAction* whatsnew1 = nullptr;
    QAction* viewNextImage1 = nullptr;
    QAction* viewPreviousImage1 = nullptr;
    QAction* autoSize1 = nullptr;
    QAction* zoomOutToFit1 = nullptr;
    QAction* zoomInToFit1 = nullptr;
    QAction* showName1 = nullptr;
    QAction* showPreviousNextName1 = nullptr;
    QAction* fullscreen1 = nullptr;
    QAction* hideStatus1 = nullptr;
    QAction* clear2RowText1 = nullptr;
    QAction* stayOnTop1 = nullptr;
    QAction* slideshow1 = nullptr;
    QAction* setPassword2 = nullptr;
    QAction* info1 = nullptr;
    QAction* back1 = nullptr;
    QAction* forward1 = nullptr;
    QAction* exit2 = nullptr;

private:
    void buildFilterMenu(TForm1& form);

    std::vector<QAction*> filterMenuItems_; // by row of the resample-filter table
    QActionGroup* filterGroup_ = nullptr;
};

} // namespace morvel
