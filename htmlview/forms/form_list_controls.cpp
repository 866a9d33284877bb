// SELECT elements: list boxes and drop-down lists.
#include "htmlview/forms/form.h"
#include "htmlview/forms/form_controls.h"
#include "htmlview/layout/document.h"

#include <algorithm>

namespace morvel::htmlview {

namespace {

// Row cap for a list box without SIZE: 12 options show 8 rows, and an empty list shows 1.
constexpr int MaxDefaultRows = 8;
constexpr int FrameExtent = 4; // a sunken frame of two pixels on each side

} // namespace

TListBoxFormControlObj::TListBoxFormControlObj(TSectionList* document, ThtmlForm* form,
                                               const TAttributeList& attributes)
    : TWidgetFormControlObj(document, form, attributes)
{
    // SIZE of 0 or less, or no SIZE, leaves LBSize at -1, so VisibleRows falls back to the option
    // count.
    if (const TAttribute* size = attributes.FindAttribute(SizeSy); size != nullptr && size->AttrNumber > 0)
        LBSize = size->AttrNumber;
    Multiple = attributes.FindAttribute(MultipleSy) != nullptr;
}

void TListBoxFormControlObj::AddOption(const std::string& text, const std::string& value, bool selected)
{
    Options.push_back({text, value, selected});
    // The length is capped before the int conversion so a huge option text cannot overflow it; it
    // starts at 3, so short options still give a 3-character width.
    LongestOption = std::max(LongestOption, int(std::min<size_t>(text.size(), MaxControlExtent)));
    // An option the parser adds after a reset (a layout while the page
    // still loads) joins the state the user starts from.
    if (resetDone_) {
        // In a single-select list a later selected option becomes current, matching InitialIndex,
        // which picks the last selected one; otherwise index 0 becomes current only if no item is
        // current.
        selected_.push_back(selected);
        if (selected && !Multiple)
            itemIndex_ = int(Options.size()) - 1;
        else if (itemIndex_ < 0)
            itemIndex_ = 0;
    }
}

int TListBoxFormControlObj::VisibleRows() const
{
    if (LBSize > 0)
        return LBSize;
    return std::clamp(int(Options.size()), 1, MaxDefaultRows);
}

// Options B and D selected gives 3; with none selected, or no options at all, it gives 0.
int TListBoxFormControlObj::InitialIndex() const
{
    int index = 0;
    for (size_t i = 0; i < Options.size(); ++i)
        if (Options[i].Selected)
            index = int(i);
    return index;
}

bool TListBoxFormControlObj::ItemSelected(int index) const
{
    if (index < 0 || index >= int(Options.size()))
        return false;
    // selected_ is empty before the first reset, so every option reads as unselected then.
    return size_t(index) < selected_.size() && selected_[size_t(index)];
}

void TListBoxFormControlObj::SetItemSelected(int index, bool selected)
{
    if (index < 0 || index >= int(Options.size()))
        return;
    // Pads with false for any option not yet in selected_.
    selected_.resize(Options.size(), false);
    selected_[size_t(index)] = selected;
    StateChanged();
}

int TListBoxFormControlObj::ItemIndex() const
{
    return itemIndex_;
}

// The index is stored as given, without a range check.
void TListBoxFormControlObj::SetItemIndex(int index)
{
    itemIndex_ = index;
    StateChanged();
}

void TListBoxFormControlObj::ResetToValue()
{
    resetDone_ = true;
    // Rebuilt from each option's Selected flag, discarding what the user chose.
    selected_.clear();
    for (const TOptionObj& option : Options)
        selected_.push_back(option.Selected);
    itemIndex_ = InitialIndex();
    StateChanged();
}

bool TListBoxFormControlObj::GetSubmission(int index, std::string& s)
{
    if (index < 0 || index >= int(Options.size()))
        return false;
    // A multi-select list submits every selected option; a single-select list submits only the
    // current item. Example: NAME x, options A (value "a") and B (empty value) with B current:
    // index 0 gives "" and true, index 1 gives "x=B", index 2 gives false.
    const bool chosen = Multiple ? ItemSelected(index) : index == ItemIndex();
    s.clear();
    if (chosen) {
        const TOptionObj& option = Options[size_t(index)];
        s = ControlName + "=" + (option.Value.empty() ? option.Text : option.Value);
    }
    return true;
}

void TListBoxFormControlObj::SizeControl()
{
    // The first sizing resets the list, so its state exists before any view shows it.
    if (!resetDone_)
        ResetToValue();
    TWidgetFormControlObj::SizeControl();
}

void TListBoxFormControlObj::Measure()
{
    const TFontSpec font = TextFont();
    // Example: char height 13 and 4 rows give 13 * 4 + 4 = 56; char width 7 and longest option 10
    // give 7 * 10 + 19 = 89.
    height_ = ControlExtent(CharHeight(font), VisibleRows(), FrameExtent);
    width_ = ControlExtent(CharWidth(font), LongestOption, 15 + FrameExtent);
}

bool TComboFormControlObj::GetSubmission(int index, std::string& s)
{
    if (index < 0 || index >= int(Options.size()))
        return false;
    s.clear();
    // Multiple is ignored here: only the current item is submitted.
    if (index == ItemIndex()) {
        const TOptionObj& option = Options[size_t(index)];
        s = ControlName + "=" + (option.Value.empty() ? option.Text : option.Value);
    }
    return true;
}

void TComboFormControlObj::Measure()
{
    const TFontSpec font = TextFont();
    // One row plus 8 pixels: a char height of 13 gives 21.
    height_ = ControlExtent(CharHeight(font), 1, 8);
    width_ = ControlExtent(CharWidth(font), LongestOption, 30 + FrameExtent);
}

} // namespace morvel::htmlview
