/*
 * Makes one Qt widget per visible form control and keeps it in step with the control that owns the
 * state. MakeWidgetControlView picks a view class by the control's kind and builds its widget as a
 * child of the panel, and only on the GUI thread. Create and StateChanged copy the control's state
 * into the widget with signals blocked, so the copy never echoes back. Widget signals write the
 * user's changes back through Guarded callbacks, and TControlWatcher reports focus and clicks.
 * Both check the control's token first, because host handlers may free the control while its
 * widget, whose deletion is deferred, still sends signals.
 */
#include "htmlview/widget/form_control_views.h"

#include "htmlview/forms/form.h"
#include "htmlview/forms/form_controls.h"
#include "htmlview/layout/document.h"
#include "htmlview/widget/qt_text_host.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QThread>

namespace morvel::htmlview {

namespace {

// Controls not drawn in the last paint wait here while one of them has the
// focus, so that the keyboard can still reach them.
constexpr int OffScreenX = -4000;
// The radio button's size at the top-left corner of its own panel.
constexpr int RadioPanelWidth = 13;
constexpr int RadioPanelHeight = 14;

// This is false when no QCoreApplication exists, as well as on any thread other than the one that
// owns it.
bool OnGuiThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application != nullptr && QThread::currentThread() == application->thread();
}

// Widgets show page bytes decoded with the document's charset.
QString ToWidgetText(const TFormControlObj& control, const std::string& text)
{
    return DecodeCharset(text, control.Document->Charset);
}

// For a non-UTF-8 charset, it builds a table of what each single byte decodes to. It then maps
// each non-ASCII character to the first byte from 0x80 upward that decodes to it, while ASCII
// passes through unchanged. The table is rebuilt on every call.
std::string FromWidgetText(const TFormControlObj& control, const QString& text)
{
    const int charset = control.Document->Charset;
    if (charset == UTF8_CHARSET)
        return text.toStdString();
    // The inverse of the charset's decoding; characters it cannot hold
    // become "?".
    QChar decoded[256];
    for (int b = 0; b < 256; ++b) {
        const char byte = char(b);
        const QString one = DecodeCharset(std::string_view(&byte, 1), charset);
        // A byte that decodes to nothing gets a null QChar. Null is below 0x80 and is never
        // searched for, so such bytes never match.
        decoded[b] = one.isEmpty() ? QChar() : one.at(0);
    }
    std::string bytes;
    bytes.reserve(size_t(text.size()));
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            bytes.push_back(char(c.unicode()));
            continue;
        }
        // This is used when no byte of the charset decodes to the character.
        int found = '?';
        for (int b = 0x80; b < 256; ++b)
            if (decoded[b] == c) {
                found = b;
                break;
            }
        bytes.push_back(char(found));
    }
    return bytes;
}

// Lines are joined with "\n" and no trailing newline, so an empty vector gives an empty string.
// JoinLines(SplitLines(t)) gives t back.
std::string JoinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i)
        text += (i > 0 ? "\n" : "") + lines[i];
    return text;
}

// Splitting always yields at least one line. "" gives {""}, "a\nb" gives {"a", "b"}, and "a\n"
// gives {"a", ""}.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return lines;
        start = end + 1;
    }
}

// A radio button would refuse to be unchecked while exclusive.
void SetButtonChecked(QAbstractButton& button, bool checked)
{
    if (button.isChecked() == checked)
        return;
    // Signals stay blocked so a change made by the program does not reach the control's toggled or
    // clicked handlers.
    const QSignalBlocker blocker(&button);
    const bool exclusive = button.autoExclusive();
    button.setAutoExclusive(false);
    button.setChecked(checked);
    button.setAutoExclusive(exclusive);
}

// Focus and clicks of a control's widget. Each may end in a host handler
// that frees the control; the watcher checks that it still exists before
// every event.
class TControlWatcher : public QObject {
public:
    // The watcher keeps a weak reference to the control's token rather than owning anything of the
    // control.
    TControlWatcher(QObject* parent, TWidgetFormControlObj& control, bool clicks)
        : QObject(parent), control_(control), alive_(control.Token()), clicks_(clicks)
    {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Once the token has expired, the control is gone, and events pass through without
        // touching it.
        if (!alive_.expired()) {
            switch (event->type()) {
            case QEvent::FocusIn:
                control_.Entered();
                break;
            case QEvent::FocusOut:
                control_.Left();
                break;
            // Only watchers made with clicks report a release as a click, so widgets whose own
            // signal reports clicks are not counted twice.
            case QEvent::MouseButtonRelease:
                if (clicks_)
                    control_.Clicked();
                break;
            default:
                break;
            }
        }
        // The base filter returns false, so the widget still receives every event.
        return QObject::eventFilter(watched, event);
    }

private:
    TWidgetFormControlObj& control_;
    std::weak_ptr<int> alive_;
    bool clicks_;
};

// Holds the control by reference and the widget through a QPointer, which turns null when Qt
// deletes the widget, for example together with the panel. Every method checks it for that reason.
class TWidgetView : public TFormControlView {
public:
    explicit TWidgetView(TWidgetFormControlObj& control) : control_(control) {}
    ~TWidgetView() override
    {
        // The widget may be inside one of its own signals (a handler that
        // cleared the page): it goes when control returns to the event loop,
        // or with the panel, whichever comes first.
        if (widget_) {
            // Hiding makes the widget disappear at once, even though deleting it waits for the
            // event loop.
            widget_->hide();
            widget_->deleteLater();
        }
    }

    // Makes the widget showing the current state, a child of panel.
    void Build(QWidget* panel) { widget_ = Create(panel); }

    void Resize(int width, int height) override
    {
        if (widget_)
            widget_->resize(width, height);
    }
    void ShowAt(int x, int y, int width, int height) override
    {
        if (!widget_)
            return;
        widget_->setGeometry(x, y, width, height);
        if (!widget_->isVisible())
            widget_->show();
    }
    // The widget keeps its y position and size. It stays shown, so it can keep the keyboard focus
    // while drawn nowhere.
    void MoveOffScreen() override
    {
        if (!widget_)
            return;
        widget_->move(OffScreenX, widget_->y());
        if (!widget_->isVisible())
            widget_->show();
    }
    void Hide() override
    {
        if (widget_)
            widget_->hide();
    }
    // This asks the focus widget, which for a radio button is the button inside its panel rather
    // than the panel.
    bool HasFocus() const override
    {
        const QWidget* widget = FocusWidget();
        return widget != nullptr && widget->hasFocus();
    }
    // Views whose widget shows no changing state, such as the push button, keep this empty.
    void StateChanged() override {}

    QWidget* Widget() const { return widget_.data(); }
    virtual QWidget* FocusWidget() const { return widget_.data(); }

protected:
    virtual QWidget* Create(QWidget* panel) = 0;

    void Watch(QWidget* widget, bool clicks)
    {
        // The watcher is a child of the widget, so it is deleted along with it.
        widget->installEventFilter(new TControlWatcher(widget, control_, clicks));
    }
    // Runs fn only while the control exists.
    template <class Fn>
    auto Guarded(Fn fn)
    {
        // The lambda holds its own copy of the weak token, so each signal checks it at the moment
        // it fires, even after this view is gone.
        return [alive = control_.Token(), fn]() mutable {
            if (!alive.expired())
                fn();
        };
    }
    QString ToWidget(const std::string& text) const { return ToWidgetText(control_, text); }
    std::string FromWidget(const QString& text) const { return FromWidgetText(control_, text); }

    TWidgetFormControlObj& control_;
    QPointer<QWidget> widget_;
};

class TEditView : public TWidgetView {
public:
    explicit TEditView(TEditFormControlObj& edit) : TWidgetView(edit), edit_(edit) {}

    void StateChanged() override
    {
        // Create made a QLineEdit, so the cast holds. Comparing in page bytes skips setText, which
        // would move the cursor, when the widget already shows the text, such as right after the
        // user's own edit was stored.
        auto* line = static_cast<QLineEdit*>(Widget());
        if (line == nullptr || FromWidget(line->text()) == edit_.Text())
            return;
        const QSignalBlocker blocker(line);
        line->setText(ToWidget(edit_.Text()));
    }

protected:
    QWidget* Create(QWidget* panel) override
    {
        auto* line = new QLineEdit(panel);
        line->setFont(TQtTextHost::MakeFont(edit_.TextFont()));
        // A MaxLength of zero or less leaves Qt's default limit.
        if (edit_.MaxLength > 0)
            line->setMaxLength(edit_.MaxLength);
        if (edit_.Password)
            line->setEchoMode(QLineEdit::Password);
        line->setText(ToWidget(edit_.Text()));
        // Every edit is written back at once, converted to the page's charset.
        QObject::connect(line, &QLineEdit::textChanged, line,
                         Guarded([this, line] { edit_.SetText(FromWidget(line->text())); }));
        // Enter submits the form, without an extra entry.
        QObject::connect(line, &QLineEdit::returnPressed, line, Guarded([this] {
                             // An edit outside any form has nothing to submit, so Enter does
                             // nothing.
                             if (edit_.MyForm != nullptr)
                                 edit_.MyForm->SubmitTheForm(std::string());
                         }));
        // Clicks on the line edit itself count, since it has no viewport of its own.
        Watch(line, true);
        return line;
    }

private:
    TEditFormControlObj& edit_;
};

class TTextAreaView : public TWidgetView {
public:
    explicit TTextAreaView(TTextAreaFormControlObj& area) : TWidgetView(area), area_(area) {}

    void StateChanged() override
    {
        auto* memo = static_cast<QPlainTextEdit*>(Widget());
        // Lines are joined with "\n" so they can be compared with the widget's plain text.
        const std::string text = JoinLines(area_.Lines());
        if (memo == nullptr || FromWidget(memo->toPlainText()) == text)
            return;
        const QSignalBlocker blocker(memo);
        memo->setPlainText(ToWidget(text));
        // The cursor returns to the start after a full replace, the same way Create leaves it.
        memo->moveCursor(QTextCursor::Start);
    }

protected:
    QWidget* Create(QWidget* panel) override
    {
        auto* memo = new QPlainTextEdit(panel);
        memo->setFont(TQtTextHost::MakeFont(area_.TextFont()));
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // A horizontal scroll bar is shown only when lines do not wrap.
        memo->setHorizontalScrollBarPolicy(area_.WordWrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
        memo->setLineWrapMode(area_.WordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        memo->setPlainText(ToWidget(JoinLines(area_.Lines())));
        memo->moveCursor(QTextCursor::Start);
        QObject::connect(memo, &QPlainTextEdit::textChanged, memo,
                         Guarded([this, memo] { area_.SetLines(SplitLines(FromWidget(memo->toPlainText()))); }));
        // Clicks land on the viewport, the focus on the editor itself.
        Watch(memo, false);
        Watch(memo->viewport(), true);
        return memo;
    }

private:
    TTextAreaFormControlObj& area_;
};

class TButtonView : public TWidgetView {
public:
    explicit TButtonView(TButtonFormControlObj& button) : TWidgetView(button), button_(button) {}

protected:
    QWidget* Create(QWidget* panel) override
    {
        // The caption is decoded with the page's charset, and all buttons share CaptionFont.
        auto* button = new QPushButton(ToWidget(button_.Caption), panel);
        button->setFont(TQtTextHost::MakeFont(TWidgetFormControlObj::CaptionFont()));
        button->setAutoDefault(false);
        // The clicked signal reports button clicks, so its watcher ignores releases.
        QObject::connect(button, &QPushButton::clicked, button, Guarded([this] { button_.ButtonClick(); }));
        Watch(button, false);
        return button;
    }

private:
    TButtonFormControlObj& button_;
};

class TCheckBoxView : public TWidgetView {
public:
    explicit TCheckBoxView(TCheckBoxFormControlObj& box) : TWidgetView(box), box_(box) {}

    void StateChanged() override
    {
        // Create made a QCheckBox, which is a QAbstractButton.
        if (auto* button = static_cast<QAbstractButton*>(Widget()))
            SetButtonChecked(*button, box_.Checked());
    }

protected:
    QWidget* Create(QWidget* panel) override
    {
        auto* box = new QCheckBox(panel);
        box->setChecked(box_.Checked());
        // The toggled signal stores the state. The clicked signal fires only on the user's action
        // and not on setChecked, so only real clicks reach Clicked.
        QObject::connect(box, &QCheckBox::toggled, box, Guarded([this, box] { box_.SetChecked(box->isChecked()); }));
        QObject::connect(box, &QCheckBox::clicked, box, Guarded([this] { box_.Clicked(); }));
        Watch(box, false);
        return box;
    }

private:
    TCheckBoxFormControlObj& box_;
};

// A radio button in a panel of its own, so that the form, not the widget
// tree, decides which buttons exclude each other.
class TRadioView : public TWidgetView {
public:
    explicit TRadioView(TRadioButtonFormControlObj& radio) : TWidgetView(radio), radio_(radio) {}

    // The panel's colour is refreshed as well, since the cell colour behind the button can change.
    void StateChanged() override
    {
        if (button_)
            SetButtonChecked(*button_, radio_.Checked());
        if (QWidget* panel = Widget()) {
            QPalette palette = panel->palette();
            palette.setColor(QPalette::Window, ToQColor(radio_.PanelColor()));
            panel->setPalette(palette);
        }
    }
    QWidget* FocusWidget() const override { return button_.data(); }

protected:
    // A frame without a border holds the button at 0,0. The frame is what gets placed, while the
    // button takes focus and clicks.
    QWidget* Create(QWidget* panel) override
    {
        auto* frame = new QFrame(panel);
        frame->setFrameShape(QFrame::NoFrame);
        // The panel shows the colour of the cell it lies in, not its parent's.
        frame->setAutoFillBackground(true);
        auto* button = new QRadioButton(frame);
        button->setGeometry(0, 0, RadioPanelWidth, RadioPanelHeight);
        button->setChecked(radio_.Checked());
        // This becomes null when the frame deletes its button.
        button_ = button;
        QObject::connect(button, &QRadioButton::clicked, button, Guarded([this] {
                             // Alone in its panel the button would let a click uncheck it; a
                             // radio button is unchecked only by another of its group.
                             radio_.SetChecked(true);
                             // The control is marked checked before the click is reported.
                             radio_.RadioClick();
                         }));
        Watch(button, false);
        QPalette palette = frame->palette();
        palette.setColor(QPalette::Window, ToQColor(radio_.PanelColor()));
        frame->setPalette(palette);
        return frame;
    }

private:
    TRadioButtonFormControlObj& radio_;
    QPointer<QAbstractButton> button_;
};

class TListBoxView : public TWidgetView {
public:
    explicit TListBoxView(TListBoxFormControlObj& list) : TWidgetView(list), list_(list) {}

    // Rebuilds the items when their count differs from the options, then copies the current row
    // and the selection. Signals are blocked so none of this is written back.
    void StateChanged() override
    {
        auto* list = static_cast<QListWidget*>(Widget());
        if (list == nullptr)
            return;
        const QSignalBlocker blocker(list);
        if (list->count() != int(list_.Options.size())) {
            list->clear();
            AddItems(*list);
            list->scrollToTop();
        }
        // An index past the widget's items becomes -1, meaning no current row. For example,
        // ItemIndex 5 with 3 items gives -1.
        const int index = list_.ItemIndex() < list->count() ? list_.ItemIndex() : -1;
        if (list_.Multiple) {
            if (list->currentRow() != index)
                list->setCurrentRow(index, QItemSelectionModel::NoUpdate);
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->isSelected() != list_.ItemSelected(i))
                    list->item(i)->setSelected(list_.ItemSelected(i));
        } else if (list->currentRow() != index) {
            list->setCurrentRow(index);
        }
    }

protected:
    QWidget* Create(QWidget* panel) override
    {
        auto* list = new QListWidget(panel);
        list->setFont(TQtTextHost::MakeFont(list_.TextFont()));
        // Multiple uses extended selection, where Ctrl and Shift clicks extend it; otherwise one
        // item at a time can be selected.
        list->setSelectionMode(list_.Multiple ? QAbstractItemView::ExtendedSelection
                                              : QAbstractItemView::SingleSelection);
        AddItems(*list);
        if (list_.Multiple) {
            for (int i = 0; i < list->count(); ++i)
                list->item(i)->setSelected(list_.ItemSelected(i));
        } else if (list_.ItemIndex() >= 0 && list_.ItemIndex() < list->count()) {
            list->setCurrentRow(list_.ItemIndex());
        }
        // The index is written only when it differs, so an echo of the control's own state is
        // dropped.
        QObject::connect(list, &QListWidget::currentRowChanged, list, Guarded([this, list] {
                             if (list->currentRow() != list_.ItemIndex())
                                 list_.SetItemIndex(list->currentRow());
                         }));
        // Each item's selection is compared, and only the differing ones are written to the
        // control.
        QObject::connect(list, &QListWidget::itemSelectionChanged, list, Guarded([this, list] {
                             for (int i = 0; i < list->count(); ++i)
                                 if (list->item(i)->isSelected() != list_.ItemSelected(i))
                                     list_.SetItemSelected(i, list->item(i)->isSelected());
                         }));
        Watch(list, false);
        // Clicks land on the viewport, while focus goes to the list itself.
        Watch(list->viewport(), true);
        return list;
    }

private:
    void AddItems(QListWidget& list) const
    {
        for (const TOptionObj& option : list_.Options)
            list.addItem(ToWidget(option.Text));
    }

    TListBoxFormControlObj& list_;
};

class TComboView : public TWidgetView {
public:
    explicit TComboView(TComboFormControlObj& combo) : TWidgetView(combo), combo_(combo) {}

    void StateChanged() override
    {
        auto* combo = static_cast<QComboBox*>(Widget());
        if (combo == nullptr)
            return;
        const QSignalBlocker blocker(combo);
        if (combo->count() != int(combo_.Options.size())) {
            combo->clear();
            AddItems(*combo);
        }
        // An index out of range becomes -1, so the combo shows no item.
        const int index = combo_.ItemIndex() >= 0 && combo_.ItemIndex() < combo->count() ? combo_.ItemIndex() : -1;
        if (combo->currentIndex() != index)
            combo->setCurrentIndex(index);
    }

protected:
    QWidget* Create(QWidget* panel) override
    {
        auto* combo = new QComboBox(panel);
        combo->setEditable(false);
        combo->setFont(TQtTextHost::MakeFont(combo_.TextFont()));
        AddItems(*combo);
        combo->setCurrentIndex(combo_.ItemIndex() >= 0 && combo_.ItemIndex() < combo->count() ? combo_.ItemIndex()
                                                                                              : -1);
        // A change of the current item stores the index and reports a click.
        QObject::connect(combo, &QComboBox::currentIndexChanged, combo, Guarded([this, combo] {
                             if (combo->currentIndex() != combo_.ItemIndex())
                                 combo_.SetItemIndex(combo->currentIndex());
                             combo_.Clicked();
                         }));
        // The activated signal also covers the user choosing the item that is already current,
        // where currentIndexChanged does not fire.
        QObject::connect(combo, &QComboBox::activated, combo, Guarded([this] { combo_.Clicked(); }));
        Watch(combo, false);
        return combo;
    }

private:
    void AddItems(QComboBox& combo) const
    {
        for (const TOptionObj& option : combo_.Options)
            combo.addItem(ToWidget(option.Text));
    }

    TComboFormControlObj& combo_;
};

// The static_cast depends on the switch below pairing each kind with its control class.
template <class View, class Control>
std::unique_ptr<TWidgetView> ViewOf(TFormControlObj& control)
{
    return std::make_unique<View>(static_cast<Control&>(control));
}

} // namespace

std::unique_ptr<TFormControlView> MakeWidgetControlView(TFormControlObj& control, QWidget* panel)
{
    // Views are not made off the GUI thread, without a panel, or for a control without a document.
    if (panel == nullptr || control.Document == nullptr || !OnGuiThread())
        return nullptr;
    std::unique_ptr<TWidgetView> view;
    switch (control.Kind()) {
    case fcEdit:
        view = ViewOf<TEditView, TEditFormControlObj>(control);
        break;
    case fcTextArea:
        view = ViewOf<TTextAreaView, TTextAreaFormControlObj>(control);
        break;
    case fcButton:
        view = ViewOf<TButtonView, TButtonFormControlObj>(control);
        break;
    case fcCheckBox:
        view = ViewOf<TCheckBoxView, TCheckBoxFormControlObj>(control);
        break;
    case fcRadio:
        view = ViewOf<TRadioView, TRadioButtonFormControlObj>(control);
        break;
    case fcListBox:
        view = ViewOf<TListBoxView, TListBoxFormControlObj>(control);
        break;
    case fcCombo:
        view = ViewOf<TComboView, TComboFormControlObj>(control);
        break;
    // Hidden and image inputs show no widget of their own.
    case fcHidden:
    case fcImage:
        return nullptr;
    }
    // Create is virtual, so the widget is built here, after the derived view exists, and not from
    // the base constructor.
    view->Build(panel);
    return view;
}

QWidget* FocusWidgetOf(const TFormControlObj& control)
{
    // A view that is not a TWidgetView, or none at all, gives null.
    const auto* view = dynamic_cast<const TWidgetView*>(control.View());
    return view != nullptr ? view->FocusWidget() : nullptr;
}

QWidget* PlacedWidgetOf(const TFormControlObj& control)
{
    const auto* view = dynamic_cast<const TWidgetView*>(control.View());
    return view != nullptr ? view->Widget() : nullptr;
}

} // namespace morvel::htmlview
