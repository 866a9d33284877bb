/*
 * Tries cuts from the widest candidate to the narrowest and returns the first one the given width
 * function accepts. Cuts are made only on UTF-8 character starts.
 */
#include "components/base/path_shorten.h"

namespace morvel {

namespace {

const std::string kEllipsis = "...";

// Cutting inside a UTF-8 sequence would draw a broken character.
bool isCutPoint(const std::string& text, std::size_t at)
{
    // A byte of the form 10xxxxxx continues a character. The end of the text also counts as a cut
    // point.
    return at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

} // namespace

std::string ShortenPathToWidth(const std::string& path, const TextWidthFunc& textWidth, int width)
{
    if (textWidth(path) <= width)
        return path;
    const std::size_t slash = path.rfind('/');
    const std::size_t tailStart = slash == std::string::npos ? 0 : slash;
    const std::string tail = path.substr(tailStart);
    // Front lengths are tried from tailStart-1 down to 0, so the longest front that fits wins.
    // Keep 0 gives "..." plus the tail alone.
    for (std::size_t keep = tailStart; keep-- > 0;) {
        if (!isCutPoint(path, keep))
            continue;
        std::string candidate = path.substr(0, keep) + kEllipsis + tail;
        if (textWidth(candidate) <= width)
            return candidate;
    }
    // from 1 drops the tail's leading '/'. Example: "/usr/doc/readme.txt" may become
    // "...eadme.txt". from equal to the tail size gives "..." alone.
    for (std::size_t from = 1; from <= tail.size(); ++from) {
        if (!isCutPoint(tail, from))
            continue;
        std::string candidate = kEllipsis + tail.substr(from);
        if (textWidth(candidate) <= width)
            return candidate;
    }
    return kEllipsis;
}

} // namespace morvel
