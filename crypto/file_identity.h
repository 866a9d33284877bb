#pragma once
// Which file a name holds: what an output may replace is told by it, so a
// file put at the name after the user's answer is never taken for the one
// asked about.

#include <sys/types.h>

#include <optional>
#include <string>

namespace morvel {

struct TFileIdentity {
    dev_t Device = 0;
    ino_t Inode = 0;
    bool operator==(const TFileIdentity&) const = default;
};

// Name's identity when Name itself is a regular file (a link is never
// followed); none when it is anything else or absent.
std::optional<TFileIdentity> RegularFileIdentity(const std::string& name);

} // namespace morvel
