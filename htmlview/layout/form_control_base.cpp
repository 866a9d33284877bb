/*
 * Looks up a section's form controls by character position for text layout, scanning the list in
 * order and answering 0, or 9999 for the distance, when no control applies.
 */
#include "htmlview/layout/form_control_base.h"

namespace morvel::htmlview {

TFormControlObj* TFormControlList::FindControl(int pos) const
{
    for (TFormControlObj* control : *this)
        if (control->CharPos == pos)
            return control;
    return nullptr;
}

int TFormControlList::GetHeightAt(int pos, bool& onBaseline) const
{
    const TFormControlObj* control = FindControl(pos);
    if (control == nullptr)
        return 0;
    onBaseline = control->OnBaseline;
    return control->Height();
}

int TFormControlList::GetWidthAt(int pos) const
{
    const TFormControlObj* control = FindControl(pos);
    return control == nullptr ? 0 : control->Width();
}

// Stops at the first control at or after pos, so it relies on ascending CharPos; e.g. controls at
// 3 and 10 with pos 5 give 5.
int TFormControlList::GetControlCountAt(int pos) const
{
    for (const TFormControlObj* control : *this)
        if (control->CharPos >= pos)
            return control->CharPos - pos;
    return 9999;
}

} // namespace morvel::htmlview
