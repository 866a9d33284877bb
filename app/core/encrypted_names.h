#pragma once
// Encrypted files carry no header: their name alone marks them. These
// routines map plain names to encrypted names and back and classify names by
// the kind of pane that shows them.
#include <string>
#include <string_view>
#include <vector>

namespace morvel {

// Output name of Name for a job or a view. OutDir, when not empty, replaces
// the folder of the result and is used unchanged (it must end with '/').
std::string MapOutputName(std::string_view name, std::string_view outDir, bool encrypt);

bool IsEncryptedName(std::string_view name);
// The encrypted extensions of the extension table, in its order; any other
// name is encrypted under the name with "_mv" appended.
std::vector<std::string_view> EncryptedExtensions();
bool IsImageName(std::string_view name);
bool IsHtmlName(std::string_view name);
bool IsPdfName(std::string_view name);

} // namespace morvel
