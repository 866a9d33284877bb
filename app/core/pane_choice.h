#pragma once
// Which pane shows a file, free of any widget. The extension table decides
// for the names it maps to a kind; any other name (".png", ".jpeg", a name
// without a dot) is shown as its plain bytes say. Names and the encrypted
// format stay as they are: only the choice of pane follows the bytes.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace morvel {

enum class TPaneKind { None, Picture, Html, Pdf, Rtf, Text };

// The most characters the text pane holds, and the most bytes that can give
// them (four in UTF-8): a longer plain text is read and decrypted no further.
inline constexpr std::size_t kTextPaneChars = 0xFFFFFF;
inline constexpr std::size_t kTextPaneBytes = 4 * kTextPaneChars;

// As many plain bytes as the choice by content looks at.
inline constexpr std::size_t kPaneSniffBytes = 5;

// The kind a plain name's extension gives (pictures, pages, PDF, ".rtf",
// ".txt"); none when the extension table maps the name to no kind.
std::optional<TPaneKind> PaneKindByName(std::string_view plainName);
// The name whose extension tells a decrypted file's kind: its plain name, or
// none for a plain name the extension table knows only as an encrypted one
// (a user's own "a.cmp", stored as "a.cmp_mv", is no picture).
std::string_view KindTellingName(std::string_view plainName);
// The kind the first plain bytes say: FF D8 FF, "GIF8", "BM" and 89 "PNG" a
// picture, "%PDF" a PDF, "{\rtf" rich text, anything else text.
TPaneKind PaneKindByBytes(std::string_view head);
// By the name when it has a kind, else by the bytes.
TPaneKind ChoosePane(std::string_view plainName, std::string_view head);

// The extension the picture registry reads a picture by: the name's own
// when the name makes it a picture, else the one its bytes say (".jpg",
// ".gif", ".bmp", ".png"); empty for no picture.
std::string PictureReaderExtension(std::string_view plainName, std::string_view head);

// Whether Name (plain or encrypted) shows in the picture pane. KindByBytes
// tells the kind of a file whose name alone does not (PaneKindByBytes of its
// first plain bytes); it is not called otherwise.
bool ShowsAsPicture(const std::string& name, const std::function<TPaneKind(const std::string&)>& kindByBytes);

} // namespace morvel
