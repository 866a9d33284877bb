#include "crypto/replacing_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace morvel {

namespace {

constexpr const char* kTempSuffix = ".morvel-part";

std::string folderOf(const std::string& name)
{
    const std::size_t slash = name.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : name.substr(0, slash);
}

std::string fileNameOf(const std::string& name)
{
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

[[noreturn]] void failCreate(const std::string& name, int error)
{
    throw EFileOpenError("Cannot create file \"" + name + "\". " + std::strerror(error));
}

uint32_t randomTag(int attempt)
{
    uint32_t tag = 0;
    if (getrandom(&tag, sizeof tag, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof tag))
        tag = static_cast<uint32_t>(::getpid()) * 2654435761u + static_cast<uint32_t>(attempt) * 40503u;
    return tag;
}

// ".NAME.XXXXXXXX.morvel-part" beside Target.
std::string temporaryName(const std::string& folder, const std::string& target, int attempt)
{
    char tag[16];
    std::snprintf(tag, sizeof tag, ".%08x", randomTag(attempt));
    return folder + "/." + fileNameOf(target) + tag + kTempSuffix;
}

// Plain bytes may be in it: they are overwritten before the name goes.
void overwriteAndRemove(int fd, const std::string& name)
{
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        std::vector<char> zeros(65536, 0);
        off_t done = 0;
        while (done < st.st_size) {
            const std::size_t n =
                static_cast<std::size_t>(std::min<off_t>(st.st_size - done, static_cast<off_t>(zeros.size())));
            const ssize_t written = ::pwrite(fd, zeros.data(), n, done);
            if (written <= 0)
                break;
            done += written;
        }
        ::fdatasync(fd);
    }
    if (!name.empty())
        ::unlink(name.c_str());
}

} // namespace

bool IsReplacingTemporaryName(const std::string& fileName)
{
    const std::string name = fileNameOf(fileName);
    const std::size_t suffix = std::strlen(kTempSuffix);
    // "." + at least one character + "." + 8 hex digits + suffix
    if (name.size() < 1 + 1 + 9 + suffix || name[0] != '.' ||
        name.compare(name.size() - suffix, suffix, kTempSuffix) != 0)
        return false;
    const std::size_t tag = name.size() - suffix - 9;
    if (name[tag] != '.')
        return false;
    for (std::size_t i = tag + 1; i < tag + 9; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

void RemoveStaleReplacingFiles(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir))
        if (IsReplacingTemporaryName(entry->d_name))
            names.emplace_back(entry->d_name);
    ::closedir(dir);
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat st {};
        // A writer that still runs holds its lock; only this user's regular
        // files are ours to remove.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            overwriteAndRemove(fd, path);
        ::close(fd);
    }
}

TReplacingFile::TReplacingFile(const std::string& target, bool allowUnnamed)
    : target_(target), folder_(folderOf(target))
{
    RemoveStaleReplacingFiles(folder_);
    if (allowUnnamed) {
        fd_ = ::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd_ < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT)
            failCreate(target_, errno);
        unnamed_ = fd_ >= 0;
    }
    for (int attempt = 0; fd_ < 0; ++attempt) {
        tempName_ = temporaryName(folder_, target_, attempt);
        fd_ = ::open(tempName_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
        if (fd_ < 0 && (errno != EEXIST || attempt >= 16))
            failCreate(target_, errno);
    }
    // Tells a later writer into this folder that the file is in use.
    ::flock(fd_, LOCK_EX | LOCK_NB);
    stream_ = std::make_unique<TDescriptorStream>(fd_, target_);
}

TReplacingFile::~TReplacingFile()
{
    if (!committed_)
        discard();
    if (fd_ >= 0)
        ::close(fd_);
}

void TReplacingFile::discard() noexcept
{
    if (fd_ >= 0)
        overwriteAndRemove(fd_, tempName_);
    tempName_.clear();
}

int TReplacingFile::linkAs(const std::string& name)
{
    // Naming the descriptor directly needs a privilege; its /proc entry does not.
    if (::linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)
        return 0;
    if (errno == EEXIST)
        return errno;
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

void TReplacingFile::SetTimes(const struct timespec& accessed, const struct timespec& modified)
{
    const struct timespec times[2] = {accessed, modified};
    if (::futimens(fd_, times) != 0)
        throw EWriteError("Cannot write file \"" + target_ + "\". " + std::strerror(errno));
}

void TReplacingFile::Commit(unsigned mode)
{
    if (::fchmod(fd_, static_cast<mode_t>(mode & 07777)) != 0 || ::fsync(fd_) != 0)
        throw EWriteError("Cannot write file \"" + target_ + "\". " + std::strerror(errno));
    if (unnamed_) {
        // A complete file under a passing name, then renamed over the target
        // in one step: the target is never missing or half written.
        for (int attempt = 0; tempName_.empty(); ++attempt) {
            const std::string name = temporaryName(folder_, target_, attempt);
            const int error = linkAs(name);
            if (error == 0)
                tempName_ = name;
            else if (error != EEXIST || attempt >= 16)
                throw EWriteError("Cannot create file \"" + target_ + "\". " + std::strerror(error));
        }
    }
    if (::rename(tempName_.c_str(), target_.c_str()) != 0)
        throw EWriteError("Cannot create file \"" + target_ + "\". " + std::strerror(errno));
    committed_ = true;
    tempName_.clear();
}

} // namespace morvel
