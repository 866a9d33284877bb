/*
 * Overwrites a regular file in place with alternating fill bytes, then unlinks it. WipeFile checks
 * the name with lstat, opens it without following links and checks the descriptor again with
 * fstat. It then runs the passes through overwritePass, which writes the original size in blocks
 * and fsyncs. Anything but a non-empty, singly linked regular file is only unlinked.
 */
#include "components/base/file_wipe.h"

#include "components/base/system_utils.h"
#include "components/base/util_errors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace morvel {

namespace {

constexpr std::size_t kBlockSize = 4096;
constexpr std::uint8_t kEvenPassFill = 0x3E;
constexpr std::uint8_t kOddPassFill = 0xC1;

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { close(); }
    int get() const { return fd_; }
    void close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        // Resetting lets the destructor run after an explicit close() without closing a number
        // that may by then belong to another file.
        fd_ = -1;
    }

private:
    int fd_;
};

// Writes all of data at offset, riding out interrupted and short writes.
bool writeAllAt(int fd, const std::uint8_t* data, std::size_t length, off_t offset)
{
    while (length > 0) {
        const ssize_t written = pwrite(fd, data, length, offset);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        length -= static_cast<std::size_t>(written);
        offset += written;
    }
    return true;
}

bool overwritePass(int fd, std::int64_t size, std::uint8_t fill)
{
    std::array<std::uint8_t, kBlockSize> block;
    block.fill(fill);
    // Example: a size of 10000 gives blocks of 4096, 4096 and 1808 bytes at offsets 0, 4096 and
    // 8192.
    for (std::int64_t offset = 0; offset < size; offset += static_cast<std::int64_t>(kBlockSize)) {
        const std::int64_t left = size - offset;
        const std::size_t length =
            left < static_cast<std::int64_t>(kBlockSize) ? static_cast<std::size_t>(left) : kBlockSize;
        if (!writeAllAt(fd, block.data(), length, static_cast<off_t>(offset)))
            return false;
    }
    return fsync(fd) == 0;
}

bool removeName(const std::string& fileName)
{
    // A name already gone counts as success, so WipeFile returns true when the file was removed by
    // someone else first.
    return unlink(fileName.c_str()) == 0 || errno == ENOENT;
}

} // namespace

bool WipeFile(const std::string& fileName, int count, const WipePassHook& afterPass)
{
    struct stat info {};
    if (lstat(fileName.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0)
        return removeName(fileName);

    // O_NOFOLLOW: a link put in the file's place since the lstat is not followed.
    FileDescriptor file(open(fileName.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) {
        const int code = errno;
        if (code == ELOOP)
            return removeName(fileName);
        throw EFOpenError(code, "Cannot open file \"" + fileName + "\". " + SystemErrorText(code));
    }
    // This fstat describes the file actually opened, so a swap since the lstat is caught; a second
    // hard link means the contents must stay for the other name.
    if (fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink > 1) {
        file.close();
        return removeName(fileName);
    }

    const std::int64_t size = info.st_size;
    // Passes count down, so the last one (n = 1) always uses the odd fill. With count 2, n runs
    // 4..1, the fills go even, odd, even, odd, and the hook sees passes 1..4.
    const std::int64_t passes = count < 0 ? 2 : 2 * static_cast<std::int64_t>(count);
    for (std::int64_t n = passes; n >= 1; --n) {
        const std::uint8_t fill = n % 2 == 0 ? kEvenPassFill : kOddPassFill;
        if (!overwritePass(file.get(), size, fill)) {
            const int code = errno;
            file.close();
            // The name is removed before the throw, so a failed pass does not leave the file
            // behind.
            removeName(fileName);
            throw EWriteError(code, "Cannot write file \"" + fileName + "\". " + SystemErrorText(code));
        }
        if (afterPass)
            afterPass(static_cast<int>(passes - n + 1), fill);
    }
    file.close();
    return removeName(fileName);
}

} // namespace morvel
