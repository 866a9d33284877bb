#pragma once
// What a decrypt job's files say of its password before anything is
// written: their first plain bytes, decrypted in memory, either show the
// kind their names promise or do not.

#include "app/jobs/job_report.h"
#include "crypto/folder_handle.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace morvel {

class TCipher;

struct TPasswordProof {
    // A file decrypted to its kind beyond doubt (a signature, a long text).
    bool Proven = false;
    // No file proved the password and one failed its check: the first that
    // failed, and why. A short text that passes clears none: noise of a few
    // bytes passes for text too often.
    std::optional<TJobReport::TEntry> Refutation;
    // Per file: whether what it decrypts to is the password's word, so that
    // it may replace a file on it: its check can tell noise, or it is empty
    // under any password. Files after a proof are not read, and not judged.
    std::vector<bool> Judged;
};

// Files: the encrypted source and the plain target of each; Open gives the
// source of the file at an index opened for reading (an invalid handle
// passes it over, unjudged). Files stop being read at the first proof.
TPasswordProof ProvePassword(TCipher& cipher, const std::vector<std::pair<std::string, std::string>>& files,
                             const std::function<TFolderHandle(std::size_t index)>& open);

} // namespace morvel
