#include "app/jobs/file_transfer.h"

#include "app/core/encrypted_names.h"
#include "app/jobs/job_report.h"
#include "components/base/file_utils.h"
#include "components/base/system_utils.h"
#include "crypto/replacing_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>

namespace morvel {

namespace {

constexpr std::size_t kChunk = 64 * 1024;

TTransferResult failure(int code)
{
    return {false, code, SystemErrorText(code)};
}

TTransferResult success()
{
    return {true, 0, {}};
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// Where the name was taken by what the user did not agree to replace.
TTransferResult placed(int code, const std::string& target)
{
    if (code == 0)
        return success();
    if (code == EEXIST)
        return {false, EEXIST, "\"" + target + "\" " + kAppearedMeanwhile + "."};
    return failure(code);
}

// Copies Source into a fresh temporary file beside Target and renames it to
// Target; nothing of it stays behind on a failure.
TTransferResult copyFile(const std::string& source, const std::string& target,
                         const std::optional<TFileIdentity>& replaceable)
{
    Descriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        return failure(errno);
    struct stat info {};
    if (::fstat(in.get(), &info) != 0)
        return failure(errno);
    if (S_ISDIR(info.st_mode))
        return failure(EISDIR);

    // "." + name + ".XXXXXX" within the file system's limit, however long the name.
    const std::string folder = ExtractFilePath(target);
    const std::size_t limit = FileNameLimit(folder.empty() ? "." : folder);
    std::string temp = folder + "." + ShortenedFileName(ExtractFileName(target), limit > 9 ? limit - 8 : 1) + ".XXXXXX";
    Descriptor out(::mkostemp(temp.data(), O_CLOEXEC));
    if (out.get() < 0)
        return failure(errno);
    auto abandon = [&temp, &out](int code) {
        ::close(out.release());
        ::unlink(temp.c_str());
        return failure(code);
    };

    std::array<char, kChunk> buffer;
    for (;;) {
        const ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return abandon(errno);
        }
        if (got == 0)
            break;
        if (!WriteAll(out.get(), buffer.data(), static_cast<std::size_t>(got)))
            return abandon(errno);
    }
    // The copy keeps the source's permissions and modification time.
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    if (::fchmod(out.get(), info.st_mode & 07777) != 0 || ::futimens(out.get(), times) != 0 || ::fsync(out.get()) != 0)
        return abandon(errno);
    if (::close(out.release()) != 0) {
        const int code = errno;
        ::unlink(temp.c_str());
        return failure(code);
    }
    const int renamed = PlaceFile(temp, target, replaceable);
    if (renamed != 0)
        ::unlink(temp.c_str());
    return placed(renamed, target);
}

} // namespace

std::string TransferTarget(const std::string& source, const std::string& typed)
{
    if (!typed.empty() && IsDirectory(typed))
        return AddPathSeparator(typed) + ExtractFileName(source);
    return typed;
}

bool SameFile(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

TTransferResult TransferFile(const std::string& source, const std::string& target, TTransferMode mode,
                             const std::optional<TFileIdentity>& replaceable)
{
    if (target.empty())
        return failure(ENOENT);
    // A copy onto itself would empty the file, a move across the same file
    // would delete it.
    if (SameFile(source, target))
        return {false, 0, "Source and target are the same file."};
    if (std::string reason = NotAFileReason(source); !reason.empty())
        return {false, EINVAL, std::move(reason)};
    if (mode == TTransferMode::Copy)
        return copyFile(source, target, replaceable);

    const int renamed = PlaceFile(source, target, replaceable);
    if (renamed != EXDEV)
        return placed(renamed, target);
    TTransferResult copied = copyFile(source, target, replaceable);
    if (!copied.ok)
        return copied;
    if (::unlink(source.c_str()) != 0)
        return failure(errno);
    return success();
}

} // namespace morvel
