#pragma once
// A file written under another name's place: the bytes go into a file that
// nobody can open by name (O_TMPFILE in the target's folder), which takes
// the target's name only when complete. Where the file system refuses
// unnamed files, a named one (mode 0600, a fixed recognisable pattern,
// flock'ed while in use) stands in. Every such name is told to the part-file
// recorder before a byte goes under it, so that whoever keeps the record can
// remove what a killed run leaves behind.

#include <sys/stat.h>
#include <time.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "crypto/file_identity.h"
#include "crypto/stream.h"

namespace morvel {

struct TPlacement {
    int Error = 0; // 0, EEXIST when the name holds what may not be replaced, or the system's error
    // Where a file that took the name meanwhile and was pulled out by the
    // exchange now lies, when it could not be put back; empty otherwise.
    std::string KeptAs;
    // From could not be removed (or its name not left): nothing was
    // replaced, the file To held is back there (or at KeptAs).
    bool RemoveFailed = false;
};

// Puts the complete file From (in folder FromDir) at To (in ToDir). With
// Replaceable none, To must be free; else it may hold that regular file
// only, which is replaced in one step, so the name is never missing, and
// removed. EEXIST when To holds anything else: From is left as it was, and
// whatever the exchange pulled out of To is put back or, when a third file
// took the name meanwhile, left under a visible name beside it (KeptAs);
// nothing but the agreed file is ever removed. Where the file system has no
// exchange, the agreed file is moved aside first, checked to be that very
// file, and From then takes the free name without replacing. When From's
// name cannot be removed, the agreed file goes back to To (or KeptAs) and
// the error is returned with RemoveFailed.
TPlacement PlaceFileAt(int fromDir, const std::string& from, int toDir, const std::string& to,
                       const std::optional<TFileIdentity>& replaceable);
// The same with names taken from the current folder: 0, EEXIST or the
// system's error.
int PlaceFile(const std::string& from, const std::string& target, const std::optional<TFileIdentity>& replaceable);

// Where a file pulled out by a replace is left when its name was taken
// again: Name's file name and ".kept" (and a number) in Folder; KeptName's
// choice is the first free one.
std::string KeptName(const std::string& name, int number);

// The output's name was taken by something it may not replace.
class EOutputInTheWay : public EFileOpenError {
public:
    EOutputInTheWay(const std::string& message, std::string keptAs) : EFileOpenError(message), KeptAs(std::move(keptAs))
    {}
    // Where a file that took the name and was pulled out lies now, if anywhere.
    std::string KeptAs;
};

// The complete output failed a check and was dropped.
class EOutputRefused : public EStreamError {
public:
    using EStreamError::EStreamError;
};

class TReplacingFile {
public:
    // Opens the file that will become Target (its folder must exist).
    // AllowUnnamed false forces the named stand-in (for tests of it).
    explicit TReplacingFile(const std::string& target, bool allowUnnamed = true);
    // The same for the file Name in the folder held by Folder (the handle is
    // duplicated); Target is the full name used in messages and records.
    TReplacingFile(int folder, const std::string& name, const std::string& target, bool allowUnnamed = true);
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
    // As Commit, but Target is taken only while it is free or still holds
    // the regular file Replaceable; false, the bytes dropped, when it holds
    // anything else.
    bool CommitUnreplacing(unsigned mode, const std::optional<TFileIdentity>& replaceable);
    // Where a file pulled out of Target by the last CommitUnreplacing lies,
    // when it could not be put back.
    const std::string& KeptAs() const noexcept { return keptAs_; }
    // The handle of Target's folder.
    int Folder() const noexcept { return folderFd_; }
    // Target's file name in it.
    const std::string& Name() const noexcept { return name_; }

private:
    void open(bool allowUnnamed);
    void useTemporaryName(std::string name);
    // 0 or the system's error.
    int linkAs(const std::string& name);
    // Gives the unnamed file a stand-in name; 0 or the system's error.
    int linkUnderTemporaryName();
    void flushWithMode(unsigned mode);
    // A fresh stand-in name, recorded.
    std::string nextTemporaryName(int attempt);
    void discard() noexcept;

    std::string target_;
    std::string folder_;
    std::string name_;
    int folderFd_ = -1;
    std::string tempName_; // full, for records and messages
    std::string tempBase_; // in the folder
    std::string keptAs_;
    std::size_t nameMax_ = 255;
    std::unique_ptr<TStream> stream_;
    int fd_ = -1;
    bool unnamed_ = false;
    bool committed_ = false;
};

// The longest beginning of Name of at most Bytes bytes that does not end
// inside a UTF-8 character.
std::string ShortenedFileName(const std::string& name, std::size_t bytes);
// The longest file name Folder's file system takes, in bytes.
std::size_t FileNameLimit(const std::string& folder);

// Whether Name has the pattern of the named stand-ins.
bool IsReplacingTemporaryName(const std::string& fileName);
// The name of a stand-in for Target in Folder with the given tag: Target's
// name is shortened (never inside a UTF-8 character) so that the whole name
// stays within NameMax bytes.
std::string ReplacingTemporaryName(const std::string& folder, const std::string& target, uint32_t tag,
                                   std::size_t nameMax = 255);

// Removes Name (overwritten first) when it is a stand-in of this user that
// no running writer holds. True when it is gone (or was never there); false
// while a writer holds it or it cannot be removed.
bool RemoveStaleReplacingFile(const std::string& name);
// The same for every stand-in in Folder. Errors are ignored: a leftover is
// tried again next time.
void RemoveStaleReplacingFiles(const std::string& folder);

// Told the full name of every stand-in before it holds any byte; returns 0,
// or the system's error, which makes the output fail. Null records nothing.
using TPartFileRecorder = int (*)(const std::string& name);
void SetPartFileRecorder(TPartFileRecorder recorder);

// Whether outputs may be unnamed files where the file system has them
// (true by default); false makes every output a named stand-in, as on a file
// system without them, for tests of that path.
void SetUnnamedFilesAllowed(bool allowed);

// Why the existing file St describes, Name in Folder (shown as Shown), is one
// an output must not replace ("Cannot create file "SHOWN". …"): anything but
// a regular file (a folder, a device, a named pipe, a socket) and a file this
// user may not write. Empty when it may be replaced.
std::string OutputRefusal(int folder, const std::string& name, const std::string& shown, const struct stat& st);

// Refuses, with the reason, an existing Name that an output must not replace.
void CheckReplaceableOutput(const std::string& name);

} // namespace morvel
