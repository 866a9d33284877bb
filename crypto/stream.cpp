/*
 * Implements the stream classes. TStream supplies a size and exact-count reads and writes, built
 * on the virtual Read, Write and Seek. TMemoryStream keeps its bytes in a SecureBuffer, and two
 * POSIX descriptor streams complete the set. TFileStream owns its descriptor: it opens it from a
 * mode and closes it in Close or the destructor, while TDescriptorStream only borrows one.
 * Interrupted system calls are mostly retried on EINTR. Failures become EStreamError subclasses
 * whose text joins a verb, the file name and strerror's text.
 */
#include "crypto/stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

namespace morvel {

TStream::~TStream() = default;

int64_t TStream::Size()
{
    // Gets the size by seeking alone: it remembers the position, seeks to the end, whose offset is
    // the size, and goes back. With position 10 in a 40-byte stream it returns 40 and leaves the
    // position at 10.
    const int64_t position = Position();
    const int64_t size = Seek(0, TSeekOrigin::End);
    Seek(position, TSeekOrigin::Beginning);
    return size;
}

void TStream::ReadBuffer(void* buffer, int64_t count)
{
    // A zero or negative count asks for nothing and never throws. Otherwise any short result is an
    // error, such as 6 bytes left when 8 are asked for.
    if (count > 0 && Read(buffer, count) != count)
        throw EReadError("Stream read error: fewer bytes than expected.");
}

void TStream::WriteBuffer(const void* buffer, int64_t count)
{
    if (count > 0 && Write(buffer, count) != count)
        throw EWriteError("Stream write error: fewer bytes written than expected.");
}

// ---------------------------------------------------------------------------

TMemoryStream::TMemoryStream(std::string_view bytes) : data_(bytes)
{}

int64_t TMemoryStream::Read(void* buffer, int64_t count)
{
    const auto size = static_cast<int64_t>(data_.size());
    // Seek does not clamp to the end, so a read from a position past it finds nothing and returns
    // 0 rather than failing.
    if (count <= 0 || position_ >= size)
        return 0;
    const int64_t n = std::min(count, size - position_);
    std::memcpy(buffer, data_.data() + position_, static_cast<std::size_t>(n));
    position_ += n;
    return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count)
{
    if (count <= 0)
        return 0;
    // Checked before adding, so position_ + count cannot overflow int64_t.
    if (count > std::numeric_limits<int64_t>::max() - position_)
        throw EWriteError("Stream write error: the memory stream would exceed its largest size.");
    const int64_t end = position_ + count;
    // A write past the end, also one after a seek beyond it, extends the buffer, and resize fills
    // any gap with zeros. Example: size 100, capacity 100, position 100 and count 10 give end 110,
    // so the capacity becomes max(110, 200) = 200 and the size 110.
    if (end > static_cast<int64_t>(data_.size())) {
        // Grow geometrically so that chunk-wise writing stays linear.
        if (static_cast<std::size_t>(end) > data_.capacity())
            data_.reserve(std::max(static_cast<std::size_t>(end), data_.capacity() * 2));
        data_.resize(static_cast<std::size_t>(end));
    }
    std::memmove(data_.data() + position_, buffer, static_cast<std::size_t>(count));
    position_ = end;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin)
{
    int64_t base = 0;
    if (origin == TSeekOrigin::Current)
        base = position_;
    else if (origin == TSeekOrigin::End)
        base = static_cast<int64_t>(data_.size());
    const int64_t target = base + offset;
    // Only negative targets are refused. A target past the end is kept, and a later Write fills
    // the gap.
    if (target < 0)
        throw EStreamError("Stream seek error: position before the start of the stream.");
    position_ = target;
    return position_;
}

void TMemoryStream::SetSize(int64_t size)
{
    if (size < 0)
        throw EWriteError("Stream write error: negative size for a memory stream.");
    data_.resize(static_cast<std::size_t>(size));
    // Cutting the stream below the position pulls the position back to the new end, as TStream's
    // contract requires.
    position_ = std::min(position_, size);
}

SecureBuffer TMemoryStream::Release() noexcept
{
    // The position goes back to 0, so the emptied stream reads and writes from its start.
    position_ = 0;
    return std::move(data_);
}

void TMemoryStream::Clear() noexcept
{
    data_.clear();
    position_ = 0;
}

// ---------------------------------------------------------------------------

namespace {

std::string SystemText(int error)
{
    return std::strerror(error);
}

} // namespace

TFileStream::TFileStream(std::string fileName, TFileMode mode) : fileName_(std::move(fileName))
{
    // O_CLOEXEC keeps the descriptor from being inherited across exec. The verb only shapes the
    // error text.
    int flags = O_CLOEXEC;
    const char* verb = "open";
    switch (mode) {
    case TFileMode::OpenRead:
        flags |= O_RDONLY;
        break;
    case TFileMode::OpenReadWrite:
        flags |= O_RDWR;
        break;
    case TFileMode::Create:
        flags |= O_RDWR | O_CREAT | O_TRUNC;
        verb = "create";
        break;
    case TFileMode::CreateNew:
        flags |= O_RDWR | O_CREAT | O_EXCL;
        verb = "create";
        break;
    }
    // The mode 0666 matters only when O_CREAT creates the file, and the process umask narrows it.
    // An open cut off by a signal is retried.
    do
        fd_ = ::open(fileName_.c_str(), flags, 0666);
    while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
        // errno is saved at once, because building the message may change it.
        const int error = errno;
        throw EFileOpenError("Cannot " + std::string(verb) + " file \"" + fileName_ + "\". " + SystemText(error));
    }
    struct stat st {};
    // open succeeds on a directory in OpenRead mode, so the descriptor is checked here. A
    // directory is closed and reported with EISDIR's text. If fstat itself fails, the check is
    // skipped and the stream stays open.
    if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        throw EFileOpenError("Cannot " + std::string(verb) + " file \"" + fileName_ + "\". " + SystemText(EISDIR));
    }
}

TFileStream::TFileStream(int fd, std::string fileName) : fileName_(std::move(fileName)), fd_(fd)
{
    if (fd_ < 0)
        throw EFileOpenError("Cannot open file \"" + fileName_ + "\". " + SystemText(errno));
}

TFileStream::~TFileStream()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void TFileStream::Fail(const char* what, int error) const
{
    // The verb picks the exception. "read" gives EReadError and "seek in" gives EStreamError.
    // Every other verb, such as write, resize or close, gives EWriteError.
    const std::string text = std::string("Cannot ") + what + " file \"" + fileName_ + "\". " + SystemText(error);
    if (std::strcmp(what, "read") == 0)
        throw EReadError(text);
    if (std::strcmp(what, "seek in") == 0)
        throw EStreamError(text);
    throw EWriteError(text);
}

int64_t TFileStream::Read(void* buffer, int64_t count)
{
    auto* p = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    while (done < count) {
        // Each system call is capped at 1 GiB (1 << 30), so a 3 GiB request takes at least three
        // calls. The loop runs until count bytes arrive or the file ends, so a short result means
        // end of file.
        const auto chunk = static_cast<std::size_t>(std::min<int64_t>(count - done, 1 << 30));
        const ssize_t n = ::read(fd_, p + done, chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail("read", errno);
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

int64_t TFileStream::Write(const void* buffer, int64_t count)
{
    const auto* p = static_cast<const uint8_t*>(buffer);
    int64_t done = 0;
    while (done < count) {
        const auto chunk = static_cast<std::size_t>(std::min<int64_t>(count - done, 1 << 30));
        const ssize_t n = ::write(fd_, p + done, chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail("write", errno);
        }
        // A write that returns 0 for a nonzero size would make no progress, so it is reported as a
        // full device (ENOSPC).
        if (n == 0)
            Fail("write", ENOSPC);
        done += n;
    }
    return done;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin)
{
    const int whence = origin == TSeekOrigin::Beginning ? SEEK_SET
                       : origin == TSeekOrigin::Current ? SEEK_CUR
                                                        : SEEK_END;
    const off_t result = ::lseek(fd_, static_cast<off_t>(offset), whence);
    if (result < 0)
        Fail("seek in", errno);
    return static_cast<int64_t>(result);
}

int64_t TFileStream::Size()
{
    struct stat st {};
    // The size comes from fstat rather than from seeking, so the file position is untouched. A
    // failure is reported as a read error.
    if (::fstat(fd_, &st) != 0)
        Fail("read", errno);
    return static_cast<int64_t>(st.st_size);
}

void TFileStream::SetSize(int64_t size)
{
    // ftruncate leaves the file offset alone, so a position past the new end is moved back
    // afterwards. For example, position 500 with SetSize(200) ends at 200. Growing the file fills
    // it with zeros.
    const int64_t position = Position();
    int rc;
    do
        rc = ::ftruncate(fd_, static_cast<off_t>(size));
    while (rc != 0 && errno == EINTR);
    if (rc != 0)
        Fail("resize", errno);
    if (position > size)
        Seek(size, TSeekOrigin::Beginning);
}

void TFileStream::Flush()
{
    // fsync fails with EINVAL on descriptors that cannot be synchronised, such as pipes, and that
    // case is not treated as a failure.
    if (fd_ >= 0 && ::fsync(fd_) != 0 && errno != EINVAL)
        Fail("write", errno);
}

void TFileStream::Close()
{
    if (fd_ < 0)
        return;
    // fd_ is cleared before close. Even when close fails and Close throws, neither the destructor
    // nor a later Close closes that number again. EINTR from close is not reported.
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0 && errno != EINTR)
        Fail("close", errno);
}

int64_t TDescriptorStream::Read(void* buffer, int64_t count)
{
    for (;;) {
        // Makes a single read call, which may return fewer bytes than asked for and 0 at the end.
        // Only EINTR is retried.
        const ssize_t n = ::read(fd_, buffer, static_cast<std::size_t>(count));
        if (n >= 0)
            return n;
        if (errno != EINTR)
            Fail("read", errno);
    }
}

int64_t TDescriptorStream::Write(const void* buffer, int64_t count)
{
    int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd_, static_cast<const char*>(buffer) + done, static_cast<std::size_t>(count - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail("write", errno);
        }
        // Unlike Read, Write loops until every byte is written.
        done += n;
    }
    return done;
}

int64_t TDescriptorStream::Seek(int64_t offset, TSeekOrigin origin)
{
    const int whence = origin == TSeekOrigin::Beginning ? SEEK_SET
                       : origin == TSeekOrigin::Current ? SEEK_CUR
                                                        : SEEK_END;
    const off_t position = ::lseek(fd_, static_cast<off_t>(offset), whence);
    if (position < 0)
        Fail("seek in", errno);
    return position;
}

void TDescriptorStream::SetSize(int64_t size)
{
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0)
        Fail("write", errno);
}

void TDescriptorStream::Fail(const char* verb, int error) const
{
    throw EWriteError("Cannot " + std::string(verb) + " file \"" + name_ + "\". " + SystemText(error));
}

} // namespace morvel
