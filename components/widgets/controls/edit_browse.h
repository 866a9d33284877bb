#pragma once
// Single-line edits with a button inside their right end: the combo edit
// (button, keyboard shortcut), the file/folder edit (dropped files, default
// folder glyph, dialog events) and the directory edit, whose button picks a
// folder.

#include "components/widgets/dialogs/browse_folder_dlg.h"
#include "components/widgets/controls/speed_button.h"

#include <QKeySequence>
#include <QLineEdit>

#include <functional>

namespace morvel {

class TMvCustomComboEdit;

// The button inside an edit: a speed button with two separator lines along
// its left edge.
class TMvEditButton : public TMvxSpeedButton {
    Q_OBJECT
public:
    explicit TMvEditButton(TMvCustomComboEdit* edit, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    TMvCustomComboEdit* edit_;
};

enum class TGlyphKind { gkCustom, gkDefault, gkDropDown, gkEllipsis };

// The monochrome "..." glyph of a button of ButtonWidth: width max(1,
// ButtonWidth - 6), height 4, three 2 x 2 dots in row 1.
struct TEllipsisDots {
    int width = 1;
    int gap = 1;
    int first = 0;
    int second = 0;
    int third = 0;
};
TEllipsisDots EllipsisDots(int buttonWidth);
QImage EllipsisGlyph(int buttonWidth);

enum class TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

class TMvCustomComboEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TMvCustomComboEdit(QWidget* parent = nullptr);
    ~TMvCustomComboEdit() override;

    QKeySequence ClickKey = QKeySequence(Qt::ALT | Qt::Key_Down);
    bool DirectInput() const { return directInput_; }
    void SetDirectInput(bool direct);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    bool AlwaysEnableButton = false;
    // Entering the edit selects its text when DirectInput, unless a mouse
    // press brought the focus.
    bool AutoSelect = true;
    // Typed, pasted and set text is converted; switching converts the text there is.
    TEditCharCase CharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase charCase);

    TGlyphKind GlyphKind() const { return glyphKind_; }
    void SetGlyphKind(TGlyphKind kind);
    QImage Glyph() const;
    // Assigning a glyph switches to gkCustom.
    void SetGlyph(const QImage& glyph);
    int NumGlyphs() const;
    void SetNumGlyphs(int count);
    int ButtonWidth() const { return buttonWidth_; }
    void SetButtonWidth(int width);
    QString ButtonHint() const;
    void SetButtonHint(const QString& hint);
    bool ButtonFlat() const;
    void SetButtonFlat(bool flat);
    TMvEditButton* Button() const { return button_; }

    // The button's action: without ReadOnly (or with AlwaysEnableButton)
    // ButtonClick, then what the kind of edit does.
    void DoClick();

signals:
    void ButtonClick();

protected:
    // The default glyph of the kind of edit (gkDefault).
    virtual QImage DefaultGlyph() const;
    virtual void ButtonAction() {}
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void placeButton();
    void rebuildGlyph();
    void applyReadOnly();
    QString inCase(const QString& text) const;
    void convertCase();

    QWidget* container_;
    TMvEditButton* button_;
    bool directInput_ = true;
    bool readOnly_ = false;
    TGlyphKind glyphKind_ = TGlyphKind::gkCustom;
    int buttonWidth_ = 21;
    bool fixedWidth_ = false;
    TEditCharCase charCase_ = TEditCharCase::ecNormal;
};

// The name and whether to go on, before and after the dialog.
using TExecOpenDialogEvent = std::function<void(QString& name, bool& action)>;

class TMvFileDirEdit : public TMvCustomComboEdit {
    Q_OBJECT
public:
    explicit TMvFileDirEdit(QWidget* parent = nullptr);

    bool AcceptFiles() const { return acceptDrops(); }
    void SetAcceptFiles(bool accept) { setAcceptDrops(accept); }
    TExecOpenDialogEvent OnBeforeDialog;
    TExecOpenDialogEvent OnAfterDialog;

    // Takes dropped names as a drop does.
    void DropNames(const QStringList& names);

signals:
    void DropFiles();

protected:
    QImage DefaultGlyph() const override;
    virtual bool MultipleNames() const { return false; }
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

enum class TDirDialogKind { dkLib, dkWin32 };

// Options of the library's folder dialog, combined as bits.
inline constexpr int sdAllowCreate = 1;
inline constexpr int sdPerformCreate = 2;
inline constexpr int sdPrompt = 4;

class TMvDirectoryEdit : public TMvFileDirEdit {
    Q_OBJECT
public:
    explicit TMvDirectoryEdit(QWidget* parent = nullptr);

    TDirDialogKind DialogKind = TDirDialogKind::dkLib;
    QString DialogText;
    int DialogOptions = 0;
    QString InitialDir;
    bool MultipleDirs = false;
    int HelpContext = 0;
    // Runs the folder dialog; tests answer it without a user.
    TFileDialogRunner Runner;
    // Asked before a chosen folder that does not exist is created (sdPrompt).
    std::function<bool(const QString& folder)> ConfirmCreate;

    // Text with each ";"-separated part (with MultipleDirs) in long or
    // short form.
    QString LongPathText() const;
    QString ShortPathText() const;

protected:
    void ButtonAction() override;
    bool MultipleNames() const override { return MultipleDirs; }

private:
    bool libraryDialog(QString& folder);
    QString convertText(std::string (*convert)(const std::string&)) const;
};

} // namespace morvel
