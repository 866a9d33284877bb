#include "htmlview/parse/page_charset.h"

#include "htmlview/parse/html_tokenizer.h"
#include "htmlview/base/utf8_text.h"

#include <algorithm>

namespace morvel::htmlview {

namespace {

bool IsCharsetChar(char c)
{
    return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '-' || c == '_' || c == ':' || c == '.';
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// The value after "charset" in a lower-cased META tag, empty when none.
std::string CharsetInTag(std::string_view tag)
{
    for (size_t at = tag.find("charset"); at != std::string_view::npos; at = tag.find("charset", at + 1)) {
        size_t pos = at + 7;
        while (pos < tag.size() && IsBlank(tag[pos]))
            ++pos;
        if (pos >= tag.size() || tag[pos] != '=')
            continue;
        ++pos;
        while (pos < tag.size() && (IsBlank(tag[pos]) || tag[pos] == '"' || tag[pos] == '\''))
            ++pos;
        size_t end = pos;
        while (end < tag.size() && IsCharsetChar(tag[end]))
            ++end;
        if (end > pos)
            return std::string(tag.substr(pos, end - pos));
    }
    return std::string();
}

} // namespace

std::string DeclaredCharset(std::string_view page)
{
    const std::string lower = AsciiLower(std::string(page));
    for (size_t at = lower.find("<meta"); at != std::string::npos; at = lower.find("<meta", at + 1)) {
        const size_t end = std::min(lower.find('>', at), lower.size());
        std::string charset = CharsetInTag(std::string_view(lower).substr(at, end - at));
        if (!charset.empty())
            return charset;
    }
    return std::string();
}

bool TextIsUtf8(std::string_view text)
{
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return !ascii && IsValidUtf8(text);
}

bool PageIsUtf8(std::string_view page)
{
    if (page.starts_with(Utf8Bom))
        return true;
    const std::string declared = DeclaredCharset(page);
    if (!declared.empty())
        return declared == "utf-8" || declared == "utf8";
    return TextIsUtf8(page);
}

} // namespace morvel::htmlview
