// Hidden inputs, image inputs, buttons, check boxes and radio buttons.
#include "htmlview/forms/form.h"
#include "htmlview/forms/form_controls.h"
#include "htmlview/layout/document.h"
#include "crypto/ascii_case.h"

namespace morvel::htmlview {

namespace {

// Fixed pixel extents that Measure uses for check boxes and radio buttons instead of font-based
// sizes.
constexpr int CheckBoxSize = 13;
constexpr int RadioPanelWidth = 13;
constexpr int RadioPanelHeight = 14;

// A missing TYPE gives the empty string, which makes a button a plain bkButton.
std::string InputType(const TAttributeList& attributes)
{
    const TAttribute* type = attributes.FindAttribute(TypeSy);
    return type != nullptr ? AsciiLower(std::string_view(type->AttrText).substr(0, 20)) : std::string();
}

} // namespace

THiddenFormControlObj::THiddenFormControlObj(TSectionList* document, ThtmlForm* form, const TAttributeList& attributes)
{
    InitFormControl(*this, document, form, attributes);
}

bool THiddenFormControlObj::GetSubmission(int index, std::string& s)
{
    // A hidden input gives exactly one entry, "name=value", even when the name or value is empty.
    if (index != 0)
        return false;
    s = ControlName + "=" + ControlValue;
    return true;
}

bool TImageFormControlObj::GetSubmission(int index, std::string& s)
{
    // An XPos below 0 means no click has been recorded, so there are no entries. With the name
    // "map" and a click at (12, 7), index 0 gives "map.x=12" and index 1 gives "map.y=7"; an
    // unnamed control gives "x=12" and "y=7".
    if (XPos < 0 || index > 1)
        return false;
    const std::string prefix = ControlName.empty() ? std::string() : ControlName + ".";
    if (index == 0) {
        s = prefix + "x=" + std::to_string(XPos);
    } else {
        s = prefix + "y=" + std::to_string(YPos);
        // The point goes with one submission only.
        XPos = -1;
    }
    return true;
}

void TImageFormControlObj::ImageClick()
{
    // The host's click handler may free this control: nothing of it is read
    // after the handler unless it is still there.
    const std::weak_ptr<int> alive = alive_;
    // The form and hit point are copied before the handler runs, so they are still usable if the
    // control is freed.
    ThtmlForm* const form = MyForm;
    const int x = HitX;
    const int y = HitY;
    RaiseObjectClick(*this);
    if (alive.expired())
        return;
    XPos = x;
    YPos = y;
    // SubmitTheForm gathers the entries immediately, so this click's x and y are sent, and reading
    // the y entry sets XPos back to -1.
    if (form != nullptr)
        form->SubmitTheForm(std::string());
}

TButtonFormControlObj::TButtonFormControlObj(TSectionList* document, ThtmlForm* form, const TAttributeList& attributes)
    : TWidgetFormControlObj(document, form, attributes)
{
    const std::string type = InputType(attributes);
    // Each kind gets a default caption. A non-empty VALUE replaces it, so VALUE="Go" on a submit
    // button shows "Go".
    if (type == "submit") {
        ButtonKind = bkSubmit;
        Caption = "Submit";
    } else if (type == "reset") {
        ButtonKind = bkReset;
        Caption = "Reset";
    } else {
        ButtonKind = bkButton;
        Caption = "Button";
    }
    if (!ControlValue.empty())
        Caption = ControlValue;
}

bool TButtonFormControlObj::GetSubmission(int index, std::string& s)
{
    (void)index, (void)s;
    // Buttons give no entries in the per-control loop. A clicked submit button's "name=value"
    // reaches the submission as the extra entry built in ButtonClick.
    return false;
}

void TButtonFormControlObj::ButtonClick()
{
    // The host's click handler may free this control (and its form): what
    // follows the handler is decided before it runs.
    const std::weak_ptr<int> alive = Token();
    ThtmlForm* const form = MyForm;
    const TButtonKind kind = ButtonKind;
    // An unnamed button sends no extra entry, because Submission drops an empty extra.
    const std::string extra = ControlName.empty() ? std::string() : ControlName + "=" + ControlValue;
    RaiseObjectClick(*this);
    // Nothing more happens after the click event if the control was freed or has no form. A plain
    // bkButton also stops after the event.
    if (alive.expired() || form == nullptr)
        return;
    if (kind == bkReset)
        form->ResetControls();
    else if (kind == bkSubmit)
        form->SubmitTheForm(extra);
}

void TButtonFormControlObj::Measure()
{
    const TFontSpec font = CaptionFont();
    // Both sides are derived from the caption font through ControlExtent: the height from the
    // character height, and the width from the host's measure of the caption.
    height_ = ControlExtent(CharHeight(font), 1, 8);
    width_ = ControlExtent(Document->Host().TextWidth(font, Caption), 1, 20);
}

TCheckFormControlObj::TCheckFormControlObj(TSectionList* document, ThtmlForm* form, const TAttributeList& attributes)
    : TWidgetFormControlObj(document, form, attributes)
{
    // IsChecked records the page's CHECKED attribute. checked_ starts with the same value and
    // afterwards follows SetChecked.
    IsChecked = attributes.FindAttribute(CheckedSy) != nullptr;
    checked_ = IsChecked;
    OnBaseline = true;
}

bool TCheckFormControlObj::Checked() const
{
    return checked_;
}

void TCheckFormControlObj::SetChecked(bool checked)
{
    checked_ = checked;
    StateChanged();
}

bool TCheckFormControlObj::GetSubmission(int index, std::string& s)
{
    if (index != 0)
        return false;
    // An unchecked box returns true with an empty entry, which Submission skips without ending the
    // loop.
    s = Checked() ? ControlName + "=" + ControlValue : std::string();
    return true;
}

TCheckBoxFormControlObj::TCheckBoxFormControlObj(TSectionList* document, ThtmlForm* form,
                                                 const TAttributeList& attributes)
    : TCheckFormControlObj(document, form, attributes)
{
    // Without VALUE, a checked box submits "name=on".
    if (attributes.FindAttribute(ValueSy) == nullptr)
        ControlValue = "on";
}

void TCheckBoxFormControlObj::Measure()
{
    width_ = CheckBoxSize;
    height_ = CheckBoxSize;
}

TRadioButtonFormControlObj::TRadioButtonFormControlObj(TSectionList* document, ThtmlForm* form,
                                                       const TAttributeList& attributes)
    : TCheckFormControlObj(document, form, attributes)
{}

void TRadioButtonFormControlObj::RadioClick()
{
    // The other radio buttons of the group are unchecked before the click event is raised, so the
    // handler already sees them unchecked.
    if (MyForm != nullptr)
        MyForm->ControlClicked(this);
    RaiseObjectClick(*this);
}

void TRadioButtonFormControlObj::Measure()
{
    width_ = RadioPanelWidth;
    height_ = RadioPanelHeight;
}

void TRadioButtonFormControlObj::SetPanelColor(TColor color)
{
    // As in SetChecked, StateChanged follows the stored change.
    panelColor_ = color;
    StateChanged();
}

} // namespace morvel::htmlview
