#pragma once
// Moved; this path goes with the include update.
#include "components/widgets/drawing/draw_routines.h"
