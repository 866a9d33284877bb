#pragma once
// Moved; this path goes with the include update.
#include "components/widgets/rich_edit/rich_conversion.h"
