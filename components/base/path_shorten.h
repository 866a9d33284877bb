#pragma once

#include <functional>
#include <string>

namespace morvel {

// Width of a text as it would be drawn, in pixels.
using TextWidthFunc = std::function<int(const std::string&)>;

// Path shortened in its middle with "..." so that it fits width: as much of
// the front as fits is kept together with the text from the last '/' on; when
// even "..." and that text are too wide, the name loses characters from its
// front. A path that fits comes back unchanged.
std::string ShortenPathToWidth(const std::string& path, const TextWidthFunc& textWidth, int width);

} // namespace morvel
