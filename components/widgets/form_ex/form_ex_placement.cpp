// The form extension's placement and resize options.

#include "components/widgets/form_ex/form_ex_properties.h"

#include <QWidget>

#include <algorithm>

namespace morvel {

void TPlacement::SetTopMost(TFormTopMostStyle style)
{
    topMost_ = style;
    // Only ftmsAlways sets the stay-on-top flag; ftmsWhenAcceptFiles instead raises the form when
    // it takes a drop.
    const bool on = style == TFormTopMostStyle::ftmsAlways;
    // Returning when the flag already matches avoids hiding and reshowing the window for nothing.
    if (form_.windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on)
        return;
    // Changing the flags hides a window; bring it back as it was.
    const bool visible = form_.isVisible();
    form_.setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (visible)
        form_.show();
}

void TPlacement::SetMoveable(TFormMoveableStyle moveable)
{
    moveable_ = moveable;
    // The fixed place is wherever the form stands when any style is set.
    fixedPosition_ = form_.pos();
}

TResize::TResize(QWidget& form) : form_(form)
{
    // The ratio starts from the form's size at construction.
    Ratio.SetWidth(form.width());
    Ratio.SetHeight(form.height());
}

void TResize::SetMaxWidth(int width)
{
    maxWidth_ = width;
    applyLimits();
}

void TResize::SetMaxHeight(int height)
{
    maxHeight_ = height;
    applyLimits();
}

void TResize::SetMinWidth(int width)
{
    minWidth_ = width;
    applyLimits();
}

void TResize::SetMinHeight(int height)
{
    minHeight_ = height;
    applyLimits();
}

void TResize::applyLimits()
{
    // Negative minimums count as 0, and a maximum of 0 or less means QWIDGETSIZE_MAX:
    // SetMaxWidth(0) lifts the width limit.
    form_.setMinimumSize(std::max(minWidth_, 0), std::max(minHeight_, 0));
    form_.setMaximumSize(maxWidth_ > 0 ? maxWidth_ : QWIDGETSIZE_MAX, maxHeight_ > 0 ? maxHeight_ : QWIDGETSIZE_MAX);
}

} // namespace morvel
