#include "htmlview/forms/form_widget_control.h"

#include "htmlview/layout/document.h"
#include "htmlview/forms/form.h"
#include "htmlview/widget/qt_text_host.h"
#include "htmlview/widget/widget_host.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <functional>

namespace morvel::htmlview {

namespace {

// Controls not drawn in the last paint wait here while one of them has the
// focus, so that the keyboard can still reach them.
constexpr int OffScreenX = -4000;
constexpr int TextFontSize = 10;
const TFontSpec ControlCaptionFont{"Sans Serif", 8, 0, DEFAULT_CHARSET};

bool OnGuiThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application != nullptr && QThread::currentThread() == application->thread();
}

// Focus and clicks of a control's widget.
class TControlWatcher : public QObject {
public:
    TControlWatcher(QObject* parent, std::weak_ptr<int> alive, bool clicks, std::function<void()> entered,
                    std::function<void()> left, std::function<void()> clicked)
        : QObject(parent), alive_(std::move(alive)), clicks_(clicks), entered_(std::move(entered)),
          left_(std::move(left)), clicked_(std::move(clicked))
    {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!alive_.expired()) {
            switch (event->type()) {
            case QEvent::FocusIn:
                entered_();
                break;
            case QEvent::FocusOut:
                left_();
                break;
            case QEvent::MouseButtonRelease:
                if (clicks_)
                    clicked_();
                break;
            default:
                break;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::weak_ptr<int> alive_;
    bool clicks_;
    std::function<void()> entered_;
    std::function<void()> left_;
    std::function<void()> clicked_;
};

} // namespace

int ControlExtent(long long a, long long b, long long c)
{
    return int(std::clamp<long long>(a * b + c, 0, MaxControlExtent));
}

void InitFormControl(TFormControlObj& control, TSectionList* document, ThtmlForm* form,
                     const TAttributeList& attributes)
{
    control.Document = document;
    control.MyForm = form;
    for (const auto& attribute : attributes) {
        switch (attribute->AttrSymbol) {
        case ValueSy:
            control.ControlValue = attribute->AttrText;
            break;
        case NameSy:
            control.ControlName = attribute->AttrText;
            break;
        case OnClickSy:
            control.OnClickMessage = attribute->AttrText;
            break;
        default:
            break;
        }
    }
}

void RaiseObjectClick(TFormControlObj& control)
{
    TViewerHost& host = control.Document->Host();
    if (host.Events().Handles(veObjectClick))
        host.Events().OnObjectClick(&control, control.OnClickMessage);
}

TWidgetFormControlObj::TWidgetFormControlObj(TSectionList* document, ThtmlForm* form, const TAttributeList& attributes)
{
    InitFormControl(*this, document, form, attributes);
}

TWidgetFormControlObj::~TWidgetFormControlObj()
{
    alive_.reset();
    // The widget may be inside one of its own signals (a handler that
    // cleared the page): it goes when control returns to the event loop,
    // or with the panel, whichever comes first.
    if (widget_) {
        widget_->hide();
        widget_->deleteLater();
    }
}

QWidget* TWidgetFormControlObj::GetControl()
{
    return FocusWidget();
}

QWidget* TWidgetFormControlObj::Widget() const
{
    return widget_.data();
}

QWidget* TWidgetFormControlObj::FocusWidget() const
{
    return widget_.data();
}

void TWidgetFormControlObj::SizeControl()
{
    Measure();
    if (widget_)
        widget_->resize(width_, height_);
}

bool TWidgetFormControlObj::EnsureWidget()
{
    if (widget_)
        return true;
    if (Document == nullptr || !OnGuiThread())
        return false;
    QWidget* panel = PanelOf(Document->Host());
    if (panel == nullptr)
        return false;
    QWidget* widget = CreateWidget(panel);
    if (widget == nullptr)
        return false;
    widget_ = widget;
    widget->resize(width_, height_);
    return true;
}

void TWidgetFormControlObj::ShowAt(int x, int y)
{
    if (!EnsureWidget())
        return;
    widget_->setGeometry(x, y, width_, height_);
    if (!widget_->isVisible())
        widget_->show();
}

void TWidgetFormControlObj::Hide()
{
    if (widget_)
        widget_->hide();
}

void TWidgetFormControlObj::MoveOffScreen()
{
    if (!EnsureWidget())
        return;
    widget_->move(OffScreenX, widget_->y());
    if (!widget_->isVisible())
        widget_->show();
}

bool TWidgetFormControlObj::HasFocus() const
{
    const QWidget* widget = FocusWidget();
    return widget != nullptr && widget->hasFocus();
}

void TWidgetFormControlObj::Entered()
{
    const std::weak_ptr<int> alive = alive_;
    TSectionList* const document = Document;
    document->Host().ControlEntered(this);
    if (alive.expired())
        return;
    for (TFormControlObj* control : document->FormControlList)
        if (!control->Shown && control->HasWindowedControl())
            control->MoveOffScreen();
}

void TWidgetFormControlObj::WatchWidget(QWidget* widget, bool clicks)
{
    // Each call below may end in a host handler that frees this control;
    // the watcher checks that it still exists before every event.
    const std::weak_ptr<int> alive = alive_;
    TSectionList* document = Document;
    widget->installEventFilter(new TControlWatcher(
        widget, alive, clicks, [this] { Entered(); }, [document] { document->PlaceControls(); },
        [this] { RaiseObjectClick(*this); }));
}

TFontSpec TWidgetFormControlObj::TextFont() const
{
    return TFontSpec{Document->PreFontName, TextFontSize, 0, Document->Charset};
}

TFontSpec TWidgetFormControlObj::CaptionFont()
{
    return ControlCaptionFont;
}

int TWidgetFormControlObj::CharWidth(const TFontSpec& font) const
{
    return Document->Host().TextWidth(font, "A");
}

int TWidgetFormControlObj::CharHeight(const TFontSpec& font) const
{
    return Document->Host().FontMetrics(font).Height;
}

QString TWidgetFormControlObj::ToWidgetText(const std::string& text) const
{
    return DecodeCharset(text, Document->Charset);
}

std::string TWidgetFormControlObj::FromWidgetText(const QString& text) const
{
    if (Document->Charset == UTF8_CHARSET)
        return text.toStdString();
    // The inverse of the charset's decoding; characters it cannot hold
    // become "?".
    QChar decoded[256];
    for (int b = 0; b < 256; ++b) {
        const char byte = char(b);
        const QString one = DecodeCharset(std::string_view(&byte, 1), Document->Charset);
        decoded[b] = one.isEmpty() ? QChar() : one.at(0);
    }
    std::string bytes;
    bytes.reserve(size_t(text.size()));
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            bytes.push_back(char(c.unicode()));
            continue;
        }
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

} // namespace morvel::htmlview
