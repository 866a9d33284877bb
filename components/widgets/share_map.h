#pragma once
// Moved; this path goes with the include update.
#include "components/widgets/share_map/share_map.h"
