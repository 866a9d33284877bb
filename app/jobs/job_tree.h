#pragma once
// The folders a job reads and writes, held open: each source is opened from
// the folder the user named down, and each output placed in a folder opened
// from the output folder down, never through a link. A folder renamed or
// swapped for a link while the job runs is not entered, so nothing is read
// or written outside the tree.

#include "crypto/folder_handle.h"

#include <string>
#include <vector>

namespace morvel {

// Where a planned file is reached.
struct TJobPlace {
    int SourceRoot = -1;      // a folder held by the tree; -1: the source by its name
    std::string SourceFolder; // below it, '/'-separated
    std::string TargetFolder; // below the output folder
};

// A file or folder opened for a job, or why not.
struct TJobOpened {
    TFolderHandle Handle; // the open descriptor
    std::string Reason;
    bool Changed = false; // the tree changed under the job (a skip, not a failure)
};

class TJobTree {
public:
    // Drops every handle; OutDir is the output folder of the next job.
    void Reset(const std::string& outDir);
    // Holds Folder (named by the user: a link in its path is followed) for
    // reading; its index, or -1 when it cannot be opened.
    int HoldSource(const std::string& folder);
    // Source's file below its held folder, opened for reading.
    TJobOpened OpenSource(const TJobPlace& place, const std::string& source) const;
    // The folder Place's target goes into; made as needed with Create.
    TJobOpened TargetFolder(const TJobPlace& place, bool create);

private:
    std::string outDir_;
    TFolderHandle out_;
    std::vector<TFolderHandle> sources_;
};

// File's folder below Base (a folder name ending with '/'): "" for a file
// directly in it.
std::string FolderBelow(const std::string& file, const std::string& base);

} // namespace morvel
