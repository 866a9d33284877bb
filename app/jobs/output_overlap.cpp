/*
 * Compares canonical spellings of the output folder and of each selected folder before a job
 * writes anything. Each piece of the selection gives the root its outputs go to: the output folder
 * itself or, for a folder named without a trailing '/', a subfolder of it named after that folder.
 * A root is refused when it equals or lies inside any selected folder, or when a selected folder
 * lies inside it.
 */
#include "app/jobs/output_overlap.h"

#include "components/base/file_utils.h"

#include <filesystem>

namespace morvel {

namespace {

namespace fs = std::filesystem;

// weakly_canonical resolves links in the part of the path that exists and keeps the rest, so an
// output folder not yet made still compares correctly; on any error the name is used as given.
std::string canonical(const std::string& name)
{
    std::error_code error;
    const fs::path path = fs::weakly_canonical(fs::absolute(name, error), error);
    const std::string result = RemovePathSeparator(error ? name : path.string());
    return result.empty() ? "/" : result;
}

// Inner is Outer or lies below it.
bool within(const std::string& inner, const std::string& outer)
{
    // Adding the separator keeps "/a/bc" from counting as inside "/a/b".
    return inner == outer || inner.starts_with(AddPathSeparator(outer));
}

std::string refusal(const std::string& output, const char* relation, const std::string& source)
{
    return "The output folder " + output + relation + source +
           ", which is being read: choose an output folder outside it.";
}

} // namespace

std::string OutputOverlap(const std::vector<std::string>& selection, const std::string& outDir)
{
    const std::string out = canonical(outDir);
    std::vector<std::string> folders;
    for (const std::string& piece : selection)
        if (IsDirectory(piece))
            folders.push_back(canonical(piece));

    for (const std::string& piece : selection) {
        const bool folder = IsDirectory(piece);
        // A folder named with its trailing '/' is mirrored without its own name.
        const std::string root =
            folder && !piece.ends_with('/') ? AddPathSeparator(out) + ExtractFileName(canonical(piece)) : out;
        for (const std::string& read : folders) {
            if (within(root, read))
                return refusal(root, root == read ? " is " : " lies inside ", read);
            if (folder && within(read, root))
                return refusal(root, " holds ", read);
        }
    }
    return {};
}

} // namespace morvel
