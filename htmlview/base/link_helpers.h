// Small text helpers of link expansion. Paths use '/': the platform's
// drive notation ("C|") has no meaning here and is left alone.
#pragma once

#include <string>

namespace morvel::htmlview {

// A link as a file name: "%" escapes after the first character are decoded
// as hexadecimal bytes (stopping at the first pair that is not
// hexadecimal); when the text contains "/", the first "file://" (any case)
// is removed, leaving the root "/" of "file:///".
std::string UrlToDosName(const std::string& url);

// A name that starts at the root ("/") gets the server root in front.
std::string AddServerRoot(const std::string& name, const std::string& serverRoot);

} // namespace morvel::htmlview
