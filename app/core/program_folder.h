#pragma once

#include <string>

namespace morvel {

// The folder of the running executable, with its trailing '/'.
std::string ProgramFolder();

} // namespace morvel
