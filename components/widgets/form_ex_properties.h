#pragma once
// Moved; this path goes with the include update.
#include "components/widgets/form_ex/form_ex_properties.h"
