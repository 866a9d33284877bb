#include "app/core/work_folder.h"

#include "app/core/part_file_journal.h"

#include "components/base/file_utils.h"
#include "components/base/file_wipe.h"
#include "components/base/system_utils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace morvel {

namespace {

// Empty when Path is (now) a real folder of this user; else why not.
std::string ownFolder(const std::string& path, const char* what)
{
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return std::string("Cannot create the ") + what + " \"" + path + "\". " + SystemErrorText(errno);
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return std::string("Cannot use the ") + what + " \"" + path + "\". " + SystemErrorText(errno);
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return std::string("The ") + what + " \"" + path + "\" is not a folder of this user.";
    return {};
}

// Files are overwritten before they go; links and other entries are only
// removed, never followed. The journal of a run that goes on stays.
void wipeContents(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().string();
        if (IsLiveJournal(name))
            continue;
        if (entry.is_symlink(error)) {
            ::unlink(name.c_str());
        } else if (entry.is_directory(error)) {
            wipeContents(name);
            ::rmdir(name.c_str());
        } else {
            try {
                WipeFile(name, 1);
            } catch (...) {
                ::unlink(name.c_str());
            }
        }
    }
}

} // namespace

TWorkFolder PrepareWorkFolder(const std::string& dir)
{
    const std::string base = RemovePathSeparator(dir);
    if (base.empty())
        return {{}, "No work folder is set."};
    if (std::string problem = ownFolder(base, "work folder"); !problem.empty())
        return {{}, problem};
    const std::string own = base + "/morvel-" + std::to_string(::geteuid());
    if (std::string problem = ownFolder(own, "work folder"); !problem.empty())
        return {{}, problem};
    struct stat info {};
    // Plain files are only as private as the folder that holds them; a
    // folder we did not make keeps its mode, so a wider one is refused.
    if (::lstat(own.c_str(), &info) != 0 || (info.st_mode & 077) != 0)
        return {{}, "The work folder \"" + own + "\" may be entered by others."};
    RemoveEndedRunsPartFiles(own);
    wipeContents(own);
    return {own + "/", {}};
}

} // namespace morvel
