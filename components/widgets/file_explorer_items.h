#pragma once
// Moved; this path goes with the include update.
#include "components/widgets/file_explorer/file_explorer_items.h"
