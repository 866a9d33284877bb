/*
 * Holds a job's folders open as descriptors and reaches every source and target through them, not
 * by path. Reset picks the output anchor: it walks up from the output folder to the nearest folder
 * that exists and records the missing tail in outMissing_. HoldSource and HoldTarget then give
 * each root an index, opening a name only once. LookAtSource and OpenSource reopen a file's folder
 * below its held root on each call and refuse links at listed names. TargetFolder makes a missing
 * output root through the anchor on first need, and every failure comes back as a reason, with
 * Changed marking a tree altered under the job.
 */
#include "app/jobs/job_tree.h"

#include "components/base/file_utils.h"
#include "crypto/file_kind.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace morvel {

namespace {

// O_NONBLOCK keeps the open from stalling on a FIFO or device sitting at a file's name; the fstat
// that follows each open then rejects anything that is not a regular file.
constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

// The listing walked no link and found every folder: one that is a link,
// a file or gone now changed while the job ran.
TJobOpened sourceFolderChanged(int error)
{
    // ELOOP, ENOTDIR and ENOENT are how the open below a held root reports a link, a file or
    // nothing where a listed folder was; they set Changed so the file is skipped, while any other
    // errno is a plain failure.
    switch (error) {
    case ELOOP:
        return {{}, "its folder was swapped for a link while the job ran; not entered", true};
    case ENOTDIR:
        return {{}, "its folder was swapped for a file while the job ran; not entered", true};
    case ENOENT:
        return {{}, "its folder was moved or removed while the job ran", true};
    default:
        return {{}, std::strerror(error), false};
    }
}

// Parent of a '/'-separated name: "" when it has no slash, "/" for "/a", and "a/b" for "a/b/c".
std::string parentOf(const std::string& folder)
{
    const std::size_t slash = folder.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? "/" : folder.substr(0, slash);
}

} // namespace

void TJobTree::Reset(const std::string& outDir)
{
    outDir_ = outDir;
    sources_.clear();
    sourceIndex_.clear();
    targets_.clear();
    outMissing_.clear();
    // The output folder is the user's to name (a link in its path is
    // followed, once) and made when a tree goes into it: until then the
    // nearest folder above it is held.
    std::string folder = RemovePathSeparator(outDir);
    // Walks up while the folder is missing. With OutDir "/x/new/sub" and only /x existing,
    // /x/new/sub and /x/new both fail with ENOENT, outMissing_ grows to "sub/" and then
    // "new/sub/", and /x opens as the anchor. Any other error stops the walk, and so does the top
    // of the name, where anchor_ stays invalid.
    for (;;) {
        // An emptied folder name is opened as "/" when OutDir is absolute, and as the empty name
        // when it is relative.
        anchor_ = OpenFolder(folder.empty() && !outDir.starts_with('/') ? std::string()
                             : folder.empty()                           ? "/"
                                                                        : folder);
        // errno is taken at once, before any later call can change it; only ENOENT keeps the walk
        // going.
        anchorError_ = anchor_.Valid() ? 0 : errno;
        if (anchor_.Valid() || anchorError_ != ENOENT || folder.empty() || folder == "/")
            break;
        outMissing_ = ExtractFileName(folder) + "/" + outMissing_;
        folder = parentOf(folder);
    }
}

// Each folder name is opened once: a second call with the same name returns the first index, so
// places in one folder share one handle. A failed open is not recorded, so a later call tries
// again.
int TJobTree::HoldSource(const std::string& folder)
{
    if (const auto held = sourceIndex_.find(folder); held != sourceIndex_.end())
        return held->second;
    TFolderHandle handle = OpenFolder(folder);
    if (!handle.Valid())
        return -1;
    sources_.push_back(std::move(handle));
    const int index = static_cast<int>(sources_.size()) - 1;
    sourceIndex_.emplace(folder, index);
    return index;
}

// Targets are found by a linear scan over Relative. Unlike sources, they are kept even when they
// cannot be opened, with the errno recorded. While outMissing_ is set the output folder itself is
// absent, so nothing is opened and every target starts as ENOENT, to be made later.
int TJobTree::HoldTarget(const std::string& relative)
{
    for (std::size_t index = 0; index < targets_.size(); ++index)
        if (targets_[index].Relative == relative)
            return static_cast<int>(index);
    THeldTarget target{relative, {}, ENOENT};
    if (anchor_.Valid() && outMissing_.empty()) {
        target.Handle = OpenFolderBelow(anchor_.Fd(), relative, false);
        target.Error = target.Handle.Valid() ? 0 : errno;
    }
    targets_.push_back(std::move(target));
    return static_cast<int>(targets_.size()) - 1;
}

// The folder is reopened from its held root by SourceFolder on every call, so a folder renamed or
// swapped since the listing is caught here. For a listed file a link is refused twice: fstatat
// without following gives a clear reason, and O_NOFOLLOW on the open catches a link that appears
// between the two calls.
TSourceLook TJobTree::LookAtSource(const TJobPlace& place, const std::string& source) const
{
    const TFolderHandle folder = OpenFolderBelow(sources_[place.SourceRoot].Fd(), place.SourceFolder, false);
    if (!folder.Valid())
        return {std::nullopt, sourceFolderChanged(errno).Reason};
    const std::string name = ExtractFileName(source);
    struct stat st {};
    if (!place.Named && ::fstatat(folder.Fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
        return {std::nullopt, "is a link, not a file"};
    const TFolderHandle file(::openat(folder.Fd(), name.c_str(), kReadFlags | (place.Named ? 0 : O_NOFOLLOW)));
    if (!file.Valid()) {
        const int error = errno;
        // A listed file gone meanwhile; a file the user named that is not there.
        return {std::nullopt,
                error == ENOENT && !place.Named ? "was moved or removed while the job ran" : std::strerror(error)};
    }
    // A directory, FIFO or device at the name is passed over with its kind in the reason.
    if (::fstat(file.Fd(), &st) == 0 && !S_ISREG(st.st_mode))
        return {std::nullopt, "\"" + source + "\" is " + FileKindOf(st.st_mode) + ", not a file."};
    TSourceLook look;
    // RegularFileIdentity leaves the identity empty and puts an errno in unreadable when it cannot
    // read it. An empty result without an errno is reported as EIO, so the reason names an error
    // either way.
    int unreadable = 0;
    look.Identity = RegularFileIdentity(file.Fd(), unreadable);
    look.Unknown = !look.Identity;
    if (look.Unknown)
        look.Reason = UnknownIdentity(unreadable ? unreadable : EIO);
    return look;
}

// Repeats LookAtSource's path for the real read, because the file can change between the look and
// the coding. ELOOP means a listed file became a link, and ENOENT that it went; both are marked
// Changed, so the file is skipped rather than failed. A user-named source follows a link, because
// Named drops O_NOFOLLOW.
TJobOpened TJobTree::OpenSource(const TJobPlace& place, const std::string& source) const
{
    const TFolderHandle folder = OpenFolderBelow(sources_[place.SourceRoot].Fd(), place.SourceFolder, false);
    if (!folder.Valid())
        return sourceFolderChanged(errno);
    TJobOpened opened;
    opened.Handle = TFolderHandle(
        ::openat(folder.Fd(), ExtractFileName(source).c_str(), kReadFlags | (place.Named ? 0 : O_NOFOLLOW)));
    if (!opened.Handle.Valid()) {
        const int error = errno;
        if (error == ELOOP)
            return {{}, "was swapped for a link while the job ran; not read", true};
        if (error == ENOENT)
            return {{}, "was moved or removed while the job ran", true};
        return {{}, std::strerror(error), false};
    }
    struct stat st {};
    if (::fstat(opened.Handle.Fd(), &st) == 0 && !S_ISREG(st.st_mode))
        return {{}, std::string("is now ") + FileKindOf(st.st_mode) + ", not a file", true};
    return opened;
}

// Resolves the target in two stages: the held root first, then TargetFolder below it. A root that
// is still missing is made only with Create, and only through the anchor. For example, outMissing_
// "new/sub/" plus Relative "a/" is trimmed to "new/sub/a"; its parent path is opened below the
// anchor, creating folders as needed, and "a" is made with mkdirat.
TJobOpened TJobTree::TargetFolder(const TJobPlace& place, bool create)
{
    THeldTarget& root = targets_[place.TargetRoot];
    const std::string rootName = outDir_ + root.Relative;
    if (!root.Handle.Valid()) {
        if (!anchor_.Valid())
            return {{}, "cannot open the folder " + outDir_ + ": " + std::strerror(anchorError_), false};
        // A root that is a link is refused as a change. ENOTDIR means a file holds the name, and
        // it is reported as EEXIST, the way mkdir would put it.
        if (root.Error == ELOOP)
            return {{}, "its output folder is a link; not entered", true};
        if (root.Error != ENOENT)
            return {{},
                    "cannot create the folder " + rootName + ": " +
                        std::strerror(root.Error == ENOTDIR ? EEXIST : root.Error),
                    false};
        const std::string made = outMissing_ + root.Relative;
        // Without Create, a missing root gives ENOENT with Changed false, which tells the caller
        // the target's name is free.
        if (!create)
            return {{}, "cannot open the folder " + rootName + ": " + std::strerror(ENOENT), false};
        // Made by the job, through the held folder above it; a folder that
        // took its name meanwhile is not the job's to write into.
        const std::string trimmed = RemovePathSeparator(made);
        const TFolderHandle parent = OpenFolderBelow(anchor_.Fd(), ExtractFilePath(trimmed), true);
        const std::string last = ExtractFileName(trimmed);
        // EEXIST here means something took the name after Reset found it missing, so it is skipped
        // rather than written into. The 0777 mode is narrowed by the process umask.
        if (!parent.Valid() || ::mkdirat(parent.Fd(), last.c_str(), 0777) != 0) {
            const int error = errno;
            if (error == EEXIST)
                return {{}, "its output folder appeared while the job ran; not entered", true};
            return {{}, "cannot create the folder " + rootName + ": " + std::strerror(error), false};
        }
        // O_NOFOLLOW and O_DIRECTORY keep a link or file swapped in right after mkdirat from being
        // entered. Storing the handle in root means later calls skip creating it again.
        root.Handle =
            TFolderHandle(::openat(parent.Fd(), last.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
        if (!root.Handle.Valid()) {
            const int error = errno;
            return {{}, "cannot open the folder " + rootName + ": " + std::strerror(error), false};
        }
    }
    TJobOpened opened;
    // Subfolders below the root are made only with Create. ELOOP from a link on the way is a
    // change; ENOTDIR is reported as EEXIST.
    opened.Handle = OpenFolderBelow(root.Handle.Fd(), place.TargetFolder, create);
    if (!opened.Handle.Valid()) {
        const int error = errno;
        if (error == ELOOP)
            return {{}, "its output folder is a link; not entered", true};
        // A file where a folder goes: as mkdir says it.
        return {{},
                "cannot create the folder " + rootName + place.TargetFolder + ": " +
                    std::strerror(error == ENOTDIR ? EEXIST : error),
                false};
    }
    return opened;
}

std::string UnknownIdentity(int error)
{
    return std::string("its identity cannot be read (") + std::strerror(error) + "); not replaced";
}

// Cuts Base's length off File's folder: file "/in/a/b.txt" with base "/in/" gives "a/", and a file
// directly in Base gives "". Only the lengths are compared, so File must begin with Base.
std::string FolderBelow(const std::string& file, const std::string& base)
{
    const std::string folder = ExtractFilePath(file);
    return folder.size() > base.size() ? folder.substr(base.size()) : std::string();
}

} // namespace morvel
