#pragma once
// What a link of a shown page leads to: the pane a linked file shows in,
// as opening it directly shows it, or none for a kind the program cannot
// show. Free of any widget and of the files themselves.

#include "app/core/pane_choice.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace morvel {

// As many plain bytes as the choice of a linked file's kind looks at.
inline constexpr std::size_t kLinkSniffBytes = 512;

// The kind of a linked file by its plain name and its first plain bytes
// (Head, at most kLinkSniffBytes): the name's kind when the extension table
// gives one; for a name without an extension what its bytes say, as opening
// it shows it; else a signature's kind, or text when the bytes read as text.
// None: bytes of a kind the program cannot show (an archive, a program).
std::optional<TPaneKind> LinkedPaneKind(std::string_view plainName, std::string_view head);

} // namespace morvel
