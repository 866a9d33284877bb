#pragma once
// Whether decrypted bytes look like the kind of file their name promises.
// The cipher text carries no check of the password, so a wrong password or
// algorithm decrypts to noise of the right length; this tells noise from a
// genuine file by its first bytes: a picture's or document's signature, or
// few control characters for texts and pages.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace morvel {

enum class TPlainKind { Picture, Page, Pdf, Rtf, Text };

// As many plain bytes as the check looks at.
inline constexpr std::size_t kPlausibleHeadBytes = 4096;

// The kind a plain name's own extension promises; none for a name whose
// extension names no kind (its bytes are then taken as they come), an
// encrypted extension among them: a user's own "a.cmp" is no picture.
std::optional<TPlainKind> PlainKindByName(std::string_view plainName);

// The kind's name after "a" in the failure text.
std::string_view PlainKindText(TPlainKind kind);

// Whether Head, the first bytes of a file, can begin a genuine file of Kind.
// An empty file passes: it says nothing of its password.
bool LooksLikeKind(TPlainKind kind, std::string_view head);

// Whether the check of Kind tells noise from Head, the first bytes of a
// non-empty file: a signature no noise has, or a text long enough that noise
// would not pass. A file the check cannot judge neither proves the password
// nor clears a doubt of it, and replaces nothing on its word.
bool JudgesPassword(TPlainKind kind, std::string_view head);

// Whether Head passing for Kind is evidence enough that the password was
// right: it is judged, and passes.
bool ProvesPassword(TPlainKind kind, std::string_view head);

// Empty when the plain bytes Head of PlainName pass (or the name promises no
// kind); else the failure text, naming Shown as the file that was decrypted.
std::string ImplausibleReason(std::string_view shown, std::string_view plainName, std::string_view head);

// Empty when the plain bytes Head of PlainName pass; else why a file written
// with them is in doubt once the password is taken as right ("does not look
// like a PDF: ...").
std::string DoubtReason(std::string_view plainName, std::string_view head);

} // namespace morvel
