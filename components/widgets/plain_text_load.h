#pragma once
// Moved; this path goes with the include update.
#include "components/widgets/encoding/plain_text_load.h"
