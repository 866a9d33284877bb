#include "components/base/collect_files.h"

#include "components/base/string_utils.h"
#include "crypto/file_kind.h"
#include "crypto/folder_handle.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace morvel {

namespace {

struct Entry {
    std::string name;
    int attributes;
    bool walkable;     // a real folder, not a link to one
    bool folderLink;   // a link to a folder, never walked
    std::string other; // what it is when it is neither a file nor a folder
};

// Attributes of an entry, or false when it is gone. What is neither a file
// nor a folder (devices, pipes, sockets, dangling links: nothing a job could
// read whole) gets no attributes, only the words for what it is.
bool entryAttributes(int dirFd, const char* name, Entry& entry)
{
    struct stat info {};
    if (fstatat(dirFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    entry.walkable = S_ISDIR(info.st_mode);
    const bool link = S_ISLNK(info.st_mode);
    if (link && fstatat(dirFd, name, &info, 0) != 0) {
        entry.other = "a link to nothing";
        return true;
    }
    if (S_ISDIR(info.st_mode)) {
        entry.attributes = faDirectory;
        entry.folderLink = link;
    } else if (S_ISREG(info.st_mode)) {
        entry.attributes = faArchive;
    } else {
        entry.other = std::string(link ? "a link to " : "") + FileKindOf(info.st_mode);
        return true;
    }
    if (name[0] == '.')
        entry.attributes |= faHidden;
    if (faccessat(dirFd, name, W_OK, AT_EACCESS) != 0)
        entry.attributes |= faReadOnly;
    return true;
}

// 0, or the error that kept the folder from being read. Relative is opened
// below Root one folder at a time without following a link, so a folder
// swapped for a link after it was found is not entered.
int readFolder(int root, const std::string& relative, std::vector<Entry>& entries)
{
    TFolderHandle folder = OpenFolderBelow(root, relative, false);
    if (!folder.Valid())
        return errno;
    DIR* dir = fdopendir(folder.Fd());
    if (!dir)
        return errno;
    folder.Release(); // the stream owns it now

    const int fd = dirfd(dir);
    while (const dirent* found = readdir(dir)) {
        const std::string_view name = found->d_name;
        if (name == "." || name == "..")
            continue;
        Entry entry{std::string(name), 0, false, false, {}};
        if (entryAttributes(fd, found->d_name, entry))
            entries.push_back(std::move(entry));
    }
    closedir(dir);
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return 0;
}

bool attributesMatch(AttributeMatch test, int attr, const FoundFile& found, const FileMatchCallback& callback)
{
    switch (test) {
    case AttributeMatch::AnyBit:
        return (attr & found.attributes) != 0;
    case AttributeMatch::Exact:
        return attr == found.attributes;
    case AttributeMatch::AllBits:
        return (found.attributes & attr) == attr;
    case AttributeMatch::Subset:
        return (found.attributes & ~attr) == 0;
    case AttributeMatch::Callback:
        return callback && callback(attr, found);
    }
    return false;
}

bool nameMatchesMask(const std::string& mask, const std::string& name)
{
    return mask == "*.*" || MatchWildcard(mask, name);
}

} // namespace

bool CollectFiles(const std::string& path, int attr, std::vector<std::string>& list, AttributeMatch test,
                  const FileMatchCallback& callback, int options, const std::string& folderPattern,
                  const UnreadableFolderCallback& unreadable, const OtherEntryCallback& other)
{
    const std::size_t slash = path.rfind('/');
    const std::string start = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string mask = slash == std::string::npos ? path : path.substr(slash + 1);

    // Asking for every attribute still lists no folders or volume labels.
    if (attr == faAnyFile)
        attr = faReadOnly | faHidden | faSysFile | faArchive;
    // As in a file search: an entry carrying one of these bits is found only
    // when the caller asked for that bit.
    const int excluded = ~attr & (faHidden | faSysFile | faVolumeID | faDirectory);

    bool complete = true;
    const TFolderHandle root = OpenFolder(start);
    const int rootError = errno;
    std::vector<std::string> folders{start};
    for (std::size_t index = 0; index < folders.size(); ++index) {
        const std::string folder = folders[index]; // copy: the list grows below
        std::vector<Entry> entries;
        const int error = root.Valid() ? readFolder(root.Fd(), folder.substr(start.size()), entries) : rootError;
        if (error != 0) {
            complete = false;
            if (unreadable)
                unreadable(folder, error);
            continue;
        }
        if (options & cfRecursive) {
            for (const Entry& entry : entries)
                if (entry.walkable)
                    folders.push_back(folder + entry.name + '/');
        }
        if ((options & cfMaskedFolders) && !MatchWildcard(folderPattern, folder))
            continue;
        for (const Entry& entry : entries) {
            if (!nameMatchesMask(mask, entry.name))
                continue;
            // A walk that follows no link still says which it passed by.
            if (entry.folderLink && (options & cfRecursive) && (entry.attributes & excluded) != 0) {
                if (other)
                    other(folder + entry.name, "a link to a folder");
                continue;
            }
            if ((entry.attributes & excluded) != 0)
                continue;
            if (!entry.other.empty()) {
                if (other)
                    other(folder + entry.name, entry.other);
                continue;
            }
            const FoundFile found{entry.name, entry.attributes};
            if (attributesMatch(test, attr, found, callback))
                list.push_back((options & cfFullNames) ? folder + entry.name : entry.name);
        }
    }
    return complete;
}

} // namespace morvel
