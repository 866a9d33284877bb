#pragma once

#include <QString>

#include <cstddef>
#include <string_view>

namespace morvel {

// The text pane reads a file in pieces of this many bytes.
inline constexpr std::size_t kPlainTextPiece = 2048;

// A file's bytes as the text pane shows them in plain-text form: each byte a
// Windows-1252 character, the text of every piece ending at its first NUL
// byte, and CR LF, a lone CR and a lone LF each ending a line ('\n').
QString DecodePlainText(std::string_view bytes);

} // namespace morvel
