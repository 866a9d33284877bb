/*
 * Checks the main window's menu bar and pop-up menu by flattening each menu tree into text lines
 * and comparing them with a fixed list. Each test gets a new TForm1 from the fixture. Items are
 * found by exact text among the window's own actions, so finding a pop-up item also proves the
 * window holds that action. Other tests cover the items a job turns off, the toggles that copy
 * their check into the window's view options and back, ShowChecks mirroring options onto check
 * marks, the stay-on-top window flag, and the filter submenu keeping one checked row tied to
 * ResampleFilterIndex.
 */
#include "app/window/main_menus.h"
#include "app/window/main_window.h"
#include "app/core/view_options.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace morvel::test {
namespace {

// One line per item: its menu path, text, shortcut and whether it is a
// toggle; a separator is "-".
void describe(const QList<QAction*>& actions, const std::string& path, std::vector<std::string>& lines)
{
    // Items are described in the order Qt holds them, so the line list records menu order as well
    // as content.
    for (QAction* action : actions) {
        if (action->isSeparator()) {
            // A separator line still carries its path, so "&File > -" places the separator inside
            // its submenu.
            lines.push_back(path + "-");
            continue;
        }
        // Text keeps its ampersand mnemonics, so "&File" and "File" count as different items.
        std::string line = path + action->text().toStdString();
        // PortableText gives a fixed, platform-independent form such as "Ctrl+N", so the expected
        // strings hold on any system.
        if (!action->shortcut().isEmpty())
            line += " [" + action->shortcut().toString(QKeySequence::PortableText).toStdString() + "]";
        if (action->isCheckable())
            line += " (toggle)";
        lines.push_back(line);
        // A submenu's items follow their parent's own line, with the parent's text and " > " as
        // prefix, e.g. "&View > &Next [Ctrl+N]"; the prefix has no shortcut or toggle mark.
        if (action->menu())
            describe(action->menu()->actions(), path + action->text().toStdString() + " > ", lines);
    }
}

class MainMenus : public ::testing::Test {
protected:
    std::unique_ptr<TForm1> form = std::make_unique<TForm1>();

    // Looks the pop-up up by object name; it is nullptr when the window has no such child.
    QMenu* popup() const { return form->findChild<QMenu*>(QStringLiteral("PopupMenu1")); }

    // Searches only the actions added to the window itself, not menu entries, and returns the
    // first exact match, ampersands included, or nullptr; tests that dereference the result
    // directly rely on the item existing.
    QAction* windowItem(const QString& text) const
    {
        for (QAction* action : form->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }
};

TEST_F(MainMenus, TheMenuBarHoldsItsItemsInTheirOrder)
{
    EXPECT_EQ(form->menuBar()->objectName(), "MainMenu1");
    std::vector<std::string> lines;
    describe(form->menuBar()->actions(), "", lines);
    const std::vector<std::string> expected{
        "&File",
        "&File > &Open",
        "&File > &Encrypt",
        "&File > &Decrypt",
        "&File > -",
        "&File > Copy [F5]",
        "&File > Move [F6]",
        "&File > Delete [Del]",
        "&File > -",
        "&File > Set Password",
        "&File > O&ptions [F2]",
        "&File > &Lists [F3]",
        "&File > -",
        "&File > E&xit",
        "&View",
        "&View > &Next [Ctrl+N]",
        "&View > &Previous [Ctrl+B]",
        "&Info",
        "&Info > &About",
        "&Info > &What's new?",
    };
    // Whole-list comparison: an added, dropped or reordered item fails the test.
    EXPECT_EQ(lines, expected);
}

TEST_F(MainMenus, ThePopUpHoldsItsItemsInTheirOrder)
{
    // Stops the test before a null pop-up would be read.
    ASSERT_NE(popup(), nullptr);
    std::vector<std::string> lines;
    describe(popup()->actions(), "", lines);
    const std::vector<std::string> expected{
        "View &Next",
        "&View Previous",
        "-",
        "Image",
        "Image > &AutoSize (toggle)",
        "Image > Zoom &out to fit (toggle)",
        "Image > Zoom &in to fit (toggle)",
        "Image > Show name (toggle)",
        "Image > Show previous/next name (toggle)",
        "-",
        "&Fullscreen [F12] (toggle)",
        "&Hide Status [F11] (toggle)",
        "Clear 2 row text [F8]",
        "Stay on &top (toggle)",
        "-",
        "&Slideshow [F9] (toggle)",
        "&Filter",
        "&Filter > No Filter (toggle)",
        "&Filter > BiCubic (toggle)",
        "&Filter > Mitchell (opt.) (toggle)",
        "&Filter > Box (toggle)",
        "&Filter > Triangle (toggle)",
        "&Filter > Hermite (toggle)",
        "&Filter > Bell (toggle)",
        "&Filter > Bell (ASM) (toggle)",
        "&Filter > B-Spline (toggle)",
        "&Filter > Lanczos3 (toggle)",
        "&Filter > Mitchell (toggle)",
        "-",
        "Set &Password",
        "-",
        "Info",
        "-",
        "Back",
        "Forward",
        "-",
        "E&xit",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(MainMenus, ThePopUpsShortcutsWorkWhileItIsClosed)
{
    // A closed pop-up is not shown, and Qt fires an action's shortcut only through a widget that
    // holds the action, so each of these items must also be among the window's own actions.
    for (const char* text : {"&Fullscreen", "&Hide Status", "Clear 2 row text", "&Slideshow", "&AutoSize",
                             "Show previous/next name", "E&xit"})
        EXPECT_NE(windowItem(QString::fromLatin1(text)), nullptr) << text;
}

TEST_F(MainMenus, BackAndForwardStartOff)
{
    // Both history items are disabled on a new window.
    EXPECT_FALSE(windowItem(QStringLiteral("Back"))->isEnabled());
    EXPECT_FALSE(windowItem(QStringLiteral("Forward"))->isEnabled());
}

TEST_F(MainMenus, AJobTurnsOffTheItemsThatOpenCodeOrStep)
{
    std::vector<std::string> texts;
    for (QAction* item : form->Menus().BusyOffItems())
        texts.push_back(item->text().toStdString());
    // Order counts: the menu-bar items come first, then their pop-up counterparts such as "View
    // &Next" and "Set &Password".
    EXPECT_EQ(texts, (std::vector<std::string>{"&Open", "&Encrypt", "&Decrypt", "Set Password", "&Next", "&Previous",
                                               "View &Next", "&View Previous", "Set &Password"}));
}

TEST_F(MainMenus, EachOptionToggleCopiesItsCheckIntoItsOption)
{
    // Pairs item text with a pointer to a bool member of TViewOptions, so one loop checks every
    // toggle.
    struct Case {
        const char* text;
        bool TViewOptions::*option;
    };
    const Case cases[] = {
        {"&AutoSize", &TViewOptions::AutoSize},
        {"Zoom &out to fit", &TViewOptions::ZoomOutToFit},
        {"Zoom &in to fit", &TViewOptions::ZoomInToFit},
        {"Show name", &TViewOptions::ShowImageName},
        {"Show previous/next name", &TViewOptions::ShowImageNextName},
        {"Stay on &top", &TViewOptions::StayInFront},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QAction* item = windowItem(QString::fromLatin1(c.text));
        ASSERT_NE(item, nullptr);
        // A copy, so later comparisons are against the options as they were before the click.
        const TViewOptions before = form->Options();
        EXPECT_EQ(item->isChecked(), before.*c.option) << "the check shows the option from the start";
        // trigger() flips a checkable action's check and emits triggered, as a click would.
        item->trigger();
        EXPECT_EQ(form->Options().*c.option, item->isChecked());
        TViewOptions expected = before;
        expected.*c.option = item->isChecked();
        // Comparing the whole struct catches a toggle that writes the wrong field as well.
        EXPECT_EQ(form->Options(), expected) << "no other option changes";
        // The second click restores both check and option, so every case starts from the window as
        // the first found it.
        item->trigger();
        EXPECT_EQ(form->Options(), before);
    }
}

TEST_F(MainMenus, EachCheckMarkShowsItsOption)
{
    struct Case {
        QAction* TMainMenus::*item;
        bool TViewOptions::*option;
    };
    const Case cases[] = {
        {&TMainMenus::autoSize1, &TViewOptions::AutoSize},
        {&TMainMenus::zoomOutToFit1, &TViewOptions::ZoomOutToFit},
        {&TMainMenus::zoomInToFit1, &TViewOptions::ZoomInToFit},
        {&TMainMenus::showName1, &TViewOptions::ShowImageName},
        {&TMainMenus::showPreviousNextName1, &TViewOptions::ShowImageNextName},
        {&TMainMenus::stayOnTop1, &TViewOptions::StayInFront},
    };
    TMainMenus& menus = form->Menus();
    for (const Case& shown : cases) {
        // A default TViewOptions in which the inner loop sets exactly one of the six flags; for
        // zoomOutToFit1 only ZoomOutToFit is true.
        TViewOptions options;
        for (const Case& c : cases)
            options.*c.option = c.option == shown.option;
        menus.ShowChecks(options);
        for (const Case& c : cases)
            EXPECT_EQ((menus.*c.item)->isChecked(), c.option == shown.option) << (menus.*c.item)->text().toStdString();
    }
    TViewOptions options;
    // Index 3 must check the fourth filter row and uncheck the first, so rows are counted from
    // zero.
    options.ResampleFilterIndex = 3;
    menus.ShowChecks(options);
    EXPECT_TRUE(menus.filter1->actions()[3]->isChecked());
    EXPECT_FALSE(menus.filter1->actions()[0]->isChecked());
}

TEST_F(MainMenus, StayOnTopSwitchesTheWindowsStyle)
{
    QAction* item = windowItem(QStringLiteral("Stay on &top"));
    item->trigger();
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    item->trigger();
    EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(MainMenus, AFilterItemIsTheOneCheckedFilter)
{
    QMenu* filters = nullptr;
    // Finds the filter submenu through the pop-up's "&Filter" item; the last match wins and it
    // stays null if there is none.
    for (QAction* action : popup()->actions())
        if (action->text() == "&Filter")
            filters = action->menu();
    ASSERT_NE(filters, nullptr);
    const QList<QAction*> items = filters->actions();
    EXPECT_TRUE(items[0]->isChecked()) << "the first filter is the default";
    // Clicking row 6 sets the index to 6 and leaves only that row checked, so the filters are
    // exclusive.
    items[6]->trigger();
    EXPECT_EQ(form->Options().ResampleFilterIndex, 6);
    for (int row = 0; row < items.size(); ++row)
        EXPECT_EQ(items[row]->isChecked(), row == 6) << row;
    // The programmatic click moves the check just as the menu click did.
    form->FilterItemClick(2);
    EXPECT_TRUE(items[2]->isChecked());
    EXPECT_FALSE(items[6]->isChecked());
    // An out-of-range row leaves the index at 2, the last valid choice.
    form->FilterItemClick(99); // no such row: nothing changes
    EXPECT_EQ(form->Options().ResampleFilterIndex, 2);
}

} // namespace
} // namespace morvel::test
