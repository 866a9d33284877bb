#include "crypto/file_identity.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace morvel {

namespace {

std::optional<TFileIdentity> identityOf(int folder, const char* name, int flags)
{
    struct statx st {};
    if (::statx(folder, name, flags | AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME,
                &st) != 0 ||
        !S_ISREG(st.stx_mode))
        return std::nullopt;
    TFileIdentity identity;
    identity.Device = makedev(st.stx_dev_major, st.stx_dev_minor);
    identity.Inode = st.stx_ino;
    identity.ChangedSec = st.stx_ctime.tv_sec;
    identity.ChangedNsec = st.stx_ctime.tv_nsec;
    if (st.stx_mask & STATX_BTIME) {
        identity.BornSec = st.stx_btime.tv_sec;
        identity.BornNsec = st.stx_btime.tv_nsec;
    }
    return identity;
}

} // namespace

std::optional<TFileIdentity> RegularFileIdentity(const std::string& name, int folder)
{
    return identityOf(folder, name.c_str(), 0);
}

std::optional<TFileIdentity> RegularFileIdentity(int fd)
{
    return identityOf(fd, "", AT_EMPTY_PATH);
}

} // namespace morvel
