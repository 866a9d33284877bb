/*
 * Line edits with a button at the right edge, kept in a child container that placeButton fits
 * inside the frame. TMvCustomComboEdit handles the glyph kinds (drop-down arrow, ellipsis dots, a
 * subclass's default glyph, custom), read-only and direct-input state, case conversion, a click
 * key and selection on entering. Subclasses supply DefaultGlyph and ButtonAction. TMvFileDirEdit
 * takes dropped local files, and TMvDirectoryEdit opens a folder dialog, can create the chosen
 * folder and joins several folders with ';'.
 */
#include "components/widgets/controls/edit_browse.h"

#include "components/widgets/drawing/draw_routines.h"
#include "components/base/file_utils.h"
#include "components/base/path_routines.h"
#include "components/widgets/encoding/qt_file_names.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QStyle>
#include <QUrl>

#include <algorithm>

namespace morvel {

namespace {

constexpr int kDefaultButtonWidth = 21;
// This is the colour that the folder and drop-down glyphs fill in as their background.
const QColor kGlyphBackground(0xFF, 0x00, 0xFF);

// A small folder on the colour that becomes transparent.
QImage folderGlyph()
{
    // The image is built once, on first use, and each call returns that same image.
    static const QImage glyph = [] {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(kGlyphBackground);
        QPainter painter(&image);
        painter.setPen(Qt::black);
        painter.setBrush(QColor(0xFF, 0xFF, 0x80));
        painter.drawRect(1, 5, 13, 8);
        painter.drawRect(1, 3, 5, 2);
        return image;
    }();
    return glyph;
}

// The width is the button width minus 6, at least 1. Rows 0..3 are 7, 5, 3 and 1 pixels wide,
// centred, forming a downward triangle.
QImage dropDownGlyph(int width)
{
    QImage image(std::max(1, width - 6), 4, QImage::Format_RGB32);
    image.fill(kGlyphBackground);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    const int middle = image.width() / 2;
    for (int row = 0; row < 4; ++row)
        painter.drawLine(middle - 3 + row, row, middle + 3 - row, row);
    return image;
}

} // namespace

// Example: a button 21 wide gives width 15, gap clamp(4, 1, 3) = 3 and first 1, so second is 6 and
// third is 11. Each dot covers two columns from its x.
TEllipsisDots EllipsisDots(int buttonWidth)
{
    TEllipsisDots dots;
    dots.width = std::max(1, buttonWidth - 6);
    dots.gap = std::clamp((dots.width - 6) / 2, 1, 3);
    dots.first = (dots.width - 6 - 2 * dots.gap) / 2;
    dots.second = dots.first + dots.gap + 2;
    dots.third = dots.first + 2 * dots.gap + 4;
    return dots;
}

QImage EllipsisGlyph(int buttonWidth)
{
    const TEllipsisDots dots = EllipsisDots(buttonWidth);
    // Index 0 is white and index 1 black; the dots fill rows 1 and 2 of 4, and columns outside the
    // image are skipped.
    QImage image(dots.width, 4, QImage::Format_Mono);
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    image.fill(0);
    for (int x : {dots.first, dots.second, dots.third})
        for (int dx = 0; dx < 2; ++dx)
            for (int dy = 1; dy < 3; ++dy)
                if (x + dx >= 0 && x + dx < dots.width)
                    image.setPixel(x + dx, dy, 1);
    return image;
}

TMvEditButton::TMvEditButton(TMvCustomComboEdit* edit, QWidget* parent) : TMvxSpeedButton(parent), edit_(edit)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
}

void TMvEditButton::paintEvent(QPaintEvent* event)
{
    TMvxSpeedButton::paintEvent(event);
    // A pressed button keeps the base drawing; otherwise two lines are drawn along its left edge.
    if (State() == bsDown)
        return;
    QPainter painter(this);
    painter.setPen(BtnFaceColor());
    painter.drawLine(0, 0, 0, height() - 1);
    painter.setPen(BtnHighlightColor());
    painter.drawLine(1, 1, 1, height() - 2);
}

void TMvEditButton::mousePressEvent(QMouseEvent* event)
{
    // The press moves focus to the edit only when the edit is enabled, takes Tab focus and lacks
    // focus now; the button itself never takes focus.
    if (event->button() == Qt::LeftButton && edit_ && edit_->focusPolicy() & Qt::TabFocus && edit_->isEnabled() &&
        !edit_->hasFocus())
        edit_->setFocus(Qt::MouseFocusReason);
    TMvxSpeedButton::mousePressEvent(event);
}

TMvCustomComboEdit::TMvCustomComboEdit(QWidget* parent) : QLineEdit(parent)
{
    // The button sits inside this container, which placeButton hides when the width is 1 or less.
    container_ = new QWidget(this);
    container_->setCursor(Qt::ArrowCursor);
    button_ = new TMvEditButton(this, container_);
    button_->SetLayout(TMvButtonLayout::blGlyphTop);
    button_->SetMargin(-1);
    button_->SetSpacing(-1);
    // Clicks go through DoClick, so its read-only check applies.
    connect(button_, &QAbstractButton::clicked, this, &TMvCustomComboEdit::DoClick);
    // When setText in convertCase fires textChanged again, the text is already converted and the
    // second pass returns at once.
    connect(this, &QLineEdit::textChanged, this, &TMvCustomComboEdit::convertCase);
    placeButton();
}

TMvCustomComboEdit::~TMvCustomComboEdit()
{
    // The button's connections to this edit are cut before the child widgets are destroyed.
    disconnect(button_, nullptr, this, nullptr);
}

void TMvCustomComboEdit::SetDirectInput(bool direct)
{
    directInput_ = direct;
    applyReadOnly();
}

void TMvCustomComboEdit::SetReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    applyReadOnly();
}

// The QLineEdit read-only state is recomputed from both flags, so SetReadOnly and SetDirectInput
// can be called in any order.
void TMvCustomComboEdit::applyReadOnly()
{
    // Typing, pasting and cutting need direct input; the button does not.
    setReadOnly(readOnly_ || !directInput_);
}

void TMvCustomComboEdit::SetGlyphKind(TGlyphKind kind)
{
    if (glyphKind_ == kind)
        return;
    glyphKind_ = kind;
    // Switching to gkCustom clears the button image, so no built-in glyph remains until SetGlyph.
    if (kind == TGlyphKind::gkCustom)
        button_->SetGlyph(QImage());
    rebuildGlyph();
}

QImage TMvCustomComboEdit::Glyph() const
{
    return button_->Glyph();
}

void TMvCustomComboEdit::SetGlyph(const QImage& glyph)
{
    glyphKind_ = TGlyphKind::gkCustom;
    fixedWidth_ = false;
    button_->SetGlyph(glyph);
}

int TMvCustomComboEdit::NumGlyphs() const
{
    return button_->NumGlyphs();
}

void TMvCustomComboEdit::SetNumGlyphs(int count)
{
    // Built-in glyphs are single images; only custom glyphs can have more than one.
    if (glyphKind_ == TGlyphKind::gkDropDown || glyphKind_ == TGlyphKind::gkEllipsis ||
        glyphKind_ == TGlyphKind::gkDefault)
        count = 1;
    button_->SetNumGlyphs(count);
}

void TMvCustomComboEdit::SetButtonWidth(int width)
{
    if (width == buttonWidth_)
        return;
    // While the edit is shown, a width that leaves no room for text is ignored without notice.
    if (isVisible() && width >= contentsRect().width())
        return;
    buttonWidth_ = width;
    fixedWidth_ = false;
    placeButton();
    rebuildGlyph();
}

QString TMvCustomComboEdit::ButtonHint() const
{
    return button_->toolTip();
}

void TMvCustomComboEdit::SetButtonHint(const QString& hint)
{
    button_->setToolTip(hint);
}

bool TMvCustomComboEdit::ButtonFlat() const
{
    return button_->Flat();
}

void TMvCustomComboEdit::SetButtonFlat(bool flat)
{
    button_->SetFlat(flat);
}

QImage TMvCustomComboEdit::DefaultGlyph() const
{
    return {};
}

void TMvCustomComboEdit::rebuildGlyph()
{
    switch (glyphKind_) {
    case TGlyphKind::gkDefault: {
        const QImage glyph = DefaultGlyph();
        button_->SetGlyph(glyph);
        button_->SetNumGlyphs(1);
        if (!glyph.isNull())
            buttonWidth_ = std::max(glyph.width() / std::max(1, button_->NumGlyphs()) + 6, buttonWidth_);
        break;
    }
    case TGlyphKind::gkDropDown:
        // A drop-down button always takes the style's scroll bar width, whatever width was set
        // before.
        buttonWidth_ = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        fixedWidth_ = true;
        button_->SetGlyph(dropDownGlyph(buttonWidth_));
        button_->SetNumGlyphs(1);
        break;
    case TGlyphKind::gkEllipsis:
        button_->SetGlyph(EllipsisGlyph(buttonWidth_).convertToFormat(QImage::Format_RGB32));
        button_->SetNumGlyphs(1);
        break;
    case TGlyphKind::gkCustom:
        break;
    }
    // Placement follows because the width may have changed above.
    placeButton();
}

void TMvCustomComboEdit::placeButton()
{
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    // A width of 0 or 1 hides the button and drops the right text margin.
    container_->setVisible(buttonWidth_ > 1);
    const int w = std::max(0, buttonWidth_);
    // Example: edit 150 wide, frame 2, width 21 puts the container at x = 127, y = 2, with the
    // height minus 4.
    container_->setGeometry(width() - w - frame, frame, w, std::max(0, height() - 2 * frame));
    button_->setGeometry(0, 0, w, container_->height());
    // The margin of w + 2 keeps the text clear of the button.
    setTextMargins(0, 0, buttonWidth_ > 1 ? w + 2 : 0, 0);
}

void TMvCustomComboEdit::DoClick()
{
    // Read-only blocks the button unless AlwaysEnableButton is set; turning direct input off does
    // not block it.
    if (readOnly_ && !AlwaysEnableButton)
        return;
    // The signal goes out first, then the subclass's ButtonAction runs.
    emit ButtonClick();
    ButtonAction();
}

void TMvCustomComboEdit::keyPressEvent(QKeyEvent* event)
{
    const QKeySequence pressed(event->keyCombination());
    // The key is consumed even when the button width is 0, and then no click happens.
    if (!ClickKey.isEmpty() && pressed == ClickKey) {
        if (buttonWidth_ > 0)
            DoClick();
        event->accept();
        return;
    }
    // Typed text is converted by passing QLineEdit a copy of the event with the converted text;
    // the original event takes over its accepted state.
    const QString typed = inCase(event->text());
    if (typed != event->text()) {
        QKeyEvent converted(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                            event->nativeVirtualKey(), event->nativeModifiers(), typed, event->isAutoRepeat(),
                            static_cast<quint16>(event->count()));
        QLineEdit::keyPressEvent(&converted);
        event->setAccepted(converted.isAccepted());
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TMvCustomComboEdit::focusInEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    // Qt selects on its own on Tab, whatever AutoSelect and DirectInput say.
    const bool qtSelects =
        reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    // Tab, Backtab and shortcut reasons become OtherFocusReason so that QLineEdit does not select
    // everything itself; the choice to select is made below.
    QFocusEvent entered(event->type(), qtSelects ? Qt::OtherFocusReason : reason);
    QLineEdit::focusInEvent(&entered);
    // Coming back to the window, or from a closed menu, is no entering.
    const bool byMouseOrReturn =
        reason == Qt::MouseFocusReason || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
    if (AutoSelect && directInput_ && !byMouseOrReturn)
        selectAll();
}

void TMvCustomComboEdit::SetCharCase(TEditCharCase charCase)
{
    charCase_ = charCase;
    convertCase();
}

QString TMvCustomComboEdit::inCase(const QString& text) const
{
    switch (charCase_) {
    case TEditCharCase::ecUpperCase:
        return text.toUpper();
    case TEditCharCase::ecLowerCase:
        return text.toLower();
    case TEditCharCase::ecNormal:
        break;
    }
    return text;
}

// Text typed is converted as it comes in (keeping the undo steps); this
// catches what is pasted or set.
void TMvCustomComboEdit::convertCase()
{
    const QString converted = inCase(text());
    if (converted == text())
        return;
    const int position = cursorPosition();
    setText(converted);
    // The cursor is clamped because the converted text can differ in length.
    setCursorPosition(std::min(position, static_cast<int>(converted.size())));
}

void TMvCustomComboEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    placeButton();
}

void TMvCustomComboEdit::changeEvent(QEvent* event)
{
    // The button's enabled state mirrors the edit's; font and style changes move the button again.
    if (event->type() == QEvent::EnabledChange)
        button_->setEnabled(isEnabled());
    else if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        placeButton();
    QLineEdit::changeEvent(event);
}

TMvFileDirEdit::TMvFileDirEdit(QWidget* parent) : TMvCustomComboEdit(parent)
{
    SetGlyphKind(TGlyphKind::gkDefault);
}

QImage TMvFileDirEdit::DefaultGlyph() const
{
    return folderGlyph();
}

void TMvFileDirEdit::dragEnterEvent(QDragEnterEvent* event)
{
    // With drops allowed, only drags carrying URLs are taken here; anything else goes to
    // QLineEdit.
    if (acceptDrops() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        QLineEdit::dragEnterEvent(event);
}

void TMvFileDirEdit::dropEvent(QDropEvent* event)
{
    if (!acceptDrops() || !event->mimeData()->hasUrls()) {
        QLineEdit::dropEvent(event);
        return;
    }
    QStringList names;
    // Non-local URLs are dropped without notice. The drop is accepted even when no names remain,
    // and DropNames then emits nothing.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            names << url.toLocalFile();
    event->acceptProposedAction();
    DropNames(names);
}

void TMvFileDirEdit::DropNames(const QStringList& names)
{
    if (names.isEmpty())
        return;
    // Without MultipleNames only the first name is used.
    const int count = MultipleNames() ? static_cast<int>(names.size()) : 1;
    for (int i = 0; i < count; ++i) {
        QString received = names[i];
        const QFileInfo info(names[i]);
        // An existing file stands for its folder.
        if (info.exists() && !info.isDir())
            received = ToQtFileName(AddPathSeparator(RemovePathSeparator(FromQtFileName(info.absolutePath()))));
        // With MultipleNames each name is appended after a ';'; otherwise each one replaces the
        // text.
        if (!text().isEmpty() && MultipleNames())
            setText(text() + QLatin1Char(';') + received);
        else
            setText(received);
    }
    // DropFiles is emitted once, after all names.
    emit DropFiles();
}

TMvDirectoryEdit::TMvDirectoryEdit(QWidget* parent) : TMvFileDirEdit(parent)
{}

bool TMvDirectoryEdit::libraryDialog(QString& folder)
{
    QFileDialog dialog(this, DialogText);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    // New folders can be made in the dialog only with sdAllowCreate.
    dialog.setOption(QFileDialog::ReadOnly, !(DialogOptions & sdAllowCreate));
    dialog.setDirectory(folder);
    if (Runner ? Runner(dialog) != QDialog::Accepted : dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return false;
    const std::string path = FromQtFileName(chosen.front());
    // A chosen folder that does not exist is refused unless sdPerformCreate is set. With sdPrompt,
    // ConfirmCreate or a message box must agree first, and then ForcePath creates it.
    if (!FolderExists(path)) {
        if (!(DialogOptions & sdPerformCreate))
            return false;
        if (DialogOptions & sdPrompt) {
            const bool create =
                ConfirmCreate
                    ? ConfirmCreate(chosen.front())
                    : QMessageBox::question(
                          this, DialogText,
                          QStringLiteral("The folder \"%1\" does not exist. Create it?").arg(chosen.front())) ==
                          QMessageBox::Yes;
            if (!create)
                return false;
        }
        if (!ForcePath(path))
            return false;
    }
    // folder changes only on success, with its trailing separator removed.
    folder = ToQtFileName(StripTrailingBackslash(path));
    return true;
}

void TMvDirectoryEdit::ButtonAction()
{
    QString temp = text();
    bool action = true;
    // OnBeforeDialog may change the start folder or cancel by setting action to false.
    if (OnBeforeDialog)
        OnBeforeDialog(temp, action);
    if (!action)
        return;
    // The start folder is the text, else InitialDir, else "/"; a start folder that does not exist
    // also becomes "/".
    if (temp.isEmpty())
        temp = InitialDir.isEmpty() ? QStringLiteral("/") : InitialDir;
    if (!FolderExists(FromQtFileName(temp)))
        temp = QStringLiteral("/");

    if (DialogKind == TDirDialogKind::dkWin32)
        action = BrowseForFolderName(temp, DialogText, HelpContext, Runner);
    else
        action = libraryDialog(temp);

    // The edit takes focus back after the dialog, if it can.
    if (focusPolicy() != Qt::NoFocus && isEnabled())
        setFocus(Qt::OtherFocusReason);
    // OnAfterDialog sees the result and may change the folder or set action to false.
    if (OnAfterDialog)
        OnAfterDialog(temp, action);
    if (!action)
        return;
    // Any selected text is removed first, so with MultipleDirs the folder is appended to what
    // remains.
    if (hasSelectedText())
        del();
    if (!text().isEmpty() && MultipleDirs)
        setText(text() + QLatin1Char(';') + temp);
    else
        setText(temp);
    // InitialDir remembers the last chosen folder that exists, ready for the next dialog.
    if (!temp.isEmpty() && FolderExists(FromQtFileName(temp)))
        InitialDir = temp;
}

// Each ';' part is converted on its own, and parts that convert to empty are left out of the
// joined result.
QString TMvDirectoryEdit::convertText(std::string (*convert)(const std::string&)) const
{
    if (!MultipleDirs)
        return ToQtFileName(convert(FromQtFileName(text())));
    QStringList parts;
    for (const QString& part : text().split(QLatin1Char(';'))) {
        const QString converted = ToQtFileName(convert(FromQtFileName(part)));
        if (!converted.isEmpty())
            parts << converted;
    }
    return parts.join(QLatin1Char(';'));
}

QString TMvDirectoryEdit::LongPathText() const
{
    return convertText(&ToLongPathName);
}

QString TMvDirectoryEdit::ShortPathText() const
{
    return convertText(&ToShortPathName);
}

} // namespace morvel
