// Colour attribute values of a page: the sixteen colour names, or
// hexadecimal RRGGBB with or without "#".
#pragma once

#include "htmlview/base/viewer_color.h"

#include <string>

namespace morvel::htmlview {

// The value is looked up among the names in any ASCII case; otherwise the
// first "#" is removed, "0"s are appended up to six characters and the text
// is read as RRGGBB. False when the value is no colour. The colour comes
// back palette-relative.
bool ParseHtmlColor(const std::string& value, TColor& color);

} // namespace morvel::htmlview
