/*
 * Keeps one process-wide list of conversion formats and finds a file name's entry by its
 * lower-case extension. list() builds the list on first use with pass-through converters for "txt"
 * (plain) and "rtf" (rich). RegisterConversionFormat puts each new entry at the front, so
 * FindConversionFormat's front-to-back search meets the newest entry for an extension first.
 */
#include "components/widgets/rich_edit/rich_conversion.h"

#include "crypto/ascii_case.h"

#include <algorithm>

namespace morvel {

namespace {

std::unique_ptr<TConversion> rawBytes()
{
    return std::make_unique<TConversion>();
}

std::vector<TRichConversionFormat>& list()
{
    static std::vector<TRichConversionFormat> formats{{rawBytes, "txt", true}, {rawBytes, "rtf", false}};
    return formats;
}

// The extension of the name's last part, lower case, without its dot.
std::string lowerExtension(const std::string& fileName)
{
    const std::size_t slash = fileName.rfind('/');
    const std::size_t dot = fileName.rfind('.');
    // A dot before the last slash belongs to a directory: "dir.d/file" has no extension, and
    // "Notes.TXT" gives "txt".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return AsciiLower(std::string_view(fileName).substr(dot + 1));
}

} // namespace

std::string TConversion::ConvertReadStream(std::string_view fileBytes)
{
    return std::string(fileBytes);
}

std::string TConversion::ConvertWriteStream(std::string_view controlBytes)
{
    return std::string(controlBytes);
}

const std::vector<TRichConversionFormat>& ConverterList()
{
    return list();
}

void RegisterConversionFormat(std::string_view extension, bool plainText, TConversionClass conversionClass)
{
    if (!extension.empty() && extension.front() == '.')
        extension.remove_prefix(1);
    // Older entries for the extension stay, only shadowed; an insert can move the elements, so
    // pointers from FindConversionFormat must not be kept across it.
    list().insert(list().begin(), {std::move(conversionClass), AsciiLower(extension), plainText});
}

const TRichConversionFormat* FindConversionFormat(const std::string& fileName)
{
    const std::string extension = lowerExtension(fileName);
    if (extension.empty())
        return nullptr;
    const auto& formats = list();
    const auto found = std::find_if(formats.begin(), formats.end(),
                                    [&](const TRichConversionFormat& f) { return f.Extension == extension; });
    return found == formats.end() ? nullptr : &*found;
}

} // namespace morvel
