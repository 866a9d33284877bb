// The widgets that show form controls: one view per control kind, made on
// the GUI thread as a child of the host's panel. The control keeps the
// state; its view shows it and hands the user's changes back.
#pragma once

#include "htmlview/layout/form_control_base.h"

#include <memory>

class QWidget;

namespace morvel::htmlview {

// Null off the GUI thread, without a panel, and for the kinds that show
// nothing of their own (hidden and image inputs).
std::unique_ptr<TFormControlView> MakeWidgetControlView(TFormControlObj& control, QWidget* panel);

// The widget of a placed control that takes the focus and clicks, and the
// widget placed on the panel (a radio button's panel holds its button);
// null until the control was first placed.
QWidget* FocusWidgetOf(const TFormControlObj& control);
QWidget* PlacedWidgetOf(const TFormControlObj& control);

} // namespace morvel::htmlview
