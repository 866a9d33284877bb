#pragma once
// Moved; this path goes with the include update.
#include "components/widgets/file_explorer/item_prop.h"
