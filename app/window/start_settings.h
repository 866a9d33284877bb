#pragma once
// The settings file as a start takes it in, after the shared map was read:
// the core's options and algorithms and the window's placement.

#include "app/core/settings.h"

#include <memory>
#include <string>

namespace morvel {

class TMvFormPlacement;
class TViewingCore;

// Reads the settings file of ProgramFolder into Core: its viewer options
// become the ones in use, and the session's managers get the algorithms
// (the running instance's when the shared map named both, else the stored
// ones, which are then published for the other instances, else the first
// start's). Returns the file for the writes that follow.
std::unique_ptr<TSettings> ReadStartSettings(const std::string& programFolder, TViewingCore& core);

// The window's placement as Settings' file keeps it; one that cannot be read
// leaves the window where it is. Saved there from now on.
void RestorePlacement(TMvFormPlacement& placement, const TSettings& settings);

} // namespace morvel
