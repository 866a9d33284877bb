#pragma once
// Moved; this path goes with the include update.
#include "components/widgets/controls/glyph_cache.h"
