/*
 * LongNameOf gives the last component of a path that exists, checked through PathExists.
 * convertPath applies a name function to every prefix of a path, working from the end, and joins
 * the results.
 */
#include "components/base/path_routines.h"

#include "components/base/file_utils.h"

namespace morvel {

std::string StripTrailingBackslash(const std::string& path)
{
    if (path.size() > 1 && path.back() == '/')
        return path.substr(0, path.size() - 1);
    return path;
}

std::string LongNameOf(const std::string& path)
{
    if (!PathExists(path))
        return {};
    std::string name = StripTrailingBackslash(path);
    // "/" has no component after its slash, so it is kept whole instead of becoming empty.
    if (name == "/")
        return name;
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::string ShortNameOf(const std::string& path)
{
    return LongNameOf(path);
}

bool FolderExists(const std::string& name)
{
    return IsDirectory(name);
}

namespace {

std::string convertPath(const std::string& path, std::string (*nameOf)(const std::string&))
{
    std::string rest = path;
    std::string result;
    // Example: for "/a/b", "/a/b" first gives "b" and "/a" then gives "a", which leaves rest ""
    // and yields "/a/b". In a relative "x/y", the front "x" is kept as given.
    for (std::size_t slash; (slash = rest.rfind('/')) != std::string::npos;) {
        result = "/" + nameOf(rest) + result;
        rest.erase(slash);
    }
    return rest + result;
}

} // namespace

std::string ToLongPathName(const std::string& path)
{
    return convertPath(path, &LongNameOf);
}

std::string ToShortPathName(const std::string& path)
{
    return convertPath(path, &ShortNameOf);
}

} // namespace morvel
