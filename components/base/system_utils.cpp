/*
 * Maps the numbers of priority classes and thread priorities onto Linux nice values through two
 * lookup tables. The class's nice value is remembered as a base under one mutex. Setting a class
 * moves every thread listed in /proc/self/task by the change in base. Setting a thread priority
 * uses either a fixed nice value or an offset from that base. The file also formats errno text,
 * throws EOSError for a failed result, and finds the file name of a dlopen module or of the
 * running program.
 */
#include "components/base/system_utils.h"

#include "components/base/util_errors.h"

#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace morvel {

namespace {

// Bounds of the nice range; setThreadNice clamps every value into it. With base -20 and
// THREAD_PRIORITY_HIGHEST (-4), for example, -24 becomes -20.
constexpr int kNiceMin = -20;
constexpr int kNiceMax = 19;

struct PriorityNice {
    int priority;
    bool absolute; // the thread priorities at both ends ignore the process's class
    // Absolute rows use this value as it stands; relative rows add it to the class's base nice
    // value.
    int nice;
};

// clang-format off
constexpr PriorityNice kClassNice[] = {
    {IDLE_PRIORITY_CLASS,          true, 19},
    {BELOW_NORMAL_PRIORITY_CLASS,  true, 10},
    {NORMAL_PRIORITY_CLASS,        true,  0},
    {ABOVE_NORMAL_PRIORITY_CLASS,  true, -5},
    {HIGH_PRIORITY_CLASS,          true, -10},
    {REALTIME_PRIORITY_CLASS,      true, -20},
};

// Example: under BELOW_NORMAL_PRIORITY_CLASS (base 10), THREAD_PRIORITY_LOWEST gives 10 + 4 = 14,
// while THREAD_PRIORITY_IDLE gives 19 whatever the class.
constexpr PriorityNice kThreadNice[] = {
    {THREAD_PRIORITY_IDLE,          true,  19},
    {THREAD_PRIORITY_LOWEST,        false,  4},
    {THREAD_PRIORITY_BELOW_NORMAL,  false,  2},
    {THREAD_PRIORITY_NORMAL,        false,  0},
    {THREAD_PRIORITY_ABOVE_NORMAL,  false, -2},
    {THREAD_PRIORITY_HIGHEST,       false, -4},
    {THREAD_PRIORITY_TIME_CRITICAL, true, -20},
};
// clang-format on

template <std::size_t N>
const PriorityNice* findPriority(const PriorityNice (&table)[N], int priority)
{
    // A linear search returns the first row with that number. Unknown numbers give nullptr, which
    // both setters turn into false.
    for (const PriorityNice& row : table)
        if (row.priority == priority)
            return &row;
    return nullptr;
}

int clampNice(int nice)
{
    return std::clamp(nice, kNiceMin, kNiceMax);
}

// Nice value of the process's class. Linux keeps a nice value per thread, so
// the class is remembered here and thread priorities are set relative to it.
std::mutex g_priorityMutex;
// The base is read lazily, on first use. Both variables are read and written only with
// g_priorityMutex held.
bool g_baseKnown = false;
int g_baseNice = 0;

// Callers must hold g_priorityMutex. getpriority can legitimately return -1, so errno is cleared
// before the call and checked after it; on failure the base is taken as 0.
int baseNiceLocked()
{
    if (!g_baseKnown) {
        errno = 0;
        const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
        g_baseNice = errno == 0 ? nice : 0;
        g_baseKnown = true;
    }
    return g_baseNice;
}

// On Linux, PRIO_PROCESS with a thread id sets that one thread's nice value. The result is true
// only when setpriority succeeds.
bool setThreadNice(pid_t tid, int nice)
{
    return setpriority(PRIO_PROCESS, static_cast<id_t>(tid), clampNice(nice)) == 0;
}

// Only entries whose whole name parses as a positive number are kept, so "." and ".." drop out.
// When the directory cannot be opened, the list holds just the calling thread.
std::vector<pid_t> threadIds()
{
    std::vector<pid_t> ids;
    DIR* dir = opendir("/proc/self/task");
    if (!dir)
        return {gettid()};
    while (const dirent* entry = readdir(dir)) {
        char* end = nullptr;
        const long id = std::strtol(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == '\0' && id > 0)
            ids.push_back(static_cast<pid_t>(id));
    }
    closedir(dir);
    return ids;
}

} // namespace

// strerrordesc_np gives null for an unknown code, so the text stays empty and the result is just "
// [code]". Every CR LF pair is removed.
std::string SystemErrorText(int code)
{
    std::string text;
    if (const char* description = strerrordesc_np(code))
        text = description;
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;)
        text.erase(at, 2);
    return text + " [" + std::to_string(code) + "]";
}

bool CheckOsResult(bool result)
{
    if (!result) {
        // errno is copied first, because building the message could change it.
        const int code = errno;
        throw EOSError(code, SystemErrorText(code));
    }
    return result;
}

// Each thread moves by the difference between the new class's value and the old base, so relative
// thread offsets survive. Example: going from base 0 to HIGH (-10) turns a thread at 2 into -8.
// The base is updated only when every thread succeeded.
bool SetProcessPriority(int priorityClass)
{
    const PriorityNice* row = findPriority(kClassNice, priorityClass);
    if (!row)
        return false;
    std::lock_guard lock(g_priorityMutex);
    const int delta = row->nice - baseNiceLocked();
    bool ok = true;
    for (pid_t tid : threadIds()) {
        errno = 0;
        // errno is cleared because -1 is a valid nice value. ESRCH means the thread has gone.
        const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
        if (errno == ESRCH)
            continue; // the thread ended meanwhile
        // A thread that ends between the read and the write is not counted as a failure.
        if (errno != 0 || (!setThreadNice(tid, nice + delta) && errno != ESRCH))
            ok = false;
    }
    if (ok)
        g_baseNice = row->nice;
    return ok;
}

bool SetCurrentThreadPriority(int priority)
{
    const PriorityNice* row = findPriority(kThreadNice, priority);
    if (!row)
        return false;
    std::lock_guard lock(g_priorityMutex);
    const int nice = row->absolute ? row->nice : baseNiceLocked() + row->nice;
    return setThreadNice(gettid(), nice);
}

// For a handle, the name comes from the dlinfo link map. An empty name marks the main program,
// which falls through to /proc/self/exe.
std::string ModuleFileName(void* module)
{
    if (module) {
        link_map* map = nullptr;
        if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name)
            return {};
        if (map->l_name[0] != '\0')
            return map->l_name;
        // The program's own entry has no name in the link map.
    }
    // readlink truncates silently, so a length equal to the buffer size may be cut off. The buffer
    // doubles (256, 512, ...) until the link fits.
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return {};
        if (static_cast<std::size_t>(length) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace morvel
