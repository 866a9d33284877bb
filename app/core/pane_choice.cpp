/*
 * Chooses which pane shows a file. The plain name's extension decides whenever PaneKindByName maps
 * it to a kind; otherwise the first plain bytes are matched against a fixed signature table, and
 * anything unmatched is text. PictureReaderExtension and ShowsAsPicture apply the same
 * name-before-bytes order to pictures alone.
 */
#include "app/core/pane_choice.h"

#include "app/core/encrypted_names.h"
#include "components/base/file_utils.h"

#include <algorithm>
#include <array>

namespace morvel {

namespace {

// A leading-byte pattern, the pane kind it selects and, for pictures, the extension handed to the
// picture registry.
struct TSignature {
    std::string_view prefix;
    TPaneKind kind;
    const char* pictureExtension; // nullptr for no picture
};

// clang-format off
constexpr std::array<TSignature, 6> kSignatures{{
    {"\xFF\xD8\xFF",  TPaneKind::Picture, ".jpg"}, // whatever marker follows: JFIF, Exif, Adobe
    {"GIF8",          TPaneKind::Picture, ".gif"},
    {"BM",            TPaneKind::Picture, ".bmp"},
    {"\x89PNG",       TPaneKind::Picture, ".png"},
    {"%PDF",          TPaneKind::Pdf,     nullptr},
    {"{\\rtf",        TPaneKind::Rtf,     nullptr},
}};
// clang-format on

const TSignature* signatureOf(std::string_view head)
{
    // No prefix here begins another, so table order never changes the result; a head shorter than
    // a prefix, or empty, cannot match it.
    for (const TSignature& signature : kSignatures)
        if (head.starts_with(signature.prefix))
            return &signature;
    return nullptr;
}

} // namespace

std::optional<TPaneKind> PaneKindByName(std::string_view plainName)
{
    if (IsImageName(plainName))
        return TPaneKind::Picture;
    if (IsHtmlName(plainName))
        return TPaneKind::Html;
    if (IsPdfName(plainName))
        return TPaneKind::Pdf;
    // Compared with lowercase literals, so only the lowered extension has to match.
    const std::string ext = ExtractLowerFileExt(plainName);
    if (ext == ".rtf")
        return TPaneKind::Rtf;
    if (ext == ".txt")
        return TPaneKind::Text;
    return std::nullopt;
}

std::string_view KindTellingName(std::string_view plainName)
{
    // An empty view gives the caller no name to go by, so the kind falls to the bytes.
    return IsEncryptedName(plainName) ? std::string_view() : plainName;
}

TPaneKind PaneKindByBytes(std::string_view head)
{
    const TSignature* signature = signatureOf(head);
    // An empty or unmatched head shows as text.
    return signature ? signature->kind : TPaneKind::Text;
}

TPaneKind ChoosePane(std::string_view plainName, std::string_view head)
{
    // A name the table maps wins over the bytes: a ".txt" name whose bytes begin "%PDF" still
    // shows as text.
    return PaneKindByName(plainName).value_or(PaneKindByBytes(head));
}

std::string PictureReaderExtension(std::string_view plainName, std::string_view head)
{
    if (const std::optional<TPaneKind> kind = PaneKindByName(plainName))
        return *kind == TPaneKind::Picture ? ExtractFileExt(plainName) : std::string();
    const TSignature* signature = signatureOf(head);
    return signature && signature->pictureExtension ? signature->pictureExtension : std::string();
}

bool ShowsAsPicture(const std::string& name, const std::function<TPaneKind(const std::string&)>& kindByBytes)
{
    // The extension test needs the plain name, while kindByBytes still gets the name as stored.
    const std::string plainName = IsEncryptedName(name) ? MapOutputName(name, "", false) : name;
    if (const std::optional<TPaneKind> kind = PaneKindByName(plainName))
        return *kind == TPaneKind::Picture;
    return kindByBytes(name) == TPaneKind::Picture;
}

} // namespace morvel
