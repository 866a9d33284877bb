/*
 * Reads a regular file's device, inode, change time and, where the file system keeps it, birth
 * time through statx, never following a link. Every public call goes through one helper. Two of
 * them drop its error, one clears the errors that mean the name is absent, and one passes the
 * error on.
 */
#include "crypto/file_identity.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>

namespace morvel {

namespace {

// Failed: the error of the look itself, 0 when it succeeded.
std::optional<TFileIdentity> identityOf(int folder, const char* name, int flags, int& failed)
{
    struct statx st {};
    failed = 0;
    // AT_SYMLINK_NOFOLLOW makes a link report its own mode, so the S_ISREG test below turns it
    // away.
    if (::statx(folder, name, flags | AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME,
                &st) != 0) {
        // EIO is used when errno is 0, so a failed look never reads as 0.
        failed = errno != 0 ? errno : EIO;
        return std::nullopt;
    }
    // Anything but a regular file gives none, with Failed left at 0.
    if (!S_ISREG(st.stx_mode))
        return std::nullopt;
    TFileIdentity identity;
    identity.Device = makedev(st.stx_dev_major, st.stx_dev_minor);
    identity.Inode = st.stx_ino;
    identity.ChangedSec = st.stx_ctime.tv_sec;
    identity.ChangedNsec = st.stx_ctime.tv_nsec;
    // The birth time may be asked for and not returned; the Born fields then stay 0.
    if (st.stx_mask & STATX_BTIME) {
        identity.BornSec = st.stx_btime.tv_sec;
        identity.BornNsec = st.stx_btime.tv_nsec;
    }
    return identity;
}

} // namespace

std::optional<TFileIdentity> RegularFileIdentity(const std::string& name, int folder)
{
    int unreadable = 0;
    return identityOf(folder, name.c_str(), 0, unreadable);
}

std::optional<TFileIdentity> RegularFileIdentity(int fd)
{
    int unreadable = 0;
    return identityOf(fd, "", AT_EMPTY_PATH, unreadable);
}

std::optional<TFileIdentity> RegularFileIdentity(const std::string& name, int folder, int& unreadable)
{
    std::optional<TFileIdentity> identity = identityOf(folder, name.c_str(), 0, unreadable);
    // Only a name that is not there is free.
    if (unreadable == ENOENT || unreadable == ENOTDIR)
        unreadable = 0;
    return identity;
}

std::optional<TFileIdentity> RegularFileIdentity(int fd, int& unreadable)
{
    return identityOf(fd, "", AT_EMPTY_PATH, unreadable);
}

} // namespace morvel
