#pragma once

#include <string>

namespace morvel {

// The user's private folder for files shared between running instances:
// $XDG_RUNTIME_DIR when it is a folder of this user that no one else may
// enter on a memory file system, else /dev/shm/morvel-<uid> (a memory file
// system), made with mode 0700 when missing. A fallback folder that is not a
// real folder of this user is refused (someone else may have planted it): the
// result is then empty. No trailing '/'.
std::string UserRuntimeFolder();

// True when path lies on tmpfs or ramfs: what is written there never reaches
// a disk.
bool IsMemoryFileSystem(const std::string& path);

// True when path is a folder (not a link to one) owned by this user whose
// mode lets no one else in.
bool IsPrivateFolder(const std::string& path);

} // namespace morvel
