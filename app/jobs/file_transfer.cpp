#include "app/jobs/file_transfer.h"

#include "app/core/encrypted_names.h"
#include "app/jobs/job_report.h"
#include "components/base/file_utils.h"
#include "components/base/system_utils.h"
#include "crypto/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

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
TTransferResult placed(int code, const std::string& target, const std::string& keptAs = {})
{
    if (code == 0)
        return success();
    if (code == EEXIST)
        return {false, EEXIST, "\"" + target + "\" " + AppearedMeanwhile(keptAs) + "."};
    return failure(code);
}

// A move whose source stays: what the target held is back (or kept).
TTransferResult sourceStayed(const TPlacement& placement, const std::string& source, const std::string& target)
{
    std::string message = "Cannot remove \"" + source + "\": " + SystemErrorText(placement.Error) + ". ";
    if (placement.KeptAs.empty())
        message += "\"" + target + "\" is as it was.";
    else
        message += "The file \"" + target + "\" held is kept as " + ExtractFilePath(target) + placement.KeptAs + ".";
    return {false, placement.Error, message};
}

// Copies Source into an unnamed file beside Target that takes its name only
// when complete, as a job's outputs do: a failure or a kill leaves nothing.
TTransferResult copyFile(const std::string& source, const std::string& target,
                         const std::optional<TFileIdentity>& replaceable)
{
    Descriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (in.get() < 0)
        return failure(errno);
    struct stat info {};
    if (::fstat(in.get(), &info) != 0)
        return failure(errno);
    if (S_ISDIR(info.st_mode))
        return failure(EISDIR);

    try {
        TReplacingFile out(target);
        std::array<char, kChunk> buffer;
        for (;;) {
            const ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                return failure(errno);
            }
            if (got == 0)
                break;
            out.Stream().WriteBuffer(buffer.data(), got);
        }
        // The copy keeps the source's permissions and modification time.
        out.SetTimes(info.st_atim, info.st_mtim);
        if (!out.CommitUnreplacing(info.st_mode & 07777, replaceable))
            return placed(EEXIST, target, out.KeptAs());
    } catch (const std::exception& e) {
        return {false, EIO, e.what()};
    }
    return success();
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

    const TPlacement renamed = PlaceFileAt(AT_FDCWD, source, AT_FDCWD, target, replaceable);
    if (renamed.RemoveFailed)
        return sourceStayed(renamed, source, target);
    if (renamed.Error != EXDEV)
        return placed(renamed.Error, target,
                      renamed.KeptAs.empty() ? std::string() : ExtractFilePath(target) + renamed.KeptAs);
    TTransferResult copied = copyFile(source, target, replaceable);
    if (!copied.ok)
        return copied;
    // The copy is what the user agreed to put there; only the move is not
    // complete, and the message says which half happened.
    if (::unlink(source.c_str()) != 0) {
        const int code = errno;
        return {false, code,
                "\"" + target + "\" now holds a copy, but \"" + source +
                    "\" cannot be removed: " + SystemErrorText(code) + "."};
    }
    return success();
}

std::string TTransferBatch::AlreadyWritten(const std::string& target) const
{
    const auto first = written_.find(target);
    if (first == written_.end())
        return {};
    return ExtractFileName(target) + " was already written from " + first->second;
}

TTransferResult TTransferBatch::Transfer(const std::string& source, const std::string& target,
                                         const std::optional<TFileIdentity>& replaceable)
{
    TTransferResult result = TransferFile(source, target, mode_, replaceable);
    if (result.ok)
        written_.emplace(target, source);
    return result;
}

} // namespace morvel
