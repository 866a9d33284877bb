#pragma once
// The formats the rich-edit control's line list loads and saves files in, by
// the file name's extension: a process-wide list of conversion formats, the
// newest registration first, ".txt" (plain) and ".rtf" (rich) built in.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace morvel {

// Turns a file's bytes into the bytes the control reads, and what the
// control writes into the file's bytes. This one passes them unchanged.
class TConversion {
public:
    virtual ~TConversion() = default;
    virtual std::string ConvertReadStream(std::string_view fileBytes);
    virtual std::string ConvertWriteStream(std::string_view controlBytes);
};

// Makes a fresh converter of one kind for each load or save.
using TConversionClass = std::function<std::unique_ptr<TConversion>()>;

struct TRichConversionFormat {
    TConversionClass ConversionClass;
    std::string Extension; // lower case, without its dot
    bool PlainText = false;
};

// Searched from the front: the newest registration first, then "txt" and "rtf".
const std::vector<TRichConversionFormat>& ConverterList();

// Extension with or without its dot, in any case. A later registration of
// an extension wins over an earlier one and over the built-in ones.
void RegisterConversionFormat(std::string_view extension, bool plainText, TConversionClass conversionClass);

// The entry for a file name's extension (compared in lower case), or null.
const TRichConversionFormat* FindConversionFormat(const std::string& fileName);

} // namespace morvel
