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

// The listing walked no link and found every folder: one that is a link,
// a file or gone now changed while the job ran.
TJobOpened sourceFolderChanged(int error)
{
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

} // namespace

void TJobTree::Reset(const std::string& outDir)
{
    outDir_ = outDir;
    out_ = {};
    sources_.clear();
}

int TJobTree::HoldSource(const std::string& folder)
{
    TFolderHandle held = OpenFolder(folder);
    if (!held.Valid())
        return -1;
    sources_.push_back(std::move(held));
    return static_cast<int>(sources_.size()) - 1;
}

TJobOpened TJobTree::OpenSource(const TJobPlace& place, const std::string& source) const
{
    TJobOpened opened;
    if (place.SourceRoot < 0) {
        opened.Handle = TFolderHandle(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
        if (!opened.Handle.Valid())
            opened.Reason = std::strerror(errno);
        return opened;
    }
    const TFolderHandle folder = OpenFolderBelow(sources_[place.SourceRoot].Fd(), place.SourceFolder, false);
    if (!folder.Valid())
        return sourceFolderChanged(errno);
    opened.Handle = TFolderHandle(::openat(folder.Fd(), ExtractFileName(source).c_str(),
                                           O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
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

TJobOpened TJobTree::TargetFolder(const TJobPlace& place, bool create)
{
    if (!out_.Valid()) {
        // The output folder is the user's to name, and made when a tree
        // goes into it.
        if (create)
            ForcePath(outDir_);
        out_ = OpenFolder(outDir_);
        if (!out_.Valid()) {
            const int error = errno;
            return {{}, "cannot open the folder " + outDir_ + ": " + std::strerror(error), false};
        }
    }
    TJobOpened opened;
    opened.Handle = OpenFolderBelow(out_.Fd(), place.TargetFolder, create);
    if (!opened.Handle.Valid()) {
        const int error = errno;
        if (error == ELOOP)
            return {{}, "its output folder is a link; not entered", true};
        // A file where a folder goes: as mkdir says it.
        return {{},
                "cannot create the folder " + outDir_ + place.TargetFolder + ": " +
                    std::strerror(error == ENOTDIR ? EEXIST : error),
                false};
    }
    return opened;
}

std::string FolderBelow(const std::string& file, const std::string& base)
{
    const std::string folder = ExtractFilePath(file);
    return folder.size() > base.size() ? folder.substr(base.size()) : std::string();
}

} // namespace morvel
