#pragma once
// Path-name routines of the edit controls and the folder dialog. Separators
// are '/'; the one "drive root" is "/". Linux keeps no second, short form of
// a name, so the long and the short name of an entry are the same.

#include <string>

namespace morvel {

// Path without one trailing '/', except for "/" itself.
std::string StripTrailingBackslash(const std::string& path);

// The name of the entry Path names, found by looking it up; empty when
// nothing is there.
std::string LongNameOf(const std::string& path);
std::string ShortNameOf(const std::string& path);

// Name is an existing folder (a link to one counts).
bool FolderExists(const std::string& name);

// Path rebuilt component by component from the end, each component as the
// look-up gives it; a component that cannot be found becomes empty.
std::string ToLongPathName(const std::string& path);
std::string ToShortPathName(const std::string& path);

} // namespace morvel
