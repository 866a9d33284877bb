/*
 * Implements the RFC 1760 word format. It uses a dictionary parsed once per process from a
 * built-in resource and shared by every operation. Encoding and decoding go to the word codec. A
 * failed decode or a corrupt dictionary becomes EStringFormat.
 */
#include "crypto/string_format_rfc1760.h"

#include <optional>

#include "crypto/exceptions.h"
#include "crypto/formats/rfc1760_codec.h"
#include "crypto/formats/rfc1760_dictionary.h"
#include "crypto/registry.h"

namespace morvel {

namespace {

[[noreturn]] void ThrowInvalidDictionary()
{
    throw EStringFormat(4, {ShortClassName(TStringFormat_RFC1760::StaticClass())});
}

} // namespace

const formats::WordDictionary& TStringFormat_RFC1760::Dictionary()
{
    // Parsed once per process (thread-safe); a corrupt resource stays
    // unusable and raises on every use.
    static const std::optional<formats::WordDictionary> dictionary =
        formats::WordDictionary::Parse(formats::Rfc1760DictionaryBlob());
    if (!dictionary)
        ThrowInvalidDictionary();
    return *dictionary;
}

std::string TStringFormat_RFC1760::DataToText(TStringFormatClass, std::string_view data)
{
    return formats::WordsFromData(data, Dictionary());
}

std::string TStringFormat_RFC1760::TextToData(TStringFormatClass self, std::string_view text)
{
    auto data = formats::DataFromWords(text, Dictionary());
    // The codec gives no value for text it cannot read. The error names the calling class through
    // self.
    if (!data)
        throw EStringFormat(2, {self->DisplayName()});
    return std::move(*data);
}

std::string TStringFormat_RFC1760::DisplayName(TStringFormatClass self)
{
    return ShortClassName(self);
}

int32_t TStringFormat_RFC1760::FormatNumber(TStringFormatClass)
{
    return fmtRFC1760;
}

bool TStringFormat_RFC1760::IsValidInput(TStringFormatClass, std::string_view input, bool decoding)
{
    // The dictionary is fetched even when encoding, so a corrupt resource raises code 4 here too.
    // Decoding runs a full decode to validate, and TextToData decodes again.
    const formats::WordDictionary& dictionary = Dictionary();
    return !decoding || formats::DataFromWords(input, dictionary).has_value();
}

std::string_view TStringFormat_RFC1760::CharTable(TStringFormatClass)
{
    const auto blob = Dictionary().Blob();
    return {reinterpret_cast<const char*>(blob.data()), blob.size()};
}

} // namespace morvel
