#pragma once
// Encrypted files carry no header: their name alone marks them. These
// routines map plain names to encrypted names and back and classify names by
// the kind of pane that shows them.
#include <string>
#include <string_view>

namespace morvel {

// The extension of the name part of Path: from its last dot, dot included;
// empty when the name part has no dot. A dot-file's whole name is its
// extension, as the class library has always treated it.
std::string ExtractFileExt(std::string_view path);
// The name part of Path (everything after the last '/').
std::string ExtractFileName(std::string_view path);
// The folder part of Path including its trailing '/', or empty.
std::string ExtractFilePath(std::string_view path);

// Output name of Name for a job or a view. OutDir, when not empty, replaces
// the folder of the result and is used unchanged (it must end with '/').
std::string MapOutputName(std::string_view name, std::string_view outDir, bool encrypt);

bool IsEncryptedName(std::string_view name);
bool IsImageName(std::string_view name);
bool IsHtmlName(std::string_view name);
bool IsPdfName(std::string_view name);

} // namespace morvel
