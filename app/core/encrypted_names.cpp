#include "app/core/encrypted_names.h"
#include "components/base/file_utils.h"

#include <algorithm>
#include <array>
#include <cctype>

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

std::string lowered(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

bool lowerExtensionIn(std::string_view name, std::initializer_list<std::string_view> set)
{
    const std::string ext = lowered(ExtractFileExt(name));
    return std::find(set.begin(), set.end(), ext) != set.end();
}

} // namespace

std::string MapOutputName(std::string_view name, std::string_view outDir, bool encrypt)
{
    const std::string ext = lowered(ExtractFileExt(name));
    const std::string base(name.substr(0, name.size() - ext.size()));
    std::string result;
    if (encrypt) {
        auto row = std::find_if(kExtensionTable.begin(), kExtensionTable.end(),
                                [&](const ExtensionPair& p) { return p.plain == ext; });
        result = row != kExtensionTable.end() ? base + std::string(row->encrypted)
                                              : std::string(name) + std::string(kNameSuffix);
    } else {
        auto row = std::find_if(kExtensionTable.begin(), kExtensionTable.end(),
                                [&](const ExtensionPair& p) { return p.encrypted == ext; });
        if (row != kExtensionTable.end()) {
            result = base + std::string(row->plain);
        } else if (isDotlessEncryptedName(name)) {
            result = std::string(name.substr(0, name.size() - kNameSuffix.size()));
        } else if (ext.size() >= kNameSuffix.size() && ext.ends_with(kNameSuffix)) {
            // Only the suffix of the last encryption comes off, so a file that
            // was encrypted twice decrypts to its once-encrypted name and
            // ciphertext never lands under a plain name.
            result = base + ext.substr(0, ext.size() - kNameSuffix.size());
        } else if (size_t mark = ext.find(kNameSuffix); mark != std::string::npos) {
            result = base + ext.substr(0, mark);
        } else {
            result = std::string(name) + std::string(kDecryptFallbackSuffix);
        }
    }
    if (!outDir.empty())
        result = std::string(outDir) + ExtractFileName(result);
    return result;
}

bool IsEncryptedName(std::string_view name)
{
    const std::string ext = ExtractFileExt(name);
    if (ext.find(kNameSuffix) != std::string::npos || isDotlessEncryptedName(name))
        return true;
    return std::any_of(kExtensionTable.begin(), kExtensionTable.end(),
                       [&](const ExtensionPair& p) { return p.encrypted == ext; });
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
