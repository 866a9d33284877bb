#pragma once
// Moved; this path goes with the include update.
#include "components/widgets/window/form_placement.h"
