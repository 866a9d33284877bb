#pragma once
// A file written under another name's place: the bytes go into a file that
// nobody can open by name (O_TMPFILE in the target's folder), which takes
// the target's name only when complete. Where the file system refuses
// unnamed files, a named one (mode 0600, a fixed recognisable pattern,
// flock'ed while in use) stands in; one left behind by a killed run is
// removed by the next writer into that folder.

#include <time.h>

#include <memory>
#include <string>

#include "crypto/stream.h"

namespace morvel {

class TReplacingFile {
public:
    // Opens the file that will become Target (its folder must exist).
    // AllowUnnamed false forces the named stand-in (for tests of it).
    explicit TReplacingFile(const std::string& target, bool allowUnnamed = true);
    TReplacingFile(const TReplacingFile&) = delete;
    TReplacingFile& operator=(const TReplacingFile&) = delete;
    ~TReplacingFile(); // not committed: the bytes are overwritten and dropped

    TStream& Stream() { return *stream_; }
    // Whether the bytes live in an unnamed file.
    bool Unnamed() const noexcept { return unnamed_; }
    // The named stand-in's name; empty for an unnamed file.
    const std::string& TemporaryName() const noexcept { return tempName_; }

    // The access and modification times the file keeps once committed.
    void SetTimes(const struct timespec& accessed, const struct timespec& modified);

    // Flushes and puts the file in Target's place with Mode (the permission
    // bits), replacing what was there.
    void Commit(unsigned mode);

private:
    // 0 or the system's error.
    int linkAs(const std::string& name);
    void discard() noexcept;

    std::string target_;
    std::string folder_;
    std::string tempName_;
    std::unique_ptr<TStream> stream_;
    int fd_ = -1;
    bool unnamed_ = false;
    bool committed_ = false;
};

// Whether Name has the pattern of the named stand-ins.
bool IsReplacingTemporaryName(const std::string& fileName);
// Removes (overwritten first) every named stand-in in Folder that no running
// writer holds. Errors are ignored: a leftover is tried again next time.
void RemoveStaleReplacingFiles(const std::string& folder);

} // namespace morvel
