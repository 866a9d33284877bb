#include "crypto/replacing_file.h"

#include "crypto/ascii_case.h"
#include "crypto/file_kind.h"
#include "crypto/folder_handle.h"
#include "crypto/scope_exit.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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

std::atomic<TPartFileRecorder> gRecorder{nullptr};
std::atomic<bool> gUnnamedAllowed{true};

// Plain bytes may be in it: they are overwritten before the name goes, and
// the name goes only while it still holds this very file (a name another
// program took meanwhile is not ours to remove).
void overwriteAndRemove(int fd, int folder, const std::string& name)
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
    if (!name.empty() && SameInode(RegularFileIdentity(name, folder), RegularFileIdentity(fd)))
        ::unlinkat(folder, name.c_str(), 0);
}

// 0 or the system's error; ENOTSUP where the system or the file system has
// no rename with Flags.
int renameAt2(int fromDir, const std::string& from, int toDir, const std::string& to, unsigned flags)
{
    if (::renameat2(fromDir, from.c_str(), toDir, to.c_str(), flags) == 0)
        return 0;
    return errno == ENOSYS || errno == EINVAL ? ENOTSUP : errno;
}

// Fails with EEXIST instead of replacing. Unremoved tells an error of
// From's removal where only a link could do it (From keeps the file).
int renameNoReplace(int fromDir, const std::string& from, int toDir, const std::string& to, bool* unremoved = nullptr)
{
    if (const int error = renameAt2(fromDir, from, toDir, to, RENAME_NOREPLACE); error != ENOTSUP)
        return error;
    // A link cannot replace either. The old name goes only while it still
    // holds the file now linked.
    if (::linkat(fromDir, from.c_str(), toDir, to.c_str(), 0) != 0)
        return errno;
    if (!SameInode(RegularFileIdentity(from, fromDir), RegularFileIdentity(to, toDir)) ||
        ::unlinkat(fromDir, from.c_str(), 0) == 0)
        return 0;
    // From's name cannot go: the file keeps only that one, as before.
    const int error = errno;
    if (SameInode(RegularFileIdentity(from, fromDir), RegularFileIdentity(to, toDir)))
        ::unlinkat(toDir, to.c_str(), 0);
    if (unremoved)
        *unremoved = true;
    return error;
}

// From holds a file that is not Ours (an exchange pulled it out of To): it
// goes back to To when To is free, else under a visible name beside To. The
// name it ends under when not To; it is never removed.
std::string putBack(int fromDir, const std::string& from, int toDir, const std::string& to,
                    const std::optional<TFileIdentity>& ours)
{
    // Exchanged back, To holds the output again and From what it held.
    if (!SameInode(RegularFileIdentity(from, fromDir), ours) &&
        renameAt2(fromDir, from, toDir, to, RENAME_EXCHANGE) != 0)
        renameNoReplace(fromDir, from, toDir, to);
    struct stat left {};
    if (::fstatat(fromDir, from.c_str(), &left, AT_SYMLINK_NOFOLLOW) != 0 ||
        SameInode(RegularFileIdentity(from, fromDir), ours))
        return {};
    for (int number = 1; number <= 100; ++number) {
        std::string kept = KeptName(to, number);
        if (renameNoReplace(fromDir, from, toDir, kept) == 0)
            return kept;
    }
    // Left where it is; the owner of From removes only its own file.
    return from;
}

} // namespace

std::string KeptName(const std::string& name, int number)
{
    return fileNameOf(name) + (number == 1 ? ".kept" : ".kept-" + std::to_string(number));
}

namespace {

constexpr const char* kAsideSuffix = ".morvel-aside";

// A fresh hidden name beside To for the agreed file while the output takes
// its place. Not a stand-in's pattern: no cleaner wipes it, so a kill in
// between leaves the agreed file, never nothing.
std::string asideName(const std::string& to, int attempt)
{
    char tail[16];
    std::snprintf(tail, sizeof tail, ".%08x", randomTag(attempt));
    return "." + ShortenedFileName(fileNameOf(to), 200) + tail + kAsideSuffix;
}

// Moves what To holds to a fresh name (never replacing); the name, or empty
// with Error set.
std::string moveAside(int toDir, const std::string& to, int& error)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string aside = asideName(to, attempt);
        error = renameAt2(toDir, to, toDir, aside, RENAME_NOREPLACE);
        // A plain rename moves whatever the name holds in one step and
        // destroys nothing: its target is a fresh random name.
        if (error == ENOTSUP) {
            struct stat st {};
            if (::fstatat(toDir, aside.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
                error = EEXIST;
                continue;
            }
            error = ::renameat(toDir, to.c_str(), toDir, aside.c_str()) == 0 ? 0 : errno;
        }
        if (error == 0)
            return aside;
        if (error != EEXIST)
            return {};
    }
    return {};
}

// Aside holds a file that goes back to To, or beside it under a kept name
// when To was taken; the kept name, empty when it is back.
std::string returnAside(int toDir, const std::string& aside, const std::string& to)
{
    if (renameNoReplace(toDir, aside, toDir, to) == 0)
        return {};
    for (int number = 1; number <= 100; ++number) {
        std::string kept = KeptName(to, number);
        if (renameNoReplace(toDir, aside, toDir, kept) == 0)
            return kept;
    }
    return aside;
}

// Without an exchange the agreed file is first moved aside, checked to be
// that very file (held open meanwhile, so its inode cannot pass to a new
// file), and the output then takes the free name without replacing: a file
// another program puts there in between is kept, never overwritten. Retry
// asks the caller to look again (the name was empty for a moment).
TPlacement placeWithoutExchange(int fromDir, const std::string& from, int toDir, const std::string& to,
                                const TFileIdentity& replaceable, bool& retry)
{
    retry = false;
    const int pin = ::openat(toDir, to.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (pin < 0) {
        retry = errno == ENOENT;
        return {errno, {}};
    }
    const TScopeExit unpin([pin] { ::close(pin); });
    const std::optional<TFileIdentity> agreed = RegularFileIdentity(pin);
    if (agreed != replaceable)
        return {EEXIST, {}};
    int error = 0;
    const std::string aside = moveAside(toDir, to, error);
    if (aside.empty()) {
        retry = error == ENOENT;
        return {error, {}};
    }
    if (!SameInode(RegularFileIdentity(aside, toDir), agreed)) {
        std::string kept = returnAside(toDir, aside, to);
        return {EEXIST, kept};
    }
    TPlacement placed;
    placed.Error = renameNoReplace(fromDir, from, toDir, to, &placed.RemoveFailed);
    if (placed.Error == EEXIST) {
        // Another program's file took the free name: it goes beside it, as
        // one pulled out by an exchange does, and the agreed file comes back.
        for (int number = 1; number <= 100 && placed.KeptAs.empty(); ++number)
            if (std::string kept = KeptName(to, number); renameNoReplace(toDir, to, toDir, kept) == 0)
                placed.KeptAs = kept;
    }
    if (placed.Error != 0) {
        returnAside(toDir, aside, to);
        return placed;
    }
    // The agreed file goes only while the hidden name still holds it; else
    // it stays visible beside To.
    if (!SameInode(RegularFileIdentity(aside, toDir), agreed) || ::unlinkat(toDir, aside.c_str(), 0) != 0)
        returnAside(toDir, aside, to);
    return placed;
}

} // namespace

TPlacement PlaceFileAt(int fromDir, const std::string& from, int toDir, const std::string& to,
                       const std::optional<TFileIdentity>& replaceable)
{
    const std::optional<TFileIdentity> ours = RegularFileIdentity(from, fromDir);
    // The name may go and come back between the steps: a few tries.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int placed = renameNoReplace(fromDir, from, toDir, to);
        if (placed != EEXIST || !replaceable)
            return {placed, {}};
        struct stat st {};
        if (::fstatat(toDir, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT)
                continue;
            return {errno, {}};
        }
        // A file whose identity cannot be read is not known to be the agreed one.
        int unreadable = 0;
        if (RegularFileIdentity(to, toDir, unreadable) != replaceable)
            return {unreadable != 0 ? unreadable : EEXIST, {}};
        // Exchanged, the name always holds a whole file; what came out is
        // looked at once more and put back when it is not the agreed one.
        const int exchanged = renameAt2(fromDir, from, toDir, to, RENAME_EXCHANGE);
        if (exchanged == ENOENT)
            continue;
        if (exchanged == ENOTSUP) {
            bool retry = false;
            TPlacement done = placeWithoutExchange(fromDir, from, toDir, to, *replaceable, retry);
            if (retry)
                continue;
            return done;
        }
        if (exchanged != 0)
            return {exchanged, {}};
        if (SameInode(RegularFileIdentity(from, fromDir), replaceable)) {
            if (::unlinkat(fromDir, from.c_str(), 0) == 0)
                return {0, {}};
            // The agreed file may not stay under From's name (a move's
            // source, an output's hidden part name): exchanged back, both
            // names hold what they held before.
            TPlacement failed{errno, {}, true};
            if (renameAt2(fromDir, from, toDir, to, RENAME_EXCHANGE) != 0) {
                std::string kept = putBack(fromDir, from, toDir, to, ours);
                failed.KeptAs = kept == from ? fileNameOf(from) : kept;
            }
            return failed;
        }
        std::string kept = putBack(fromDir, from, toDir, to, ours);
        return {EEXIST, kept == from ? fileNameOf(from) : kept};
    }
    return {EEXIST, {}};
}

int PlaceFile(const std::string& from, const std::string& target, const std::optional<TFileIdentity>& replaceable)
{
    return PlaceFileAt(AT_FDCWD, from, AT_FDCWD, target, replaceable).Error;
}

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
        if (!IsAsciiHexDigit(name[i]))
            return false;
    return true;
}

std::string ShortenedFileName(const std::string& name, std::size_t bytes)
{
    if (name.size() <= bytes)
        return name;
    // Cut before the character the limit would split (a UTF-8 character has
    // at most three continuation bytes).
    std::size_t cut = bytes;
    for (int back = 0; back < 3 && cut > 1 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80; ++back)
        --cut;
    if ((static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        cut = bytes; // not UTF-8: bytes are as good a cut as any
    return name.substr(0, cut);
}

std::size_t FileNameLimit(const std::string& folder)
{
    const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : 255;
}

std::string ReplacingTemporaryName(const std::string& folder, const std::string& target, uint32_t tag,
                                   std::size_t nameMax)
{
    char tail[16];
    std::snprintf(tail, sizeof tail, ".%08x", tag);
    // "." + name + tail + suffix
    const std::size_t added = 1 + std::strlen(tail) + std::strlen(kTempSuffix);
    const std::string name = ShortenedFileName(fileNameOf(target), nameMax > added ? nameMax - added : 1);
    return (folder == "/" ? std::string() : folder) + "/." + name + tail + kTempSuffix;
}

bool RemoveStaleReplacingFile(const std::string& name)
{
    if (!IsReplacingTemporaryName(name))
        return true;
    const int fd = ::open(name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT;
    struct stat st {};
    // A writer that still runs holds its lock; only this user's regular
    // files are ours to remove.
    const bool stale =
        ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (stale)
        overwriteAndRemove(fd, AT_FDCWD, name);
    ::close(fd);
    struct stat left {};
    return stale && ::lstat(name.c_str(), &left) != 0;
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
    for (const std::string& name : names)
        RemoveStaleReplacingFile(folder + "/" + name);
}

void SetPartFileRecorder(TPartFileRecorder recorder)
{
    gRecorder = recorder;
}

void SetUnnamedFilesAllowed(bool allowed)
{
    gUnnamedAllowed = allowed;
}

// Opening an existing output for writing is what the designed driver did;
// keep its refusals (a read-only file, a folder) although an output is
// replaced by renaming, and refuse what a rename would replace but what is no
// file: a device or a pipe would become a regular file.
std::string OutputRefusal(int folder, const std::string& name, const std::string& shown, const struct stat& st)
{
    std::string reason;
    if (S_ISDIR(st.st_mode))
        reason = std::strerror(EISDIR);
    else if (!S_ISREG(st.st_mode))
        reason = "\"" + shown + "\" is " + FileKindOf(st.st_mode) + ", not a file.";
    else if (::faccessat(folder, name.c_str(), W_OK, 0) != 0)
        reason = std::strerror(errno);
    return reason.empty() ? reason : "Cannot create file \"" + shown + "\". " + reason;
}

void CheckReplaceableOutput(const std::string& name)
{
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0)
        return;
    if (std::string refusal = OutputRefusal(AT_FDCWD, name, name, st); !refusal.empty())
        throw EFileOpenError(refusal);
}

TReplacingFile::TReplacingFile(const std::string& target, bool allowUnnamed)
    : target_(target), folder_(folderOf(target)), name_(fileNameOf(target))
{
    // The folder is the user's to name: a link in its path is followed once,
    // and every later step goes through the handle.
    const TFolderHandle folder = OpenFolder(folder_);
    if (!folder.Valid())
        failCreate(target_, errno);
    folderFd_ = ::fcntl(folder.Fd(), F_DUPFD_CLOEXEC, 0);
    open(allowUnnamed);
}

TReplacingFile::TReplacingFile(int folder, const std::string& name, const std::string& target, bool allowUnnamed)
    : target_(target), folder_(folderOf(target)), name_(name)
{
    folderFd_ = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (folderFd_ < 0)
        failCreate(target_, errno);
    open(allowUnnamed);
}

void TReplacingFile::open(bool allowUnnamed)
{
    if (folderFd_ < 0)
        failCreate(target_, errno);
    const long limit = ::fpathconf(folderFd_, _PC_NAME_MAX);
    nameMax_ = limit > 0 ? static_cast<std::size_t>(limit) : 255;
    if (allowUnnamed && gUnnamedAllowed) {
        fd_ = ::openat(folderFd_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd_ < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) {
            const int error = errno;
            ::close(folderFd_);
            failCreate(target_, error);
        }
        unnamed_ = fd_ >= 0;
    }
    for (int attempt = 0; fd_ < 0; ++attempt) {
        try {
            useTemporaryName(nextTemporaryName(attempt));
        } catch (...) {
            ::close(folderFd_);
            throw;
        }
        fd_ =
            ::openat(folderFd_, tempBase_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
        if (fd_ < 0 && (errno != EEXIST || attempt >= 16)) {
            const int error = errno;
            ::close(folderFd_);
            failCreate(target_, error);
        }
    }
    // Tells a later cleaner that the file is in use.
    ::flock(fd_, LOCK_EX | LOCK_NB);
    stream_ = std::make_unique<TDescriptorStream>(fd_, target_);
}

void TReplacingFile::useTemporaryName(std::string name)
{
    tempBase_ = fileNameOf(name);
    tempName_ = std::move(name);
}

std::string TReplacingFile::nextTemporaryName(int attempt)
{
    std::string name = ReplacingTemporaryName(folder_, target_, randomTag(attempt), nameMax_);
    // Unrecorded, plain text could outlive a kill unnoticed.
    if (const TPartFileRecorder recorder = gRecorder) {
        if (const int error = recorder(name); error != 0)
            throw EFileOpenError("Cannot create file \"" + target_ +
                                 "\". Its part file cannot be recorded in the work folder: " + std::strerror(error));
    }
    return name;
}

TReplacingFile::~TReplacingFile()
{
    if (!committed_)
        discard();
    if (fd_ >= 0)
        ::close(fd_);
    if (folderFd_ >= 0)
        ::close(folderFd_);
}

void TReplacingFile::discard() noexcept
{
    if (fd_ >= 0)
        overwriteAndRemove(fd_, folderFd_, tempBase_);
    useTemporaryName({});
}

int TReplacingFile::linkAs(const std::string& name)
{
    // Naming the descriptor directly needs a privilege; its /proc entry does not.
    if (::linkat(fd_, "", folderFd_, name.c_str(), AT_EMPTY_PATH) == 0)
        return 0;
    if (errno == EEXIST)
        return errno;
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    return ::linkat(AT_FDCWD, self.c_str(), folderFd_, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

void TReplacingFile::SetTimes(const struct timespec& accessed, const struct timespec& modified)
{
    const struct timespec times[2] = {accessed, modified};
    if (::futimens(fd_, times) != 0)
        throw EWriteError("Cannot write file \"" + target_ + "\". " + std::strerror(errno));
}

void TReplacingFile::flushWithMode(unsigned mode)
{
    if (::fchmod(fd_, static_cast<mode_t>(mode & 07777)) != 0 || ::fsync(fd_) != 0)
        throw EWriteError("Cannot write file \"" + target_ + "\". " + std::strerror(errno));
}

int TReplacingFile::linkUnderTemporaryName()
{
    int error = EEXIST;
    for (int attempt = 0; error == EEXIST && attempt <= 16; ++attempt) {
        const std::string name = nextTemporaryName(attempt);
        error = linkAs(fileNameOf(name));
        if (error == 0)
            useTemporaryName(name);
    }
    return error;
}

void TReplacingFile::Commit(unsigned mode)
{
    flushWithMode(mode);
    if (unnamed_) {
        // Where nothing is in the way the file takes its name at once;
        // else a complete file under a passing name is renamed over the
        // target in one step, so the target is never missing or half written.
        int error = linkAs(name_);
        if (error == 0) {
            committed_ = true;
            return;
        }
        if (error == EEXIST)
            error = linkUnderTemporaryName();
        if (error != 0)
            throw EWriteError("Cannot create file \"" + target_ + "\". " + std::strerror(error));
    }
    if (::renameat(folderFd_, tempBase_.c_str(), folderFd_, name_.c_str()) != 0)
        throw EWriteError("Cannot create file \"" + target_ + "\". " + std::strerror(errno));
    committed_ = true;
    useTemporaryName({});
}

bool TReplacingFile::CommitUnreplacing(unsigned mode, const std::optional<TFileIdentity>& replaceable)
{
    keptAs_.clear();
    flushWithMode(mode);
    if (unnamed_) {
        // Linking never replaces: a free name is taken at once.
        int error = linkAs(name_);
        if (error == 0) {
            committed_ = true;
            return true;
        }
        if (error == EEXIST && !replaceable)
            return false;
        if (error == EEXIST)
            error = linkUnderTemporaryName();
        if (error != 0)
            throw EWriteError("Cannot create file \"" + target_ + "\". " + std::strerror(error));
    }
    const TPlacement placed = PlaceFileAt(folderFd_, tempBase_, folderFd_, name_, replaceable);
    if (!placed.KeptAs.empty())
        keptAs_ = (folder_ == "/" ? std::string() : folder_) + "/" + placed.KeptAs;
    if (placed.Error == EEXIST)
        return false;
    if (placed.Error != 0)
        throw EWriteError("Cannot create file \"" + target_ + "\". " + std::strerror(placed.Error));
    committed_ = true;
    useTemporaryName({});
    return true;
}

} // namespace morvel
