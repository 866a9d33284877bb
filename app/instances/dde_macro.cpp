/*
 * Parses a macro of the form [encrypt("PATH")] or [decrypt("PATH")]. The verb is read at a fixed
 * offset, and the path is a quoted string in which "" stands for one quote. The closing ']' is
 * optional, and only blanks may follow. The path must be absolute and free of NUL. Any other text
 * returns the command untouched as default-constructed. JoinDdeMacroLines and DoubleDdeQuotes
 * produce the text this parses.
 */
#include "app/instances/dde_macro.h"

#include <optional>

namespace morvel {

namespace {

// The character at offset 0 is skipped without being compared.
constexpr std::size_t kVerbStart = 1;
constexpr std::size_t kVerbLength = 7;
constexpr char kQuote = '"';

// Reads a quoted string at Text[At], leaving At after its closing quote.
std::optional<std::string> readQuoted(std::string_view text, std::size_t& at)
{
    // At must point at the opening quote.
    if (at >= text.size() || text[at] != kQuote)
        return std::nullopt;
    std::string value;
    for (++at; at < text.size(); ++at) {
        if (text[at] != kQuote) {
            value += text[at];
        } else if (at + 1 < text.size() && text[at + 1] == kQuote) {
            value += kQuote;
            ++at;
        } else {
            ++at;
            return value;
        }
    }
    // Text that ends inside the quotes yields nothing.
    return std::nullopt; // never closed
}

bool onlyBlanksFrom(std::string_view text, std::size_t at)
{
    // Spaces, tabs, CR and LF count as blanks, so a trailing CRLF from joined lines is accepted.
    return text.find_first_not_of(" \t\r\n", at) == std::string_view::npos;
}

} // namespace

std::string JoinDdeMacroLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The separator goes between lines only, with none after the last.
        if (i > 0)
            text += "\r\n";
        text += lines[i];
    }
    return text;
}

std::string DoubleDdeQuotes(std::string_view text)
{
    std::string doubled;
    for (const char c : text) {
        doubled += c;
        // This is the inverse of readQuoted's doubling.
        if (c == kQuote)
            doubled += kQuote;
    }
    return doubled;
}

TDdeCommand ParseDdeMacro(std::string_view text)
{
    TDdeCommand command;
    // Fewer than 8 characters cannot hold the opening character and a 7-letter verb.
    if (text.size() < kVerbStart + kVerbLength)
        return command;
    const std::string_view verb = text.substr(kVerbStart, kVerbLength);
    TDdeVerb chosen = TDdeVerb::None;
    if (verb == "encrypt")
        chosen = TDdeVerb::Encrypt;
    else if (verb == "decrypt")
        chosen = TDdeVerb::Decrypt;
    else
        return command;

    std::size_t at = kVerbStart + kVerbLength;
    if (at >= text.size() || text[at] != '(')
        return command;
    ++at;
    std::optional<std::string> path = readQuoted(text, at);
    if (!path || at >= text.size() || text[at] != ')')
        return command;
    ++at;
    // The closing ']' may be missing.
    if (at < text.size() && text[at] == ']')
        ++at;
    if (!onlyBlanksFrom(text, at))
        return command;
    // Checked only once the syntax is whole: an empty path, a relative path or a path containing
    // NUL is refused.
    if (path->empty() || path->front() != '/' || path->find('\0') != std::string::npos)
        return command;

    command.Verb = chosen;
    command.Path = std::move(*path);
    return command;
}

} // namespace morvel
