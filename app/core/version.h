#pragma once

namespace morvel {

// The main window's caption and the prefix of every progress caption.
inline constexpr const char* kVersionCaption = "Morvel V 0.07a (Freeware)";

} // namespace morvel
