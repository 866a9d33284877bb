#pragma once
// Moved; this path goes with the include update.
#include "components/widgets/dialogs/open_dialog.h"
