#pragma once
// The shell's side of the DDE service: "morvel -DDE MACRO" hands MACRO to the
// instance that serves the topic and prints its reply.

#include <QStringList>

#include <optional>
#include <string>

namespace morvel {

// The macro of a "-DDE MACRO" start: the arguments after the first (which
// begins with "-DDE"), joined without separators, so that a desktop action
// can pass its file name as an argument of its own between the macro's
// pieces: -DDE '[encrypt("' NAME '")]'. The 2nd, 4th, ... of them are such
// names, inside the quotes that the pieces around them open and close: their
// own quotes are doubled, so every name reaches the command as it is.
// Nothing for any other start.
std::optional<std::string> DdeMacroOfArguments(const QStringList& arguments);

// Sends Macro to the serving instance and waits for its reply (it may ask
// the user for a password first). Nothing when no instance serves.
std::optional<std::string> SendDdeMacro(const std::string& service, const std::string& topic, const std::string& macro);

// Prints the reply on stdout; the exit status for it: 0 for "OK" (alone or
// with its text).
int PrintDdeReply(const std::string& reply);

} // namespace morvel
