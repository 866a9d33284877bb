#pragma once
// The folders a job reads and writes, held open from before its first
// question: each source is opened from the folder the user named down, and
// each output placed in a folder opened from the output folder (or the
// tree's own output folder) down, never through a link and never by its
// path again. A folder swapped for a link while the job runs is not entered,
// and a tree renamed or moved is followed through its handles, so nothing is
// read or written outside the tree, nor made anew at its old name.

#include "crypto/file_identity.h"
#include "crypto/folder_handle.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace morvel {

// Where a planned file is reached.
struct TJobPlace {
    int SourceRoot = -1;      // a folder held by the tree
    std::string SourceFolder; // below it, '/'-separated
    bool Named = false;       // the source is named by the user: a link at its name is followed
    int TargetRoot = -1;      // an output folder held by the tree (or made by it)
    std::string TargetFolder; // below it
};

// A file or folder opened for a job, or why not.
struct TJobOpened {
    TFolderHandle Handle; // the open descriptor
    std::string Reason;
    bool Changed = false; // the tree changed under the job (a skip, not a failure)
};

// A listed source as it is before the first question: its identity, or why
// it is passed over.
struct TSourceLook {
    std::optional<TFileIdentity> Identity;
    std::string Reason;
    bool Unknown = false; // it is there, but which file it is cannot be read
};

class TJobTree {
public:
    // Drops every handle and holds OutDir, the output folder of the next job
    // (where it is still to be made, the nearest folder above it).
    void Reset(const std::string& outDir);
    // Holds Folder (named by the user: a link in its path is followed) for
    // reading; its index, or -1 (errno set) when it cannot be opened.
    int HoldSource(const std::string& folder);
    // Holds the output folder Relative below the output folder ("" is the
    // output folder itself; else '/'-ended) where it exists; where not, it is
    // made when first needed, and only while nothing else took its name.
    int HoldTarget(const std::string& relative);
    // What Source is, looked at through its held folder.
    TSourceLook LookAtSource(const TJobPlace& place, const std::string& source) const;
    // Source's file below its held folder, opened for reading.
    TJobOpened OpenSource(const TJobPlace& place, const std::string& source) const;
    // The folder Place's target goes into; made as needed with Create.
    // Without Create a folder still to be made gives an invalid handle that
    // has not Changed: the target's name is free.
    TJobOpened TargetFolder(const TJobPlace& place, bool create);

private:
    struct THeldTarget {
        std::string Relative;
        TFolderHandle Handle;
        int Error = 0; // why it could not be held; ENOENT: it is to be made
    };

    std::string outDir_;
    TFolderHandle anchor_;   // the output folder, or the nearest folder above it
    std::string outMissing_; // the output folder below the anchor ('/'-ended), when still to be made
    int anchorError_ = 0;
    std::vector<TFolderHandle> sources_;
    std::map<std::string, int> sourceIndex_;
    std::vector<THeldTarget> targets_;
};

// Why a file whose identity cannot be read (Error) is passed over.
std::string UnknownIdentity(int error);

// File's folder below Base (a folder name ending with '/'): "" for a file
// directly in it.
std::string FolderBelow(const std::string& file, const std::string& base);

} // namespace morvel
