#include "app/core/part_file_journal.h"

#include "crypto/replacing_file.h"
#include "components/base/file_utils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

namespace morvel {

namespace {

constexpr const char* kJournalPrefix = "parts-";
constexpr std::size_t kJournalNameSize = 12; // the prefix and six characters of mkostemp

struct TJournal {
    std::mutex mutex;
    std::string folder; // without a trailing '/'; empty: nothing is recorded
    std::string path;   // this process's journal once it is made
    int fd = -1;
    std::vector<std::string> names; // recorded since the journal was last emptied
};

TJournal& journal()
{
    static TJournal theJournal;
    return theJournal;
}

bool isJournalName(const std::string& fileName)
{
    return fileName.size() == kJournalNameSize && fileName.starts_with(kJournalPrefix);
}

std::vector<std::string> readEntries(int fd)
{
    std::string bytes;
    char buffer[65536];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (got < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    std::vector<std::string> entries;
    for (std::size_t start = 0; start < bytes.size();) {
        std::size_t end = bytes.find('\0', start);
        if (end == std::string::npos)
            end = bytes.size(); // a record cut by the kill: its name is whole or no part file's
        if (end > start)
            entries.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return entries;
}

// Keeps the names whose part files could not be removed.
std::vector<std::string> removeListed(const std::vector<std::string>& names)
{
    std::vector<std::string> left;
    for (const std::string& name : names)
        if (!RemoveStaleReplacingFile(name))
            left.push_back(name);
    return left;
}

// Opens a journal of this user's that no running process holds, locked; -1
// otherwise.
int openEndedJournal(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return fd;
    ::close(fd);
    return -1;
}

// 0 or the system's error. A cleaner of another process may take a journal
// between its making and its locking; then another is made.
int openOwnJournal(TJournal& j)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string path = j.folder + "/" + kJournalPrefix + "XXXXXX";
        const int fd = ::mkostemp(path.data(), O_APPEND | O_CLOEXEC);
        if (fd < 0)
            return errno;
        struct stat opened {};
        struct stat named {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
            opened.st_ino == named.st_ino && opened.st_dev == named.st_dev) {
            j.fd = fd;
            j.path = path;
            return 0;
        }
        ::close(fd);
    }
    return EAGAIN;
}

// Under the journal's lock.
void removeOwnLeftovers(TJournal& j)
{
    j.names = removeListed(j.names);
    if (j.names.empty() && j.fd >= 0)
        (void)::ftruncate(j.fd, 0);
}

void closeOwnJournal(TJournal& j)
{
    removeOwnLeftovers(j);
    if (j.fd < 0)
        return;
    // With names left the journal stays for the next start.
    if (j.names.empty())
        ::unlink(j.path.c_str());
    ::close(j.fd);
    j.fd = -1;
    j.path.clear();
    j.names.clear();
}

int recordPartFile(const std::string& name)
{
    TJournal& j = journal();
    const std::lock_guard lock(j.mutex);
    if (j.folder.empty())
        return 0;
    if (j.fd < 0)
        if (const int error = openOwnJournal(j); error != 0)
            return error;
    if (const std::string entry = name + '\0'; !WriteAll(j.fd, entry.data(), entry.size()))
        return errno != 0 ? errno : EIO;
    j.names.push_back(name);
    return 0;
}

} // namespace

void RemoveEndedRunsPartFiles(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    std::vector<std::string> journals;
    while (const dirent* entry = ::readdir(dir))
        if (isJournalName(entry->d_name))
            journals.push_back(folder + (folder.ends_with('/') ? "" : "/") + entry->d_name);
    ::closedir(dir);
    for (const std::string& path : journals) {
        const int fd = openEndedJournal(path);
        if (fd < 0)
            continue;
        // Names that cannot go yet keep the journal for another time.
        if (removeListed(readEntries(fd)).empty())
            ::unlink(path.c_str());
        ::close(fd);
    }
}

bool IsLiveJournal(const std::string& path)
{
    if (!isJournalName(ExtractFileName(path)))
        return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

void KeepPartFileJournal(const std::string& folder)
{
    std::string base = folder;
    while (base.size() > 1 && base.ends_with('/'))
        base.pop_back();
    TJournal& j = journal();
    const std::lock_guard lock(j.mutex);
    if (base == j.folder)
        return;
    closeOwnJournal(j);
    j.folder = base;
    SetPartFileRecorder(base.empty() ? nullptr : &recordPartFile);
}

void RemoveLeftPartFiles()
{
    TJournal& j = journal();
    std::string folder;
    {
        const std::lock_guard lock(j.mutex);
        removeOwnLeftovers(j);
        folder = j.folder;
    }
    if (!folder.empty())
        RemoveEndedRunsPartFiles(folder);
}

} // namespace morvel
