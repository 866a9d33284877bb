#include "app/core/encrypted_names.h"
#include "components/base/file_utils.h"
#include "crypto/ascii_case.h"

#include <algorithm>
#include <array>

namespace morvel {
namespace {

struct ExtensionPair {
    std::string_view plain;
    std::string_view encrypted;
};

// clang-format off
constexpr std::array<ExtensionPair, 10> kExtensionTable{{
    {".jpg", ".cpg"}, {".gif", ".cif"}, {".bmp", ".cmp"}, {".txt", ".cxt"},
    {".rtf", ".ctf"}, {".exe", ".cxe"}, {".htm", ".chtm"}, {".html", ".chtml"},
    {".shtml", ".cshtml"}, {".pdf", ".cdf"},
}};
// clang-format on

constexpr std::string_view kNameSuffix = "_mv";
constexpr std::string_view kDecryptFallbackSuffix = "_d";

// A name without a dot gets the suffix on its whole name when encrypted
// (README -> README_mv); without this mark the file could never come back.
bool isDotlessEncryptedName(std::string_view name)
{
    const std::string file = ExtractFileName(name);
    return file.find('.') == std::string::npos && file.size() > kNameSuffix.size() && file.ends_with(kNameSuffix);
}

// The row whose plain (else encrypted) extension is Ext in any case.
const ExtensionPair* rowOf(std::string_view ext, bool plainSide)
{
    auto row = std::find_if(kExtensionTable.begin(), kExtensionTable.end(),
                            [&](const ExtensionPair& p) { return SameText(plainSide ? p.plain : p.encrypted, ext); });
    return row != kExtensionTable.end() ? &*row : nullptr;
}

// Ext (a row's From side, in the user's case) as the row's To side. The two
// sides of a row share their tail (".jpg"/".cpg", ".htm"/".chtm"): the tail
// keeps its letters as they were, and the head that differs takes the case
// of the first letter, so IMG.JPG becomes IMG.CPG and comes back IMG.JPG
// while a lower-case name maps as it always did.
std::string mapExtension(std::string_view ext, std::string_view from, std::string_view to)
{
    std::size_t tail = 0;
    while (tail < from.size() - 1 && tail < to.size() - 1 && from[from.size() - 1 - tail] == to[to.size() - 1 - tail])
        ++tail;
    const std::string_view head = to.substr(0, to.size() - tail);
    return (IsAsciiUpper(ext[1]) ? AsciiUpper(head) : std::string(head)) + std::string(ext.substr(ext.size() - tail));
}

bool lowerExtensionIn(std::string_view name, std::initializer_list<std::string_view> set)
{
    const std::string ext = ExtractLowerFileExt(name);
    return std::find(set.begin(), set.end(), ext) != set.end();
}

} // namespace

std::string MapOutputName(std::string_view name, std::string_view outDir, bool encrypt)
{
    const std::string ext = ExtractFileExt(name);
    const std::string base(name.substr(0, name.size() - ext.size()));
    std::string result;
    if (encrypt) {
        const ExtensionPair* row = rowOf(ext, true);
        result =
            row ? base + mapExtension(ext, row->plain, row->encrypted) : std::string(name) + std::string(kNameSuffix);
    } else if (const ExtensionPair* row = rowOf(ext, false)) {
        result = base + mapExtension(ext, row->encrypted, row->plain);
    } else if (isDotlessEncryptedName(name)) {
        result = std::string(name.substr(0, name.size() - kNameSuffix.size()));
    } else if (ext.ends_with(kNameSuffix)) {
        // Only the suffix of the last encryption comes off, so a file that
        // was encrypted twice decrypts to its once-encrypted name and
        // ciphertext never lands under a plain name. The name keeps its
        // case: it is the one the file had.
        result = base + ext.substr(0, ext.size() - kNameSuffix.size());
    } else if (size_t mark = ext.find(kNameSuffix); mark != std::string::npos) {
        result = base + ext.substr(0, mark);
    } else {
        result = std::string(name) + std::string(kDecryptFallbackSuffix);
    }
    if (!outDir.empty())
        result = std::string(outDir) + ExtractFileName(result);
    return result;
}

bool IsEncryptedName(std::string_view name)
{
    const std::string ext = ExtractFileExt(name);
    return ext.find(kNameSuffix) != std::string::npos || isDotlessEncryptedName(name) || rowOf(ext, false);
}

std::vector<std::string_view> EncryptedExtensions()
{
    std::vector<std::string_view> extensions;
    for (const ExtensionPair& pair : kExtensionTable)
        extensions.push_back(pair.encrypted);
    return extensions;
}

bool IsImageName(std::string_view name)
{
    return lowerExtensionIn(name, {".cpg", ".cif", ".cmp", ".jpg", ".gif", ".bmp"});
}

bool IsHtmlName(std::string_view name)
{
    return lowerExtensionIn(name, {".chtm", ".chtml", ".cshtml", ".htm", ".html", ".shtml"});
}

bool IsPdfName(std::string_view name)
{
    return lowerExtensionIn(name, {".cdf", ".pdf"});
}

} // namespace morvel
