#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace morvel {

// A name exists when it can be looked up at all (a dangling link included).
bool PathExists(const std::string& name);

// Size of a regular file (the link itself is not followed), 0 for anything
// else that exists, -1 when nothing is there.
std::int64_t FindFileSize(const std::string& name);

// Name is a folder, or a link to one.
bool IsDirectory(const std::string& name);

// Empty when Name is a regular file, a link to one, or names nothing (the
// reader's own open says so); otherwise the message why it cannot be viewed
// or coded: opening a named pipe blocks until a writer comes, and a device
// reads without end. Found by looking the name up, never by opening it.
std::string NotAFileReason(const std::string& name);
// Raises EFOpenError with that message when there is one.
void CheckRegularFile(const std::string& name);

// Creates dir and its missing parents, created folders getting mode (less the
// umask). An empty dir raises EJclFileUtilsError; a failing create gives false.
bool ForcePath(const std::string& dir, mode_t mode = 0777);

// Path unchanged when it ends with '/', else Path + '/' ("" gives "/").
std::string AddPathSeparator(const std::string& path);
// Path without one trailing '/'.
std::string RemovePathSeparator(const std::string& path);

// Writes all of Data to the descriptor, going on after interruptions and
// short writes; false at the first failure (errno says why).
bool WriteAll(int fd, const void* data, std::size_t size);

// The extension of the name part of Path: from its last dot, dot included;
// empty when the name part has no dot. A dot-file's whole name is its
// extension, as the class library has always treated it.
std::string ExtractFileExt(std::string_view path);
// The same, in ASCII lower case: what tables of kinds are matched against.
std::string ExtractLowerFileExt(std::string_view path);
// The name part of Path (everything after the last '/').
std::string ExtractFileName(std::string_view path);
// The folder part of Path including its trailing '/', or empty.
std::string ExtractFilePath(std::string_view path);

} // namespace morvel
