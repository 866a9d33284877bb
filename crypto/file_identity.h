#pragma once
// Which file a name holds: what an output may replace is told by it, so a
// file put at the name after the user's answer is never taken for the one
// asked about. A file made anew may get the inode of one just deleted, so
// the change time (and the birth time where the file system keeps one)
// tells them apart.

#include <fcntl.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace morvel {

struct TFileIdentity {
    dev_t Device = 0;
    ino_t Inode = 0;
    int64_t ChangedSec = 0;
    uint32_t ChangedNsec = 0;
    // Zero where the file system keeps no birth time.
    int64_t BornSec = 0;
    uint32_t BornNsec = 0;
    bool operator==(const TFileIdentity&) const = default;
};

// Name's identity when Name itself is a regular file (a link is never
// followed); none when it is anything else or absent. A relative Name is
// taken in Folder.
std::optional<TFileIdentity> RegularFileIdentity(const std::string& name, int folder = AT_FDCWD);
// The identity of an open regular file; none for anything else.
std::optional<TFileIdentity> RegularFileIdentity(int fd);

// The same, Unreadable set to the error when the identity cannot be read (a
// failing disk, a network file system) and to 0 when it was read or the name
// is free: a name whose identity is unknown is no free name.
std::optional<TFileIdentity> RegularFileIdentity(const std::string& name, int folder, int& unreadable);
std::optional<TFileIdentity> RegularFileIdentity(int fd, int& unreadable);

// The same inode: what a rename moved (a rename changes the change time).
inline bool SameInode(const std::optional<TFileIdentity>& a, const std::optional<TFileIdentity>& b)
{
    return a && b && a->Device == b->Device && a->Inode == b->Inode;
}

} // namespace morvel
