#pragma once
// The two commands that other programs send to the service's "System"
// topic: "[encrypt("PATH")]" and "[decrypt("PATH")]". Characters 2 to 8 name
// the verb (the first is not looked at); the path runs from the first `("`
// to the next `")`, so a name may hold brackets of its own.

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

// Verb None for another verb, a missing `("` or `")`, an empty path, one
// that does not start at the root (a relative name would be resolved against
// whatever folder the serving instance happens to be in) or one holding a
// NUL or another control character (no file name the user meant has one; a
// NUL would cut the name short).
TDdeCommand ParseDdeMacro(std::string_view text);

} // namespace morvel
