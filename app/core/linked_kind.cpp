#include "app/core/linked_kind.h"

#include "components/base/file_utils.h"

#include <algorithm>

namespace morvel {

namespace {

// Text has no control bytes but the layout ones; ESC comes with coloured
// logs and ^Z ends old texts.
bool readsAsText(std::string_view head)
{
    return std::none_of(head.begin(), head.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\v' && byte != '\f' && byte != '\r' &&
               byte != 0x1A && byte != 0x1B;
    });
}

} // namespace

std::optional<TPaneKind> LinkedPaneKind(std::string_view plainName, std::string_view head)
{
    if (const std::optional<TPaneKind> kind = PaneKindByName(plainName))
        return kind;
    const TPaneKind byBytes = PaneKindByBytes(head);
    if (ExtractFileExt(plainName).empty() || byBytes != TPaneKind::Text || readsAsText(head))
        return byBytes;
    return std::nullopt;
}

} // namespace morvel
