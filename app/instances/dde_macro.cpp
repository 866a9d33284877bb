#include "app/instances/dde_macro.h"

namespace morvel {

namespace {

constexpr std::size_t kVerbStart = 1;
constexpr std::size_t kVerbLength = 7;
constexpr std::string_view kPathOpen = "(\"";
constexpr std::string_view kPathClose = "\")";

} // namespace

std::string JoinDdeMacroLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += "\r\n";
        text += lines[i];
    }
    return text;
}

TDdeCommand ParseDdeMacro(std::string_view text)
{
    TDdeCommand command;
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

    const std::size_t open = text.find(kPathOpen, kVerbStart + kVerbLength);
    if (open == std::string_view::npos)
        return command;
    const std::size_t first = open + kPathOpen.size();
    const std::size_t close = text.find(kPathClose, first);
    if (close == std::string_view::npos)
        return command;
    const std::string_view path = text.substr(first, close - first);
    if (path.empty() || path.front() != '/')
        return command;
    for (const char c : path)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return command;

    command.Verb = chosen;
    command.Path = std::string(path);
    return command;
}

} // namespace morvel
