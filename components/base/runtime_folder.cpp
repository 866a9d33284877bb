#include "components/base/runtime_folder.h"

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace morvel {

namespace {

bool isOwnFolder(const struct stat& info)
{
    return S_ISDIR(info.st_mode) && info.st_uid == getuid();
}

} // namespace

bool IsPrivateFolder(const std::string& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && isOwnFolder(info) && (info.st_mode & 077) == 0;
}

namespace {

// The session's own folder may be reached through a link the user made.
bool isPrivateSessionFolder(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && isOwnFolder(info) && (info.st_mode & 077) == 0;
}

} // namespace

bool IsMemoryFileSystem(const std::string& path)
{
    struct statfs info {};
    if (statfs(path.c_str(), &info) != 0)
        return false;
    return info.f_type == TMPFS_MAGIC || info.f_type == RAMFS_MAGIC;
}

std::string UserRuntimeFolder()
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/') {
        std::string folder(runtime);
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        // A session folder set to a disk folder would keep the password block
        // on disk, and after a kill until the next start.
        if (isPrivateSessionFolder(folder) && IsMemoryFileSystem(folder))
            return folder;
    }

    // A memory file system, never a disk folder: the block may hold the
    // password.
    const std::string fallback = "/dev/shm/morvel-" + std::to_string(getuid());
    if (mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat info {};
    if (lstat(fallback.c_str(), &info) != 0 || !isOwnFolder(info))
        return {};
    // Our own folder with a loose mode (an old umask, a user's chmod) is
    // tightened rather than refused.
    if ((info.st_mode & 077) != 0 && chmod(fallback.c_str(), 0700) != 0)
        return {};
    return fallback;
}

} // namespace morvel
