// Stepping through the folder of the file shown (keys, wheel, menu,
// slideshow), automatic scrolling of texts, the nine file lists, and
// copying, moving and deleting the file shown.

#include "app/copy_dialog.h"
#include "app/encrypted_names.h"
#include "app/file_transfer.h"
#include "app/lists_dialog.h"
#include "app/main_window.h"
#include "app/ui_hooks.h"
#include "components/widgets/encoding/qt_file_names.h"
#include "components/base/file_utils.h"
#include "components/base/file_wipe.h"
#include "components/base/key_down_tracker.h"
#include "components/base/system_utils.h"
#include "components/base/util_errors.h"
#include "crypto/scope_exit.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QWheelEvent>

#include <cerrno>

namespace morvel {

namespace {

// This is one notch of a mouse wheel in Qt angleDelta units. 120 eighths of a degree make 15
// degrees.
constexpr int kWheelNotch = 120;

// These are the keys the form handles itself: Backspace, Escape, Space and the digits 1 to 9 of
// the main row. Keypad digits are left to the controls. This test must agree with the switch in
// FormKeyUp.
bool isFormKey(int key, Qt::KeyboardModifiers modifiers)
{
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Escape:
    case Qt::Key_Space:
        return true;
    default:
        return key >= Qt::Key_1 && key <= Qt::Key_9 && !(modifiers & Qt::KeypadModifier);
    }
}

// The form sees keys and the wheel before its controls do. A key counts
// only when it went down in this window, so that the release of a key that
// closed a menu or a dialog does nothing here.
class TKeyPreview : public QObject {
public:
    explicit TKeyPreview(TForm1* form) : QObject(form), form_(form) {}

protected:
    // The filter is installed on the whole application, so it sees events for every object. It
    // acts only on events whose widget lies in this form's window.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        // Deactivation is reported to the tracker because the matching key releases then go to
        // another window.
        if (type == QEvent::WindowDeactivate && watched == form_)
            keys_.FocusLost();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::Wheel)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != form_)
            return false;
        if (type == QEvent::Wheel)
            return wheel(static_cast<QWheelEvent*>(event));
        auto* key = static_cast<QKeyEvent*>(event);
        if (!isFormKey(key->key(), key->modifiers()))
            return false;
        // A press is only recorded and is still passed on to the control. The action runs on the
        // release, and only if the tracker confirms that the key went down here.
        if (type == QEvent::KeyPress) {
            keys_.Pressed(key->key(), key->isAutoRepeat());
            return false;
        }
        if (!keys_.Released(key->key(), key->isAutoRepeat()))
            return false;
        const int code = key->key();
        const Qt::KeyboardModifiers modifiers = key->modifiers();
        Guarded(form_, [this, code, modifiers] { form_->FormKeyUp(code, modifiers); });
        // Returning true consumes the release, so the focused control does not also act on it.
        return true;
    }

private:
    bool wheel(QWheelEvent* event)
    {
        // Without a picture the wheel event goes on to the control, so text and pages scroll as
        // usual.
        if (!form_->ShowsPicture())
            return false;
        // Fine-grained wheels send parts of a notch; a step needs a whole one.
        delta_ += event->angleDelta().y();
        // For example, three events of -40 reach -120 on the third and give one step down, leaving
        // 0. A single -240 gives two steps down.
        while (delta_ <= -kWheelNotch) {
            delta_ += kWheelNotch;
            Guarded(form_, [this] { form_->FormMouseWheelDown(); });
        }
        while (delta_ >= kWheelNotch) {
            delta_ -= kWheelNotch;
            Guarded(form_, [this] { form_->FormMouseWheelUp(); });
        }
        // The event is accepted and consumed so the scroll area does not scroll the picture as
        // well.
        event->accept();
        return true;
    }

    TForm1* form_;
    TKeyDownTracker keys_;
    int delta_ = 0;
};

} // namespace

void TForm1::createNavigation()
{
    // The filter's parent is the form, so it is deleted with the form.
    qApp->installEventFilter(new TKeyPreview(this));
    connect(&timer1_, &QTimer::timeout, this, [this] { Guarded(this, [this] { Timer1Timer(); }); });
    connect(&timerAutoScroll_, &QTimer::timeout, this, [this] { Guarded(this, [this] { Timer_AutoScrollTimer(); }); });
}

void TForm1::FillFileList()
{
    // The list is filled around the current file, and the callback tells the navigator which names
    // are picture files.
    navigator_.Fill(core_.CurrentFile(), [this](const std::string& name) { return core_.IsPictureFile(name); });
    showListPosition();
}

void TForm1::ViewNextImage1Click()
{
    // The navigator works out the index next to the current file, and ShowAt hands the name at
    // that index to ViewFile.
    navigator_.ShowAt(navigator_.NextIndex(core_.CurrentFile()), [this](const std::string& name) { ViewFile(name); });
}

void TForm1::ViewPreviousImage1Click()
{
    navigator_.ShowAt(navigator_.PreviousIndex(core_.CurrentFile()),
                      [this](const std::string& name) { ViewFile(name); });
}

void TForm1::FormKeyUp(int key, Qt::KeyboardModifiers modifiers)
{
    switch (key) {
    case Qt::Key_Backspace:
        ViewPreviousImage1Click();
        break;
    case Qt::Key_Escape:
        close();
        break;
    case Qt::Key_Space:
        ViewNextImage1Click();
        break;
    default:
        // Key_1 to Key_9 are consecutive codes, so subtracting Key_0 gives the list number 1 to 9.
        if (key >= Qt::Key_1 && key <= Qt::Key_9 && !(modifiers & Qt::KeypadModifier))
            AddToList(key - Qt::Key_0);
        break;
    }
}

void TForm1::FormMouseWheelDown()
{
    if (ShowsPicture())
        ViewNextImage1Click();
}

void TForm1::FormMouseWheelUp()
{
    if (ShowsPicture())
        ViewPreviousImage1Click();
}

void TForm1::Slideshow1Click()
{
    timer1_.stop();
    timerAutoScroll_.stop();
    const bool on = menus_.slideshow1->isChecked();
    QTimer* timer = nullptr;
    // The kind of file shown picks the timer. With None, the check mark and the status panel still
    // change but no timer runs.
    switch (TFileNavigator::AutoStepFor(core_.CurrentKind())) {
    case TAutoStep::Slideshow:
        timer = &timer1_;
        break;
    case TAutoStep::AutoScroll:
        timer = &timerAutoScroll_;
        break;
    case TAutoStep::None:
        break;
    }
    // A timer of interval 0 is switched off.
    if (on && timer && timer->interval() > 0)
        timer->start();
    // The fourth status panel shows "*" while stepping is on and a blank while it is off.
    SetStatus(std::nullopt, std::nullopt, std::nullopt, on ? QStringLiteral("*") : QStringLiteral(" "));
}

void TForm1::Timer1Timer()
{
    // A step may ask for the password: no second step starts meanwhile.
    timer1_.stop();
    // The timer restarts only if the menu item is still checked, the file now shown still steps by
    // slideshow, and the interval is above 0. Stepping onto a file of another kind therefore ends
    // the slideshow. The restart check runs even when the step throws.
    const TScopeExit restart([this] {
        if (menus_.slideshow1->isChecked() &&
            TFileNavigator::AutoStepFor(core_.CurrentKind()) == TAutoStep::Slideshow && timer1_.interval() > 0)
            timer1_.start();
    });
    ViewNextImage1Click();
}

void TForm1::Timer_AutoScrollTimer()
{
    // Each tick scrolls AutoScrollRows lines. A value of 0 or less scrolls nothing.
    for (int row = 0; row < Options().AutoScrollRows; ++row)
        memo1_->ScrollLineDown();
}

void TForm1::AddToList(int n)
{
    // The status is set only when the navigator reports that the file was added to list n.
    if (navigator_.AddToList(n, ShownFile()))
        SetStatus(std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                  QStringLiteral("added to filelist ") + QString::number(n));
}

void TForm1::copyOrMoveCurrent(bool move)
{
    const std::string source = ShownFile();
    if (source.empty())
        return;
    const std::optional<TCopyChoice> choice = CopyDlg->Execute(source, move);
    if (!choice)
        return;

    const std::string target = TransferTarget(source, choice->Folder);
    bool replace = false;
    // A target that is the source itself raises no question, and replace stays false. Declining
    // the question leaves both files untouched.
    if (PathExists(target) && !SameFile(source, target)) {
        if (AskQuestion(this, QStringLiteral("File already exists. Overwrite?"), QMessageBox::Yes | QMessageBox::No) !=
            QMessageBox::Yes)
            return;
        replace = true;
    }
    const TTransferResult result =
        TransferFile(source, target, move ? TTransferMode::Move : TTransferMode::Copy, replace);
    if (!result.ok) {
        ShowMessage(this, QStringLiteral("Error: ") + QString::fromLocal8Bit(result.message));
        return;
    }
    SetStatus(std::nullopt, std::nullopt, std::nullopt, std::nullopt,
              move ? QStringLiteral("move file - done!") : QStringLiteral("copy file - done!"));
    // A moved file no longer exists where it was, so the navigator forgets it. A copied file stays
    // in the lists.
    if (move)
        navigator_.Forget(source);
}

void TForm1::Copy1Click()
{
    copyOrMoveCurrent(false);
}

void TForm1::Move1Click()
{
    copyOrMoveCurrent(true);
}

void TForm1::Delete1Click()
{
    const std::string name = ShownFile();
    if (name.empty())
        return;
    // The wipe cannot be undone: the question names the file, and Enter
    // keeps it.
    const QString question = QStringLiteral("Delete file?\n") + ToQtFileName(name);
    if (AskQuestion(this, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    // code stays 0 on success. It is ENOENT for a missing file, errno or EIO when WipeFile returns
    // false, and the exception's code or EIO when the wipe throws.
    int code = 0;
    if (!PathExists(name)) {
        code = ENOENT;
    } else {
        try {
            if (!WipeFile(name, 1))
                code = errno != 0 ? errno : EIO;
        } catch (const EOSError& e) {
            code = e.code() != 0 ? e.code() : EIO;
        }
    }
    // A failed pass deletes the file all the same: it leaves the list then.
    if (!PathExists(name))
        navigator_.Forget(name);
    if (code != 0) {
        ShowMessage(this, QStringLiteral("Error: ") + QString::fromLocal8Bit(SystemErrorText(code)));
        return;
    }
    // The error path above returns before this point, so "file deleted!" appears only when code is
    // 0.
    SetStatus(std::nullopt, std::nullopt, std::nullopt, std::nullopt, QStringLiteral("file deleted!"));
}

void TForm1::Lists1Click()
{
    // The dialog is shown without blocking, and raise plus activateWindow bring it to the front if
    // it is already open.
    Lists_Dlg->show();
    Lists_Dlg->raise();
    Lists_Dlg->activateWindow();
}

} // namespace morvel
