#pragma once
// What another X client gets when it asks for a selection, read as xclip
// reads it.

#include <optional>
#include <string>

namespace morvel::test {

// The text of the PRIMARY or CLIPBOARD selection on Display (empty when no
// client offers one); none without xclip on the machine.
std::optional<std::string> ReadSelection(const std::string& display, const std::string& selection);

} // namespace morvel::test
