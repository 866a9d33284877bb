#pragma once
// Root reads and writes every file whatever its mode. Tests of what happens
// with a file nobody may read take that power away, so they hold for root as
// for any other user.

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>

namespace morvel::test {

inline constexpr unsigned kModeOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

// The calling thread (and the threads it starts from now on) passes over
// file modes (On) or obeys them. False when the system refused.
inline bool SetModeOverride(bool on)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    data[0].effective =
        on ? data[0].effective | (data[0].permitted & kModeOverrides) : data[0].effective & ~kModeOverrides;
    return ::syscall(SYS_capset, &header, data) == 0;
}

// For a child before it runs another program: a program started by root gets
// every capability back unless the bounding set lacks it.
inline void DropModeOverridesForGood()
{
    ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
    ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
    SetModeOverride(false);
}

// Whether this thread may open Name for reading (access() would answer for
// root's permitted powers, not its effective ones).
inline bool readable(const std::string& name)
{
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0)
        ::close(fd);
    return fd >= 0;
}

// Modes are obeyed while it lives.
class ModesObeyed {
public:
    ModesObeyed() { SetModeOverride(false); }
    ~ModesObeyed() { SetModeOverride(true); }
    ModesObeyed(const ModesObeyed&) = delete;
    ModesObeyed& operator=(const ModesObeyed&) = delete;
};

} // namespace morvel::test
