#pragma once
// A folder held open. What a job finds in a tree and writes into it is
// reached through handles opened from the named folder down without
// following links, so a folder renamed or swapped for a link while the job
// runs is never entered.

#include <string>

namespace morvel {

class TFolderHandle {
public:
    TFolderHandle() = default;
    explicit TFolderHandle(int fd) : fd_(fd) {}
    TFolderHandle(TFolderHandle&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    TFolderHandle& operator=(TFolderHandle&& other) noexcept;
    TFolderHandle(const TFolderHandle&) = delete;
    TFolderHandle& operator=(const TFolderHandle&) = delete;
    ~TFolderHandle();

    int Fd() const noexcept { return fd_; }
    bool Valid() const noexcept { return fd_ >= 0; }
    // Hands the descriptor over; the handle is invalid afterwards.
    int Release() noexcept
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_ = -1;
};

// The folder Path names, links in it followed (the user named it); invalid,
// errno set, when it cannot be opened.
TFolderHandle OpenFolder(const std::string& path);

// Relative ('/'-separated; empty is Base itself) below Base, one folder at a
// time, never through a link; with Create, missing folders are made.
// Invalid, errno set, when a step is missing (ENOENT), a link (ELOOP) or
// anything else but a folder (ENOTDIR).
TFolderHandle OpenFolderBelow(int base, const std::string& relative, bool create);

} // namespace morvel
