#include "htmlview/parse/page_charset.h"

#include "htmlview/parse/html_tokenizer.h"
#include "htmlview/base/utf8_text.h"
#include "crypto/scope_exit.h"

#include <QStringDecoder>
#include <string.h>

#include <algorithm>
#include <utility>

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

struct TDeclaration {
    std::string Charset;
    bool ContentType = false; // named inside a content type
};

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

TDeclaration FirstDeclaration(std::string_view page)
{
    std::string lower = AsciiLower(std::string(page));
    // A copy of a page being viewed.
    const TScopeExit wipe([&lower] { ::explicit_bzero(lower.data(), lower.size()); });
    for (size_t at = lower.find("<meta"); at != std::string::npos; at = lower.find("<meta", at + 1)) {
        const size_t end = std::min(lower.find('>', at), lower.size());
        const std::string_view tag = std::string_view(lower).substr(at, end - at);
        std::string charset = CharsetInTag(tag);
        if (!charset.empty())
            return {std::move(charset), tag.find("content-type") != std::string_view::npos};
    }
    return {};
}

// Windows code pages the fonts hold (their font charsets), by the names
// pages give them.
bool FontsHoldCodePage(std::string_view name)
{
    for (const std::string_view number : {"1250", "1251", "1252", "1253", "1254", "1257"})
        for (const std::string_view prefix : {"windows-", "cp", "x-cp"})
            if (name.size() == prefix.size() + number.size() && name.starts_with(prefix) && name.ends_with(number))
                return true;
    return false;
}

// Pages that say Latin-1 or ASCII are written in Windows-1252, the engine's
// own 8-bit text (their quotes and dashes are its bytes 128 to 159).
bool NamesWindows1252(std::string_view name)
{
    for (const std::string_view alias : {"windows-1252", "cp1252", "x-cp1252", "iso-8859-1", "iso8859-1", "iso_8859-1",
                                         "latin1", "l1", "us-ascii", "ascii"})
        if (name == alias)
            return true;
    return false;
}

// Byte-order marks, longest first: the UTF-32 one for little-endian starts
// as the UTF-16 one does.
constexpr std::pair<std::string_view, const char*> ByteOrderMarks[] = {
    {std::string_view("\xFF\xFE\0\0", 4), "UTF-32LE"},
    {std::string_view("\0\0\xFE\xFF", 4), "UTF-32BE"},
    {"\xFF\xFE", "UTF-16LE"},
    {"\xFE\xFF", "UTF-16BE"},
};

TPageEncoding UndeclaredEncoding(std::string_view page)
{
    return {TextIsUtf8(page) ? TPageText::Utf8 : TPageText::Bytes, std::string()};
}

} // namespace

std::string DeclaredCharset(std::string_view page)
{
    return FirstDeclaration(page).Charset;
}

TPageEncoding PageEncoding(std::string_view page)
{
    if (page.starts_with(Utf8Bom))
        return {TPageText::Utf8, std::string()};
    for (const auto& [mark, name] : ByteOrderMarks)
        if (page.starts_with(mark))
            return {TPageText::Decoded, name};
    const TDeclaration declared = FirstDeclaration(page);
    const std::string& name = declared.Charset;
    if (name.empty())
        return UndeclaredEncoding(page);
    if (name == "utf-8" || name == "utf8")
        return {TPageText::Utf8, std::string()};
    // A META read as ASCII is no UTF-16 or UTF-32 text, whatever it says.
    if (name.starts_with("utf-16") || name.starts_with("utf-32") || name == "unicode")
        return UndeclaredEncoding(page);
    if (NamesWindows1252(name) || (declared.ContentType && FontsHoldCodePage(name)))
        return {TPageText::Bytes, std::string()};
    if (QStringDecoder(name.c_str()).isValid())
        return {TPageText::Decoded, name};
    return {TPageText::Bytes, std::string()};
}

bool TextIsUtf8(std::string_view text)
{
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return !ascii && IsValidUtf8(text);
}

bool PageIsUtf8(std::string_view page)
{
    return PageEncoding(page).Text == TPageText::Utf8;
}

} // namespace morvel::htmlview
