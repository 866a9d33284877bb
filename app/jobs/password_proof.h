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
    // No file whose kind can tell decrypted to it: the first that could
    // have, and why it did not. None when a file passed or none can tell.
    std::optional<TJobReport::TEntry> Refutation;
};

// Files: the encrypted source and the plain target of each; Open gives the
// source of the file at an index opened for reading (an invalid handle
// passes it over). Files stop being read at the first proof.
TPasswordProof ProvePassword(TCipher& cipher, const std::vector<std::pair<std::string, std::string>>& files,
                             const std::function<TFolderHandle(std::size_t index)>& open);

} // namespace morvel
