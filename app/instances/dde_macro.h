#pragma once
// The two commands that other programs send to the service's "System"
// topic: [encrypt("PATH")] and [decrypt("PATH")]. Characters 2 to 8 name the
// verb (the first is not looked at); the path is a string in double quotes
// in which a doubled quote stands for one, as in every DDE macro, so a name
// may hold quotes, brackets and line ends of its own.

#include <string>
#include <string_view>
#include <vector>

namespace morvel {

enum class TDdeVerb { None, Encrypt, Decrypt };

struct TDdeCommand {
    TDdeVerb Verb = TDdeVerb::None; // None: not a command ("Wrong DDE message! ")
    std::string Path;               // absolute, not empty
};

// The macro's lines joined with CR LF, as the handler sees them.
std::string JoinDdeMacroLines(const std::vector<std::string>& lines);

// Text as it stands inside a macro's quoted string: its quotes doubled.
std::string DoubleDdeQuotes(std::string_view text);

// Verb None for another verb, a macro that does not follow the structure
// (verb, "(", one quoted string, ")", an optional "]" and nothing after but
// blanks and line ends), an empty path, one that does not start at the root
// (a relative name would be resolved against whatever folder the serving
// instance happens to be in) or one holding a NUL (no file name has one; it
// would cut the name short).
TDdeCommand ParseDdeMacro(std::string_view text);

} // namespace morvel
