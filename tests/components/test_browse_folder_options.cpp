// The folder browser's options and events, and the help button of the
// directory edit's browser.
#include "components/base/app_help.h"
#include "components/widgets/dialogs/browse_folder.h"
#include "components/widgets/dialogs/browse_folder_dlg.h"
#include "tests/components/scratch_folder.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include <filesystem>

namespace morvel {
namespace {

using test::ScratchFolder;

// Returns the first button in the dialog's button box whose role is AcceptRole, or null when the
// box has none. The dialog must contain a QDialogButtonBox, because the lookup's result is used
// without a check.
QAbstractButton* okButton(QFileDialog& dialog)
{
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    for (QAbstractButton* button : buttons->buttons())
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
            return button;
    return nullptr;
}

// True only when a child with this object name exists and would be visible whenever the dialog is.
// isVisibleTo judges against the dialog, so the answer doesn't depend on whether the dialog itself
// is showing.
bool shown(QFileDialog& dialog, const char* name)
{
    auto* widget = dialog.findChild<QWidget*>(QLatin1String(name));
    return widget && widget->isVisibleTo(&dialog);
}

// Each case builds a fresh browser, so no option carries over from the case before. Runner
// inspects the dialog that Execute built and answers Rejected, so Execute must return false; ran
// proves Runner was reached at all.
TEST(BrowseFolderOptions, OptionsShapeTheDialog)
{
    // Each row pairs an Options word with four expectations: whether the new-folder button, the
    // file-name edit and the status label are visible, and whether ShowDirsOnly is set. Only
    // boBrowseIncludeFiles clears dirsOnly.
    const struct {
        const char* why;
        unsigned options;
        bool newFolder, editBox, status, dirsOnly;
    } cases[] = {
        {"the default: new style", boNewDialogStyle | boNoTranslateTargets, true, false, false, true},
        {"the old style has no new-folder button", 0, false, false, false, true},
        {"new style without the button", boNewDialogStyle | boNoNewFolderButton, false, false, false, true},
        {"an edit box", boEditBox, false, true, false, true},
        {"a status line", boStatusText, false, false, true, true},
        {"files too", boBrowseIncludeFiles, false, false, false, false},
    };
    for (const auto& c : cases) {
        TMvBrowseFolder browse;
        browse.Options = c.options;
        bool ran = false;
        browse.Runner = [&](QFileDialog& dialog) {
            ran = true;
            EXPECT_EQ(shown(dialog, "newFolderButton"), c.newFolder) << c.why;
            EXPECT_EQ(shown(dialog, "fileNameEdit"), c.editBox) << c.why;
            EXPECT_EQ(shown(dialog, "statusText"), c.status) << c.why;
            EXPECT_EQ(dialog.testOption(QFileDialog::ShowDirsOnly), c.dirsOnly) << c.why;
            return static_cast<int>(QDialog::Rejected);
        };
        EXPECT_FALSE(browse.Execute());
        EXPECT_TRUE(ran);
    }
}

// OnSelChanged reports the starting folder before OnInitialized runs, then reports again on each
// setDirectory. The sequence "open", "locked", "open" gives three reports, with "locked" second.
TEST(BrowseFolderOptions, TheSelectionEventDecidesTheOkButtonAndTheStatusLine)
{
    ScratchFolder dir;
    std::filesystem::create_directories(dir / "open");
    std::filesystem::create_directories(dir / "locked");
    TMvBrowseFolder browse;
    browse.Directory = QString::fromStdString(dir / "open");
    browse.Options |= boStatusText;
    std::vector<QString> selected;
    int initialized = 0;
    browse.OnInitialized = [&](TMvBrowseFolder*, QFileDialog& dialog) {
        ++initialized;
        // The first folder is already reported and shown.
        EXPECT_EQ(selected.size(), 1u);
        EXPECT_TRUE(okButton(dialog)->isEnabled());
    };
    browse.OnSelChanged = [&](TMvBrowseFolder*, const QString& folder, bool& enableOK) {
        selected.push_back(folder);
        if (folder.endsWith(QStringLiteral("locked")))
            enableOK = false;
    };
    browse.OnStatusText = [&](TMvBrowseFolder*, const QString& folder, QString& text) {
        if (folder.endsWith(QStringLiteral("open")))
            text = QStringLiteral("open: ") + text;
    };
    browse.Runner = [&](QFileDialog& dialog) {
        auto* status = dialog.findChild<QLabel*>(QStringLiteral("statusText"));
        EXPECT_TRUE(status->text().startsWith(QStringLiteral("open: ")));
        dialog.setDirectory(QString::fromStdString(dir / "locked"));
        EXPECT_FALSE(okButton(dialog)->isEnabled());
        EXPECT_EQ(status->text(), QString::fromStdString(dir / "locked"));
        dialog.setDirectory(QString::fromStdString(dir / "open"));
        EXPECT_TRUE(okButton(dialog)->isEnabled());
        return static_cast<int>(QDialog::Rejected);
    };
    browse.Execute();
    EXPECT_EQ(initialized, 1);
    ASSERT_EQ(selected.size(), 3u);
    EXPECT_EQ(selected[1], QString::fromStdString(dir / "locked"));
}

// The two 60-character components make the path far wider than a 300-pixel dialog. The expected
// text holds "..." yet keeps "/leaf", so the shortening removes from inside the path, not from its
// end.
TEST(BrowseFolderOptions, TheStatusLineShortensLongPaths)
{
    ScratchFolder dir;
    const std::string deep = dir / (std::string(60, 'a') + "/" + std::string(60, 'b') + "/leaf");
    std::filesystem::create_directories(deep);
    TMvBrowseFolder browse;
    browse.Directory = QString::fromStdString(deep);
    browse.Options |= boStatusText;
    browse.Runner = [&](QFileDialog& dialog) {
        dialog.resize(300, 300);
        dialog.setDirectory(QString::fromStdString(deep)); // reported again at this width
        const QString text = dialog.findChild<QLabel*>(QStringLiteral("statusText"))->text();
        EXPECT_TRUE(text.contains(QStringLiteral("..."))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral("/leaf"))) << text.toStdString();
        return static_cast<int>(QDialog::Rejected);
    };
    browse.Execute();
}

// With context 0 there must be no helpButton. With 42 the button must read "&Hilfe", and a click
// must pass 42 to the installed handler, so asked ends as exactly {42}.
TEST(BrowseFolderHelp, AHelpContextAddsAButtonThatAsksForIt)
{
    std::vector<int> asked;
    SetHelpHandler([&](int context) { asked.push_back(context); });
    for (const int context : {0, 42}) {
        TMvBrowseFolderDlg browse;
        browse.HelpContext = context;
        browse.Runner = [&](QFileDialog& dialog) {
            auto* help = dialog.findChild<QPushButton*>(QStringLiteral("helpButton"));
            EXPECT_EQ(help != nullptr, context != 0);
            if (help) {
                EXPECT_EQ(help->text(), "&Hilfe");
                help->click();
            }
            return static_cast<int>(QDialog::Rejected);
        };
        EXPECT_FALSE(browse.Execute());
    }
    // The handler captures the local asked by reference, so it is removed before the test returns.
    // With no handler installed, ShowHelpContext must then report false.
    SetHelpHandler({});
    EXPECT_EQ(asked, std::vector<int>{42});
    EXPECT_FALSE(ShowHelpContext(42)); // no help without a handler
}

} // namespace
} // namespace morvel
