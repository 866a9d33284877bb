#include "crypto/file_identity.h"

#include <sys/stat.h>

namespace morvel {

std::optional<TFileIdentity> RegularFileIdentity(const std::string& name)
{
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return TFileIdentity{st.st_dev, st.st_ino};
}

} // namespace morvel
