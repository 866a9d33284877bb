/*
 * Thin wrappers over POSIX lookups, plus string slicing of paths. The existence and size tests use
 * lstat, so a link is judged by itself; the folder and regular-file tests use stat and follow it.
 * CheckRegularFile picks its error code from NotAFileReason and IsDirectory. ForcePath recurses on
 * the parent before creating each folder. The Extract functions split a path at its last '/' or
 * '.' without touching the disk.
 */
#include "components/base/file_utils.h"

#include "components/base/util_errors.h"
#include "crypto/ascii_case.h"
#include "crypto/file_kind.h"
#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>

namespace morvel {

bool PathExists(const std::string& name)
{
    struct stat info {};
    return !name.empty() && lstat(name.c_str(), &info) == 0;
}

std::int64_t FindFileSize(const std::string& name)
{
    struct stat info {};
    if (name.empty() || lstat(name.c_str(), &info) != 0)
        return -1;
    // A link, folder or device gives 0, not -1; only a failed lookup gives -1.
    return S_ISREG(info.st_mode) ? static_cast<std::int64_t>(info.st_size) : 0;
}

bool IsDirectory(const std::string& name)
{
    struct stat info {};
    return !name.empty() && stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string NotAFileReason(const std::string& name)
{
    struct stat info {};
    if (name.empty() || stat(name.c_str(), &info) != 0 || S_ISREG(info.st_mode))
        return {};
    return "\"" + name + "\" is " + FileKindOf(info.st_mode) + ", not a file.";
}

void CheckRegularFile(const std::string& name)
{
    // EISDIR for a folder, EINVAL for pipes, devices and other kinds; the text itself comes from
    // NotAFileReason.
    if (std::string reason = NotAFileReason(name); !reason.empty())
        throw EFOpenError(IsDirectory(name) ? EISDIR : EINVAL, reason);
}

bool ForcePath(const std::string& dir, mode_t mode)
{
    if (dir.empty())
        throw EJclFileUtilsError("Unable to create directory");
    std::string path = dir;
    // Trailing slashes are dropped so that "a/b/" and "a/b" create the same folder, and so rfind
    // below finds the separator before the parent.
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    if (path.empty() || IsDirectory(path))
        return true; // the root, or already there
    const std::size_t slash = path.rfind('/');
    // slash > 0 stops at an absolute path's root: for "/a/b" the recursion reaches "/a" and goes
    // no further, since its slash is at 0.
    if (slash != std::string::npos && slash > 0 && !ForcePath(path.substr(0, slash), mode))
        return false;
    // Someone else may create it between the test above and here.
    return mkdir(path.c_str(), mode) == 0 || (errno == EEXIST && IsDirectory(path));
}

std::string AddPathSeparator(const std::string& path)
{
    return !path.empty() && path.back() == '/' ? path : path + '/';
}

std::string RemovePathSeparator(const std::string& path)
{
    return !path.empty() && path.back() == '/' ? path.substr(0, path.size() - 1) : path;
}

bool WriteAll(int fd, const void* data, std::size_t size)
{
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, at, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        // A zero return with bytes still left would repeat forever; setting EIO gives the caller
        // an errno to report.
        if (written == 0) {
            errno = EIO;
            return false;
        }
        at += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

std::string ExtractFileExt(std::string_view path)
{
    // Searching for both characters keeps a dot in a folder name from counting: in "a.d/file" the
    // last match is '/', so the result is empty.
    const size_t dot = path.find_last_of("./");
    if (dot == std::string_view::npos || path[dot] != '.')
        return {};
    return std::string(path.substr(dot));
}

std::string ExtractLowerFileExt(std::string_view path)
{
    return AsciiLower(ExtractFileExt(path));
}

std::string ExtractFileName(std::string_view path)
{
    const size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ExtractFilePath(std::string_view path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

} // namespace morvel
