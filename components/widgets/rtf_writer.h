#pragma once
// Moved; this path goes with the include update.
#include "components/widgets/rtf/rtf_writer.h"
