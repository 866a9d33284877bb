#pragma once

#include <functional>
#include <string>
#include <vector>

namespace morvel {

// Attribute bits of folder listings. On Linux: directory = folder, hidden =
// name begins with '.', read-only = not writable, archive = every regular
// file; system and volume are never set.
inline constexpr int faReadOnly = 0x01;
inline constexpr int faHidden = 0x02;
inline constexpr int faSysFile = 0x04;
inline constexpr int faVolumeID = 0x08;
inline constexpr int faDirectory = 0x10;
inline constexpr int faArchive = 0x20;
inline constexpr int faAnyFile = 0x3F;

// How a found entry's attributes are compared with the asked ones.
enum class AttributeMatch {
    AnyBit,   // share at least one bit
    Exact,    // equal
    AllBits,  // the found ones contain all asked bits
    Subset,   // the found ones lie within the asked bits
    Callback, // the callback decides; without one nothing matches
};

struct FoundFile {
    std::string name; // bare name
    int attributes;
};

using FileMatchCallback = std::function<bool(int attr, const FoundFile& found)>;
// Told of each folder that could not be read, and the system's error.
using UnreadableFolderCallback = std::function<void(const std::string& folder, int error)>;
// Told of each entry matching the name mask that is neither a file nor a
// folder (a pipe, a socket, a device, a link to one or to nothing), by full
// name, and what it is in words ("a named pipe").
using OtherEntryCallback = std::function<void(const std::string& name, const std::string& what)>;

// CollectFiles options, combined as bits.
inline constexpr int cfFullNames = 1;     // add folder + name instead of the bare name
inline constexpr int cfRecursive = 2;     // walk the subfolders, breadth first
inline constexpr int cfMaskedFolders = 4; // only folders matching folderPattern are searched for files

// Appends to list the files of path's folder matching the name mask after its
// last '/' ("*.*" is every name), then, with cfRecursive, those of every
// subfolder breadth first, each folder's entries in byte order of their names.
// Names that hold '*' or '?' are plain names. Each folder is opened from
// path's folder down without following links: a link to a folder is not
// walked (with cfRecursive, Other is told of it as "a link to a folder"),
// and a folder swapped for a link after it was found is unreadable (ELOOP
// or ENOTDIR). Returns false when a folder could not be read (the rest is still
// listed, and Unreadable is told which). Other is told of the entries that
// no listing holds.
bool CollectFiles(const std::string& path, int attr, std::vector<std::string>& list,
                  AttributeMatch test = AttributeMatch::AnyBit, const FileMatchCallback& callback = {}, int options = 0,
                  const std::string& folderPattern = {}, const UnreadableFolderCallback& unreadable = {},
                  const OtherEntryCallback& other = {});

} // namespace morvel
