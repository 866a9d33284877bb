#pragma once
// Moved; this path goes with the include update.
#include "components/widgets/encoding/qt_file_names.h"
