#pragma once
// Moved; this path goes with the include update.
#include "components/widgets/window/window_hooks.h"
