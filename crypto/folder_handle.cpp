/*
 * Owns folder descriptors and walks a relative path one step at a time with openat and O_NOFOLLOW,
 * each step opened from the one before. A move hands the descriptor over and leaves the source at
 * -1, so only one handle ever closes it.
 */
#include "crypto/folder_handle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace morvel {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

} // namespace

TFolderHandle& TFolderHandle::operator=(TFolderHandle&& other) noexcept
{
    // Without this check a self-move would close the descriptor and then keep it.
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

TFolderHandle::~TFolderHandle()
{
    if (fd_ >= 0)
        ::close(fd_);
}

TFolderHandle OpenFolder(const std::string& path)
{
    return TFolderHandle(::open(path.empty() ? "." : path.c_str(), kFolderFlags));
}

TFolderHandle OpenFolderBelow(int base, const std::string& relative, bool create)
{
    // The walk uses a duplicate, so it can close its own steps while Base stays open for the
    // caller. A failed duplicate skips the loop and returns invalid.
    TFolderHandle folder(::fcntl(base, F_DUPFD_CLOEXEC, 0));
    std::size_t start = 0;
    while (folder.Valid() && start < relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        const std::string step = relative.substr(start, end - start);
        start = end + 1;
        // Skipping empty and "." steps lets "a//b/" walk just a and b.
        if (step.empty() || step == ".")
            continue;
        if (step == "..") {
            errno = EINVAL;
            return {};
        }
        // EEXIST is accepted because the openat below tests whatever stands there.
        if (create && ::mkdirat(folder.Fd(), step.c_str(), 0777) != 0 && errno != EEXIST)
            return {};
        TFolderHandle next(::openat(folder.Fd(), step.c_str(), kFolderFlags | O_NOFOLLOW));
        // A link gives ENOTDIR as a file does; the caller tells them apart.
        struct stat st {};
        if (!next.Valid() && errno == ENOTDIR && ::fstatat(folder.Fd(), step.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(st.st_mode))
            errno = ELOOP;
        // The assignment closes the parent. An invalid step ends the loop with errno from the
        // failing call.
        folder = std::move(next);
    }
    return folder;
}

} // namespace morvel
