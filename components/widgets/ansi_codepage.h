#pragma once
// Moved; this path goes with the include update.
#include "components/widgets/encoding/ansi_codepage.h"
