/*
 * Computes the permission bits a coded file gets from its source mode, the umask and the mode of
 * any file it replaces, and reads the process umask without setting it.
 */
#include "crypto/output_mode.h"

#include <cstdio>
#include <cstring>

namespace morvel {

namespace {

constexpr mode_t kPermissionBits = 0777;
constexpr mode_t kUnknownUmask = 077;

} // namespace

mode_t OutputMode(mode_t sourceMode, std::optional<mode_t> replacedMode, mode_t umask)
{
    // E.g. source 0644 with umask 022 stays 0644; replacing a 0600 file narrows it to 0600.
    mode_t mode = sourceMode & kPermissionBits & ~umask;
    if (replacedMode)
        mode &= *replacedMode;
    return mode;
}

mode_t ProcessUmask()
{
    std::FILE* status = std::fopen("/proc/self/status", "re");
    if (!status)
        return kUnknownUmask;
    mode_t mask = kUnknownUmask;
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
        unsigned value = 0;
        if (std::strncmp(line, "Umask:", 6) == 0 && std::sscanf(line + 6, "%o", &value) == 1) {
            mask = static_cast<mode_t>(value) & kPermissionBits;
            break;
        }
    }
    std::fclose(status);
    return mask;
}

} // namespace morvel
