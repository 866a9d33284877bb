#pragma once
// The permission bits a coded file is given: those of its source, as the
// user's umask allows them, and never wider than the file it replaces, so a
// private file never comes back readable by others.

#include <sys/types.h>

#include <optional>

namespace morvel {

// SourceMode and ReplacedMode are st_mode values (only their permission bits
// count; set-id and sticky bits are never passed on).
mode_t OutputMode(mode_t sourceMode, std::optional<mode_t> replacedMode, mode_t umask);

// The process's umask, read from /proc/self/status without changing it
// (setting it to read it would open a window in which other threads create
// files world-writable); 077 when it cannot be read.
mode_t ProcessUmask();

} // namespace morvel
