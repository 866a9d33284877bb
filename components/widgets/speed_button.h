#pragma once
// Moved; this path goes with the include update.
#include "components/widgets/controls/speed_button.h"
