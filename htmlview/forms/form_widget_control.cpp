/*
 * Shared machinery of windowed form controls: reading the common attributes, raising the object
 * click, creating the host's view lazily, sizing from font metrics and handling focus changes.
 * SizeControl calls the subclass's Measure to set width_ and height_ and resizes a view only if
 * one exists. ShowAt and MoveOffScreen create the view through EnsureView on first use, so a
 * control can be laid out without one. State changes reach the view through StateChanged. The
 * alive_ token lets code that calls out to the host notice whether this control was freed
 * meanwhile.
 */
#include "htmlview/forms/form_widget_control.h"

#include "htmlview/forms/form.h"
#include "htmlview/layout/document.h"

#include <algorithm>

namespace morvel::htmlview {

namespace {

// In points; TextFont pairs it with the document's pre-formatted font name and charset.
constexpr int TextFontSize = 10;
const TFontSpec ControlCaptionFont{"Sans Serif", 8, 0, DEFAULT_CHARSET};

} // namespace

// Computed in long long so that a * b cannot overflow int: 7 * 100000 + 5 = 700005 clamps to
// 32767, and a negative result clamps to 0.
int ControlExtent(long long a, long long b, long long c)
{
    return int(std::clamp<long long>(a * b + c, 0, MaxControlExtent));
}

void InitFormControl(TFormControlObj& control, TSectionList* document, ThtmlForm* form,
                     const TAttributeList& attributes)
{
    control.Document = document;
    control.MyForm = form;
    // When an attribute is repeated, the last occurrence wins.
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
    // The ONCLICK text goes to the handler as given; with no handler the click is dropped.
    if (host.Events().Handles(veObjectClick))
        host.Events().OnObjectClick(&control, control.OnClickMessage);
}

TWidgetFormControlObj::TWidgetFormControlObj(TSectionList* document, ThtmlForm* form, const TAttributeList& attributes)
{
    InitFormControl(*this, document, form, attributes);
}

TWidgetFormControlObj::~TWidgetFormControlObj()
{
    // The token expires before the view is destroyed, so a view handler that checks Token during
    // teardown already sees the control as gone.
    alive_.reset();
    view_.reset();
}

void TWidgetFormControlObj::SizeControl()
{
    Measure();
    // With no view yet, the size is only stored, and EnsureView applies it when the view is
    // created.
    if (view_)
        view_->Resize(width_, height_);
}

// False with no document or when the host returns no view; ShowAt and MoveOffScreen then do
// nothing.
bool TWidgetFormControlObj::EnsureView()
{
    if (view_)
        return true;
    if (Document == nullptr)
        return false;
    view_ = Document->Host().MakeControlView(*this);
    if (view_)
        view_->Resize(width_, height_);
    return view_ != nullptr;
}

void TWidgetFormControlObj::ShowAt(int x, int y)
{
    if (EnsureView())
        view_->ShowAt(x, y, width_, height_);
}

void TWidgetFormControlObj::Hide()
{
    // Unlike ShowAt, Hide never creates a view.
    if (view_)
        view_->Hide();
}

void TWidgetFormControlObj::MoveOffScreen()
{
    if (EnsureView())
        view_->MoveOffScreen();
}

bool TWidgetFormControlObj::HasFocus() const
{
    return view_ && view_->HasFocus();
}

void TWidgetFormControlObj::StateChanged()
{
    if (view_)
        view_->StateChanged();
}

void TWidgetFormControlObj::Entered()
{
    // The token and document are copied to locals before calling the host, because the handler may
    // free this control; after that only the locals are used.
    const std::weak_ptr<int> alive = alive_;
    TSectionList* const document = Document;
    document->Host().ControlEntered(this);
    if (alive.expired())
        return;
    // Every control that has a windowed view but is not shown is moved off screen.
    for (TFormControlObj* control : document->FormControlList)
        if (!control->Shown && control->HasWindowedControl())
            control->MoveOffScreen();
}

void TWidgetFormControlObj::Left()
{
    Document->PlaceControls();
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

} // namespace morvel::htmlview
