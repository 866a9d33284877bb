#pragma once
// The display a process shows its windows on, as a part of a name. What the
// instances of one user share (the hand-over, the shared values, the DDE
// service) is shared per display, as a desktop session's named objects are
// per session: a file opened on one display must open there, never in an
// instance whose window is on another.

#include <string>
#include <string_view>

namespace morvel {

// The key of an X display named as $DISPLAY names it ("host:N.S", with an
// optional "protocol/" before it), else of a Wayland display named as
// $WAYLAND_DISPLAY names it, else a fixed key. The screen does not count
// (":0" and ":0.0" are one display), nor does "unix", which means the local
// server as an empty host does; any other host, "localhost" too, is reached
// over the network and is a display of its own (a forwarded one).
// The key holds only 0-9, a-z, '.', '-' and '_', at most 40 characters.
std::string DisplayKeyOf(std::string_view x11Display, std::string_view waylandDisplay);

// The key of this process's display, from its environment.
std::string DisplayKey();

// Name with the key of this process's display: "Name@key".
std::string PerDisplayName(std::string_view name);

} // namespace morvel
