// The edit with a browse button: the folder dialog and what it does to the
// text, the keyboard shortcut, direct input, the ellipsis glyph and drops.
#include "components/widgets/controls/edit_browse.h"
#include "tests/components/scratch_folder.h"

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <gtest/gtest.h>

#include <filesystem>

namespace morvel {
namespace {

using test::ScratchFolder;

// Answers the folder dialog with Choice and remembers where it opened.
struct DialogAnswer {
    QString choice;
    // openedAt is read before the dialog is moved to the choice, so it records where the caller
    // opened the dialog.
    QString openedAt;
    int calls = 0;
    // The returned runner captures this, so the DialogAnswer must outlive every call the edit
    // makes through it. calls counts each run, whether cancelled or accepted.
    TFileDialogRunner runner()
    {
        return [this](QFileDialog& dialog) {
            ++calls;
            openedAt = dialog.directory().absolutePath();
            if (choice.isEmpty())
                return static_cast<int>(QDialog::Rejected);
            dialog.setDirectory(choice);
            dialog.selectFile(choice);
            return static_cast<int>(QDialog::Accepted);
        };
    }
};

// Sends only a key press, synchronously; no release event follows.
void sendKey(QWidget& widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(&widget, &press);
}

// An empty edit opens the dialog at "/". An accepted folder becomes both the text and InitialDir.
TEST(DirectoryEdit, AnEmptyEditOpensAtTheRootAndTakesTheChoice)
{
    ScratchFolder dir;
    std::filesystem::create_directory(dir / "Data");
    DialogAnswer answer;
    answer.choice = QString::fromStdString(dir / "Data");
    TMvDirectoryEdit edit;
    edit.DialogKind = TDirDialogKind::dkWin32;
    edit.Runner = answer.runner();
    edit.DoClick();
    EXPECT_EQ(answer.openedAt, "/");
    EXPECT_EQ(edit.text(), answer.choice);
    EXPECT_EQ(edit.InitialDir, answer.choice);
}

// A chosen root must come back as "/", not stripped down to an empty text.
TEST(DirectoryEdit, TheRootKeepsItsSlash)
{
    DialogAnswer answer;
    answer.choice = QStringLiteral("/");
    TMvDirectoryEdit edit;
    edit.DialogKind = TDirDialogKind::dkWin32;
    edit.Runner = answer.runner();
    edit.DoClick();
    EXPECT_EQ(edit.text(), "/");
}

// With MultipleDirs, the second choice is appended after ";" instead of replacing the first. Both
// folders exist under their full names, so LongPathText returns the same text.
TEST(DirectoryEdit, MultipleDirsAppendsAfterASemicolon)
{
    ScratchFolder dir;
    std::filesystem::create_directory(dir / "one");
    std::filesystem::create_directory(dir / "two");
    DialogAnswer answer;
    TMvDirectoryEdit edit;
    edit.MultipleDirs = true;
    edit.Runner = answer.runner();
    answer.choice = QString::fromStdString(dir / "one");
    edit.DoClick();
    answer.choice = QString::fromStdString(dir / "two");
    edit.DoClick();
    EXPECT_EQ(edit.text(), QString::fromStdString(dir / "one") + ";" + QString::fromStdString(dir / "two"));
    EXPECT_EQ(edit.LongPathText(), edit.text());
}

// A cancelled dialog leaves the text alone. An OnBeforeDialog that clears action prevents the
// dialog from running at all, so calls stays 1. An OnAfterDialog that clears action discards the
// accepted "/", so "kept" remains.
TEST(DirectoryEdit, CancelAndTheDialogEventsLeaveTheText)
{
    DialogAnswer answer; // cancels
    TMvDirectoryEdit edit;
    edit.setText(QStringLiteral("kept"));
    edit.Runner = answer.runner();
    edit.DoClick();
    EXPECT_EQ(edit.text(), "kept");

    answer.choice = QStringLiteral("/");
    edit.OnBeforeDialog = [](QString&, bool& action) { action = false; };
    edit.DoClick();
    EXPECT_EQ(answer.calls, 1); // no dialog at all
    edit.OnBeforeDialog = {};
    edit.OnAfterDialog = [](QString&, bool& action) { action = false; };
    edit.DoClick();
    EXPECT_EQ(edit.text(), "kept");
}

// Alt+Down both runs the dialog and emits ButtonClick, once each. Once a custom glyph with width 0
// has taken the button away, the same keys do nothing and calls stays 1.
TEST(DirectoryEdit, AltDownOpensTheDialogUnlessTheButtonIsGone)
{
    DialogAnswer answer;
    TMvDirectoryEdit edit;
    edit.Runner = answer.runner();
    int clicks = 0;
    QObject::connect(&edit, &TMvCustomComboEdit::ButtonClick, [&clicks] { ++clicks; });
    sendKey(edit, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(clicks, 1);
    // The default glyph keeps its width; a custom one gives the button up.
    edit.SetGlyphKind(TGlyphKind::gkCustom);
    edit.SetButtonWidth(0);
    EXPECT_EQ(edit.ButtonWidth(), 0);
    sendKey(edit, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(answer.calls, 1);
}

// The 'a' key is ignored while direct input is off, yet the button still sets the text. ReadOnly
// blocks the button as well until AlwaysEnableButton is set.
TEST(ComboEdit, WithoutDirectInputOnlyTheButtonChangesTheText)
{
    ScratchFolder dir;
    DialogAnswer answer;
    answer.choice = QString::fromStdString(dir.path());
    TMvDirectoryEdit edit;
    edit.Runner = answer.runner();
    edit.SetDirectInput(false);
    edit.show();
    edit.setFocus();
    sendKey(edit, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_EQ(edit.text(), "");
    edit.DoClick();
    EXPECT_EQ(edit.text(), answer.choice);
    // ReadOnly blocks the button as well, unless it is always enabled.
    edit.SetReadOnly(true);
    edit.clear();
    edit.DoClick();
    EXPECT_EQ(edit.text(), "");
    edit.AlwaysEnableButton = true;
    edit.DoClick();
    EXPECT_EQ(edit.text(), answer.choice);
}

TEST(ComboEdit, EllipsisGlyph)
{
    // For height 20, the three dots sit at x 1, 6 and 11 in an image 14 wide and 4 high. Each step
    // of 5 is a gap of 3 plus two pixels of dot, which matches pixel (1,1) being set and (3,1)
    // falling in the gap. Even a height of 3 still gives width 1.
    const TEllipsisDots dots = EllipsisDots(20);
    EXPECT_EQ(dots.width, 14);
    EXPECT_EQ(dots.gap, 3);
    EXPECT_EQ(dots.first, 1);
    EXPECT_EQ(dots.second, 6);
    EXPECT_EQ(dots.third, 11);
    const QImage glyph = EllipsisGlyph(20);
    EXPECT_EQ(glyph.size(), QSize(14, 4));
    EXPECT_EQ(glyph.pixelIndex(1, 1), 1);
    EXPECT_EQ(glyph.pixelIndex(3, 1), 0);
    EXPECT_EQ(EllipsisDots(3).width, 1);

    // The ellipsis glyph is 6 narrower than the button, and setting any image switches the kind to
    // custom.
    TMvCustomComboEdit edit;
    edit.SetGlyphKind(TGlyphKind::gkEllipsis);
    EXPECT_EQ(edit.Glyph().width(), edit.ButtonWidth() - 6);
    edit.SetGlyph(QImage(8, 8, QImage::Format_RGB32));
    EXPECT_EQ(edit.GlyphKind(), TGlyphKind::gkCustom);
}

// Without MultipleDirs, a dropped file sets the text to its folder with a trailing slash, the
// second name is ignored, and DropFiles fires once. With MultipleDirs the names are appended after
// ";" exactly as given, even though /x and /y don't exist.
TEST(FileDirEdit, ADroppedFileGivesItsFolder)
{
    ScratchFolder dir;
    test::writeFile(dir / "a.txt", "x");
    TMvDirectoryEdit edit;
    int drops = 0;
    QObject::connect(&edit, &TMvFileDirEdit::DropFiles, [&drops] { ++drops; });
    edit.DropNames({QString::fromStdString(dir / "a.txt"), QStringLiteral("/second")});
    EXPECT_EQ(edit.text(), QString::fromStdString(dir.path() + "/"));
    EXPECT_EQ(drops, 1);
    edit.MultipleDirs = true;
    edit.DropNames({QStringLiteral("/x"), QStringLiteral("/y")});
    EXPECT_EQ(edit.text(), QString::fromStdString(dir.path() + "/") + ";/x;/y");
}

} // namespace
} // namespace morvel

namespace morvel {
namespace {

// The whole text is selected on entry only for keyboard or program focus reasons, and only when
// both AutoSelect and direct input are on. A mouse press leaves the text unselected.
TEST(ComboEdit, AutoSelectOnEnteringByKeyboardNotByMouse)
{
    struct Case {
        const char* why;
        Qt::FocusReason reason;
        bool autoSelect;
        bool directInput;
        bool selected;
    };
    const Case cases[] = {
        {"Tab selects", Qt::TabFocusReason, true, true, true},
        {"Shift+Tab selects", Qt::BacktabFocusReason, true, true, true},
        {"the program's focus selects", Qt::OtherFocusReason, true, true, true},
        {"a mouse press does not", Qt::MouseFocusReason, true, true, false},
        {"without AutoSelect nothing is selected", Qt::TabFocusReason, false, true, false},
        {"without direct input nothing is selected", Qt::TabFocusReason, true, false, false},
    };
    QWidget window;
    auto* other = new QLineEdit(&window);
    auto* edit = new TMvDirectoryEdit(&window);
    edit->move(0, 40);
    edit->setText(QStringLiteral("/some/folder"));
    window.show();
    window.activateWindow();
    other->setFocus();
    QApplication::processEvents();
    // Unless focus really moves, no focus reason reaches the edit, so a platform that refuses
    // focus skips the test rather than failing it.
    if (!other->hasFocus())
        GTEST_SKIP() << "the platform gives no focus";
    for (const Case& c : cases) {
        edit->AutoSelect = c.autoSelect;
        edit->SetDirectInput(c.directInput);
        // Focus goes elsewhere and the selection is cleared first, so each case starts from an
        // unfocused, unselected edit.
        other->setFocus();
        edit->deselect();
        edit->setFocus(c.reason);
        ASSERT_TRUE(edit->hasFocus()) << c.why;
        EXPECT_EQ(edit->selectedText(), c.selected ? edit->text() : QString()) << c.why;
    }
}

// Conversion covers four paths: typed keys, inserted text (including the non-ASCII "Ü"), the text
// already present when the case is switched, and later setText calls.
TEST(ComboEdit, CharCaseConvertsTypedPastedAndSetText)
{
    struct Case {
        const char* why;
        TEditCharCase charCase;
        QString typed; // then "Ü/x" pasted at the end
        QString expected;
    };
    const Case cases[] = {
        {"upper case", TEditCharCase::ecUpperCase, "aB/c", QString::fromUtf8("AB/CÜ/X")},
        {"lower case", TEditCharCase::ecLowerCase, "aB/c", QString::fromUtf8("ab/cü/x")},
        {"normal keeps it", TEditCharCase::ecNormal, "aB/c", QString::fromUtf8("aB/cÜ/x")},
    };
    for (const Case& c : cases) {
        TMvDirectoryEdit edit;
        edit.SetCharCase(c.charCase);
        for (const QChar ch : c.typed)
            sendKey(edit, ch.toUpper().unicode(), ch.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(ch));
        edit.insert(QString::fromUtf8("Ü/x"));
        EXPECT_EQ(edit.text(), c.expected) << c.why;
    }
    TMvDirectoryEdit edit;
    edit.setText(QStringLiteral("/Mixed/Case"));
    edit.SetCharCase(TEditCharCase::ecLowerCase);
    EXPECT_EQ(edit.text(), "/mixed/case") << "switching converts the text there is";
    edit.setText(QStringLiteral("/Set/By/Program"));
    EXPECT_EQ(edit.text(), "/set/by/program") << "set text is converted";
}

} // namespace
} // namespace morvel
