#pragma once
// Copying and moving one file for the Copy and Move commands and the file
// lists. A copy is written into an unnamed file beside its target that
// takes the name only when complete; a move is a rename, or a copy and a
// delete across file systems. Neither ever touches a file when source and
// target are the same file.

#include "crypto/file_identity.h"

#include <map>
#include <optional>
#include <string>

namespace morvel {

enum class TTransferMode { Copy, Move };

struct TTransferResult {
    bool ok = false;
    int code = 0;        // errno of a failure, 0 otherwise
    std::string message; // why it failed, for "Error: " + message
};

// Where the file goes when the user typed Typed: into Typed under Source's
// name when Typed is an existing folder, else to Typed itself.
std::string TransferTarget(const std::string& source, const std::string& typed);

// Both names lead to one file (the same name, or two links to one file).
bool SameFile(const std::string& a, const std::string& b);

// Copies or moves Source to Target. Target is replaced only while it holds
// the file Replaceable (as RegularFileIdentity gave it when the user agreed);
// anything else at its name, a link included, is left as it is and the call
// fails with EEXIST.
TTransferResult TransferFile(const std::string& source, const std::string& target, TTransferMode mode,
                             const std::optional<TFileIdentity>& replaceable);

// One copy or move of several files into one place: each name is written
// once. A second file for a name the same transfer already wrote is skipped
// with the reason, as a job's are, so a transfer never replaces its own
// result.
class TTransferBatch {
public:
    explicit TTransferBatch(TTransferMode mode) : mode_(mode) {}
    // Why Source may not go to Target ("x.cxt was already written from
    // /a/x.cxt"); empty when it may.
    std::string AlreadyWritten(const std::string& target) const;
    // TransferFile, remembering what it wrote.
    TTransferResult Transfer(const std::string& source, const std::string& target,
                             const std::optional<TFileIdentity>& replaceable);

private:
    TTransferMode mode_;
    std::map<std::string, std::string> written_; // target: source
};

} // namespace morvel
