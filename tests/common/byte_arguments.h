#pragma once
// A program started with arguments that are bytes, as a desktop starts it.
// A process started by Qt gets its arguments as the locale's text, so a name
// that is no valid UTF-8 (a Latin-1 name from an old archive) would arrive
// changed: a shell puts each argument back together from octal escapes and
// starts the program with them.

#include <QStringList>

#include <cstdio>
#include <string>
#include <vector>

namespace morvel::test {

inline constexpr const char* kByteShell = "/bin/sh";

// The arguments for kByteShell that start Program with Arguments.
inline QStringList ShellArgumentsAsBytes(const std::string& program, const std::vector<std::string>& arguments)
{
    // The "x" keeps line ends at an argument's end from the command
    // substitution, which drops them.
    QStringList shell = {QStringLiteral("-c"),
                         QStringLiteral("p=$1; shift; n=$#\n"
                                        "while [ \"$n\" -gt 0 ]; do a=$(printf \"$1x\"); set -- \"$@\" \"${a%x}\"; "
                                        "shift; n=$((n - 1)); done\n"
                                        "exec \"$p\" \"$@\""),
                         QStringLiteral("sh"), QString::fromStdString(program)};
    for (const std::string& argument : arguments) {
        std::string escaped;
        for (const unsigned char byte : argument) {
            char octal[5];
            std::snprintf(octal, sizeof octal, "\\%03o", byte);
            escaped += octal;
        }
        shell.append(QString::fromLatin1(escaped));
    }
    return shell;
}

} // namespace morvel::test
