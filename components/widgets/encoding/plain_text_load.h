#pragma once

#include <QString>

#include <cstddef>
#include <optional>
#include <string_view>

namespace morvel {

// The text pane reads a file in pieces of this many bytes.
inline constexpr std::size_t kPlainTextPiece = 2048;

// A file's bytes as the text pane shows them in plain-text form: the text of
// every piece ends at its first NUL byte; what is kept is UTF-8 when it is
// valid UTF-8 (a leading byte-order mark dropped), else each byte a
// Windows-1252 character; CR LF, a lone CR and a lone LF each end a line
// ('\n').
QString DecodePlainText(std::string_view bytes);

// The text of bytes that are valid UTF-8 (overlong forms, surrogates and
// truncated sequences are not), without a leading byte-order mark; nothing
// for anything else.
std::optional<QString> DecodeValidUtf8(std::string_view bytes);

} // namespace morvel
