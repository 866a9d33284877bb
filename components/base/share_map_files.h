#pragma once
// The POSIX pieces under TShareMap: a lock file taken with flock, a file
// mapped MAP_SHARED that holds a NUL-ended text, and a Unix datagram socket
// per instance. All of them live in the user's private runtime folder.

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace morvel {

// An flock on a lock file. The kernel releases it when the holder dies. The
// file may be removed by the last instance while others wait for it, so a
// taken lock is checked against the name and taken again on a new file when
// the name no longer leads to the locked one.
class TShareLockFile {
public:
    TShareLockFile() = default;
    TShareLockFile(const TShareLockFile&) = delete;
    TShareLockFile& operator=(const TShareLockFile&) = delete;
    ~TShareLockFile();

    // False when the file cannot be made or opened.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

    // Waits without limit. False only when the file can no longer be opened.
    bool Lock(bool exclusive);
    void Unlock();
    // Removes the name; call while holding the lock.
    void RemoveFile() const;

private:
    bool openFile();

    std::string path_;
    int fd_ = -1;
};

// Holds a lock for a scope.
class TShareLockGuard {
public:
    TShareLockGuard(TShareLockFile& lock, bool exclusive) : lock_(lock) { locked_ = lock_.Lock(exclusive); }
    TShareLockGuard(const TShareLockGuard&) = delete;
    TShareLockGuard& operator=(const TShareLockGuard&) = delete;
    ~TShareLockGuard()
    {
        if (locked_)
            lock_.Unlock();
    }
    bool Locked() const { return locked_; }

private:
    TShareLockFile& lock_;
    bool locked_ = false;
};

// A file of a fixed size mapped for reading and writing by every instance.
// Content: a text followed by one NUL byte.
class TSharedTextFile {
public:
    enum class TOpenResult { Failed, MapFailed, Created, Existed };

    TSharedTextFile() = default;
    TSharedTextFile(const TSharedTextFile&) = delete;
    TSharedTextFile& operator=(const TSharedTextFile&) = delete;
    ~TSharedTextFile();

    // Creates the file (mode 0600) or opens this user's existing one, grows
    // it to size when shorter and maps size bytes.
    TOpenResult Open(const std::string& path, std::size_t size);
    void Close();
    bool IsMapped() const { return view_ != nullptr; }
    std::size_t Size() const { return size_; }

    // The text before the first NUL; all bytes when there is none.
    std::string ReadText() const;
    // False when the text and its NUL do not fit; the bytes after it are
    // zeroed.
    bool WriteText(const std::string& text);
    // Zero-fills the whole mapping (so a password in it is gone).
    void Clear();
    void RemoveFile() const;
    // The mapping may hold a password: ZeroSecretBlocks zeroes it while it
    // is mapped, and so does exit() (a library that ends the process, as the
    // toolkit does when the X connection breaks).
    void KeepSecret();

private:
    std::string path_;
    int fd_ = -1;
    char* view_ = nullptr;
    std::size_t size_ = 0;
    int secretSlot_ = -1;
};

// Zeroes every mapping marked KeepSecret, for the endings that leave no time
// to close them (a fatal signal). Async-signal-safe.
void ZeroSecretBlocks() noexcept;

// A datagram socket bound to a name in the runtime folder, through which the
// other instances tell this one that new text is there.
class TInstanceSocket {
public:
    TInstanceSocket() = default;
    TInstanceSocket(const TInstanceSocket&) = delete;
    TInstanceSocket& operator=(const TInstanceSocket&) = delete;
    ~TInstanceSocket();

    // Replaces a file left under the name by a dead process.
    bool Bind(const std::string& path);
    void Close();
    int Handle() const { return fd_; }

    // Posts without waiting; a gone or full receiver is not an error.
    void Send(const std::string& path, const std::string& payload) const;
    // Every datagram waiting now.
    std::vector<std::string> ReceiveAll() const;

    // True when a live socket is bound to path. A dead process leaves its
    // file behind, but nothing answers on it any more.
    static bool IsBound(const std::string& path);
    // False when path does not fit a socket address.
    static bool FitsAddress(const std::string& path);

private:
    std::string path_;
    int fd_ = -1;
};

} // namespace morvel
