#pragma once
// The work folder: the program's own private subfolder of the configured or
// default folder, the only place a plain file of the program may ever be.

#include <string>

namespace morvel {

struct TWorkFolder {
    std::string Path;    // the private subfolder, with a trailing '/'; empty when refused
    std::string Problem; // why no work folder can be used; empty when fine
};

// Creates Dir when missing (one level, mode 0700); an existing Dir keeps its
// mode, but a link or a folder of another user is refused. Inside it the
// subfolder "morvel-<uid>" is made (0700) or must be this user's own real
// folder that nobody else may enter; the part files that ended runs recorded
// there are removed, and whatever an earlier run left in it is wiped now.
TWorkFolder PrepareWorkFolder(const std::string& dir);

} // namespace morvel
