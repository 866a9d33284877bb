/*
 * Both the lock file and the mapped text file are opened through openPrivateFile, which accepts
 * only a regular file of this user. Mappings marked KeepSecret are entered in a fixed global table
 * of slots. ZeroSecretBlocks walks that table from a signal handler or at exit. Close must clear a
 * mapping's slot before it unmaps the memory. The instance socket binds its own name and sends
 * datagrams to the names of other instances.
 */
#include "components/base/share_map_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace morvel {

namespace {

// Lock uses this to tell whether the name still leads to the file it locked.
bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens or makes a private regular file of this user; -1 on failure.
int openPrivateFile(const std::string& path, bool& created)
{
    created = false;
    // O_NOFOLLOW makes a link planted under the name fail the open instead of being followed.
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 && errno == ENOENT) {
        // O_EXCL makes the create and the existence check one step. Mode 0600 applies only to a
        // new file.
        fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        created = fd >= 0;
        // Another instance made it in between.
        if (fd < 0 && errno == EEXIST)
            fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    }
    if (fd < 0)
        return -1;
    struct stat info {};
    // The check runs on the opened descriptor, so it judges the file actually opened, whatever the
    // name leads to by then.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != getuid()) {
        close(fd);
        return -1;
    }
    // The result is ignored: a loose mode on this user's own file is tightened when possible.
    if ((info.st_mode & 077) != 0)
        fchmod(fd, 0600);
    return fd;
}

bool socketAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // A name as long as sun_path is refused so a NUL byte remains after it, left there by the
    // memset.
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

// The secret mappings of the process, read by a signal handler: a slot's
// size is stored before its view, and its view cleared before the unmap.
struct TSecretSlot {
    // A non-null View marks a slot as taken.
    std::atomic<char*> View{nullptr};
    std::atomic<std::size_t> Size{0};
};
constexpr int kSecretSlots = 8;
TSecretSlot gSecretSlots[kSecretSlots];

void zeroAtExit()
{
    ZeroSecretBlocks();
}

int addSecret(char* view, std::size_t size)
{
    // The function-local static registers the exit hook once, on the first secret mapping.
    [[maybe_unused]] static const bool atExit = std::atexit(zeroAtExit) == 0;
    // Mappings are made on one thread only: a free slot stays free here.
    for (int i = 0; i < kSecretSlots; ++i) {
        if (gSecretSlots[i].View.load() != nullptr)
            continue;
        // Size goes first, so a handler that sees the view also sees a valid size.
        gSecretSlots[i].Size.store(size);
        gSecretSlots[i].View.store(view);
        return i;
    }
    // With all 8 slots taken, the mapping is not zeroed at exit or by ZeroSecretBlocks.
    return -1;
}

} // namespace

void ZeroSecretBlocks() noexcept
{
    for (TSecretSlot& slot : gSecretSlots) {
        // volatile keeps the zeroing stores from being dropped as dead writes.
        volatile char* view = slot.View.load();
        if (view == nullptr)
            continue;
        // A plain loop: no library call is safe in every handler.
        for (std::size_t i = 0, size = slot.Size.load(); i < size; ++i)
            view[i] = 0;
    }
}

// --- TShareLockFile ---------------------------------------------------------

TShareLockFile::~TShareLockFile()
{
    Close();
}

bool TShareLockFile::openFile()
{
    bool created = false;
    fd_ = openPrivateFile(path_, created);
    return fd_ >= 0;
}

bool TShareLockFile::Open(const std::string& path)
{
    Close();
    path_ = path;
    return openFile();
}

void TShareLockFile::Close()
{
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
}

bool TShareLockFile::Lock(bool exclusive)
{
    for (;;) {
        // An fd_ closed at the end of a loop pass is reopened here, which recreates a removed
        // file.
        if (fd_ < 0 && !openFile())
            return false;
        int result;
        // A wait broken by a signal is resumed.
        do
            result = flock(fd_, exclusive ? LOCK_EX : LOCK_SH);
        while (result != 0 && errno == EINTR);
        if (result != 0)
            return false;
        struct stat held {};
        struct stat named {};
        // A file replaced under the name since it was opened fails this test.
        if (fstat(fd_, &held) == 0 && stat(path_.c_str(), &named) == 0 && sameFile(held, named))
            return true;
        // The last instance removed the file while we waited: its lock guards
        // nothing any more.
        Close();
    }
}

void TShareLockFile::Unlock()
{
    // The descriptor stays open, so the next Lock reuses it.
    if (fd_ >= 0)
        flock(fd_, LOCK_UN);
}

void TShareLockFile::RemoveFile() const
{
    unlink(path_.c_str());
}

// --- TSharedTextFile --------------------------------------------------------

TSharedTextFile::~TSharedTextFile()
{
    Close();
}

TSharedTextFile::TOpenResult TSharedTextFile::Open(const std::string& path, std::size_t size)
{
    Close();
    path_ = path;
    bool created = false;
    fd_ = openPrivateFile(path, created);
    if (fd_ < 0)
        return TOpenResult::Failed;
    struct stat info {};
    // Only ever grown: shrinking a file another process maps would make its
    // next access fault.
    if (fstat(fd_, &info) != 0 ||
        (static_cast<std::size_t>(info.st_size) < size && ftruncate(fd_, static_cast<off_t>(size)) != 0)) {
        Close();
        return TOpenResult::Failed;
    }
    void* view = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (view == MAP_FAILED) {
        Close();
        // A map failure is reported apart from an open failure. The file stays, at its possibly
        // grown size.
        return TOpenResult::MapFailed;
    }
    view_ = static_cast<char*>(view);
    size_ = size;
    // The block may hold the password: kept out of swap where the limit allows.
    mlock(view_, size_);
    return created ? TOpenResult::Created : TOpenResult::Existed;
}

void TSharedTextFile::Close()
{
    // The slot is emptied before munmap, so a handler never writes into unmapped memory.
    if (secretSlot_ >= 0)
        gSecretSlots[secretSlot_].View.store(nullptr);
    secretSlot_ = -1;
    if (view_ != nullptr)
        munmap(view_, size_);
    view_ = nullptr;
    size_ = 0;
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
}

std::string TSharedTextFile::ReadText() const
{
    if (view_ == nullptr)
        return {};
    const void* end = std::memchr(view_, 0, size_);
    const std::size_t length = end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - view_) : size_;
    return std::string(view_, length);
}

bool TSharedTextFile::WriteText(const std::string& text)
{
    // At least one byte must remain for the NUL: a 64-byte mapping takes at most 63 bytes of text.
    if (view_ == nullptr || text.size() >= size_)
        return false;
    std::memcpy(view_, text.data(), text.size());
    // What a longer text left after it (a withdrawn password) goes too.
    explicit_bzero(view_ + text.size(), size_ - text.size());
    return true;
}

void TSharedTextFile::Clear()
{
    if (view_ != nullptr)
        explicit_bzero(view_, size_);
}

void TSharedTextFile::RemoveFile() const
{
    unlink(path_.c_str());
}

void TSharedTextFile::KeepSecret()
{
    // When no slot was free, secretSlot_ stays -1, so a later call tries again.
    if (view_ != nullptr && secretSlot_ < 0)
        secretSlot_ = addSecret(view_, size_);
}

// --- TInstanceSocket --------------------------------------------------------

TInstanceSocket::~TInstanceSocket()
{
    Close();
}

bool TInstanceSocket::FitsAddress(const std::string& path)
{
    sockaddr_un address;
    return socketAddress(path, address);
}

bool TInstanceSocket::Bind(const std::string& path)
{
    Close();
    sockaddr_un address;
    if (!socketAddress(path, address))
        return false;
    // The socket is non-blocking, so ReceiveAll and Send never wait.
    fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return false;
    // bind fails on an existing name, so a leftover file is removed first.
    unlink(path.c_str());
    if (bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd_);
        fd_ = -1;
        return false;
    }
    path_ = path;
    return true;
}

void TInstanceSocket::Close()
{
    if (fd_ < 0)
        return;
    close(fd_);
    fd_ = -1;
    // Closing also removes the socket's name.
    unlink(path_.c_str());
    path_.clear();
}

void TInstanceSocket::Send(const std::string& path, const std::string& payload) const
{
    sockaddr_un address;
    if (fd_ < 0 || !socketAddress(path, address))
        return;
    ssize_t result;
    do
        result = sendto(fd_, payload.data(), payload.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                        reinterpret_cast<const sockaddr*>(&address), sizeof address);
    while (result < 0 && errno == EINTR);
}

std::vector<std::string> TInstanceSocket::ReceiveAll() const
{
    std::vector<std::string> received;
    if (fd_ < 0)
        return received;
    // A datagram longer than the buffer yields only its first 256 bytes.
    char buffer[256];
    // Bounded so that a flood cannot keep the event loop here.
    for (int count = 0; count < 1024; ++count) {
        const ssize_t got = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            // EAGAIN means the queue is empty and ends the loop.
            break;
        }
        received.emplace_back(buffer, static_cast<std::size_t>(got));
    }
    return received;
}

bool TInstanceSocket::IsBound(const std::string& path)
{
    sockaddr_un address;
    if (!socketAddress(path, address))
        return false;
    const int probe = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // A failed probe socket makes the function report the name as bound.
    if (probe < 0)
        return true; // cannot tell: keep the instance rather than drop a live one
    // Connecting to a name with no socket bound to it fails, and so does connecting to a missing
    // file.
    const bool bound = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(probe);
    return bound;
}

} // namespace morvel
