/*
 * Parses INI text into a vector of lines, each keeping its own line end, and answers queries and
 * edits by scanning those lines. findSection gives a header and its extent up to the next header,
 * and findKey looks inside that range through keyOf. The edit methods change lines_ in place, and
 * text() joins the lines back together. Indices into lines_ go stale after an insert or erase, so
 * each edit method finds its lines again. New lines take the end lineEnd() finds.
 */
#include "components/base/ini_document.h"

#include "crypto/ascii_case.h"
#include "crypto/blank_text.h"

namespace morvel {

namespace {

// The file's blanks: a control character is part of a name or value.
constexpr bool isSpaceOrTab(char c)
{
    // Only space and tab are trimmed, so a stray '\r' or other control character stays part of a
    // name or value.
    return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view text)
{
    return TrimBlanks(text, isSpaceOrTab);
}

// The name of a "[name]" line; anything after the ']' is ignored.
std::optional<std::string_view> sectionOf(std::string_view line)
{
    line = trim(line);
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    const std::size_t close = line.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    // Example: "  [ Main ] ; note" gives "Main".
    return trim(line.substr(1, close - 1));
}

struct KeyLine {
    std::string_view key;
    std::string_view value;
};

std::optional<KeyLine> keyOf(std::string_view line)
{
    const std::string_view trimmed = trim(line);
    // Comments and headers are never keys, even when they hold '='; a line without '=' is not a
    // key either.
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[')
        return std::nullopt;
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    const std::string_view key = trim(trimmed.substr(0, equals));
    if (key.empty())
        return std::nullopt;
    // The value keeps its blanks and quotes here; unquote strips them when it is read.
    return KeyLine{key, trimmed.substr(equals + 1)};
}

std::string unquote(std::string_view value)
{
    value = trim(value);
    // Only a matching outer pair is removed: 'abc' gives abc, while a value opening with a double
    // quote and closing with a single one stays as written.
    if (value.size() >= 2 && value.front() == value.back() && (value.front() == '"' || value.front() == '\''))
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

bool hasLineBreakOrNul(std::string_view text)
{
    // The explicit length of 3 puts the NUL into the search set; a plain literal would end at it.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

} // namespace

IniDocument::IniDocument(std::string_view text)
{
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        Line line;
        if (newline == std::string_view::npos) {
            line.text = std::string(text);
            text = {};
        } else {
            line.text = std::string(text.substr(0, newline));
            line.end = "\n";
            text.remove_prefix(newline + 1);
            // A '\r' before the '\n' moves into end so that text() writes "\r\n" back as it was.
            if (!line.text.empty() && line.text.back() == '\r') {
                line.text.pop_back();
                line.end = "\r\n";
            }
        }
        lines_.push_back(std::move(line));
    }
}

std::string IniDocument::text() const
{
    std::string result;
    for (const Line& line : lines_)
        result += line.text + line.end;
    return result;
}

std::optional<IniDocument::Range> IniDocument::findSection(std::string_view section, std::size_t from) const
{
    section = trim(section);
    // With duplicate headers the first one at or after from is returned; eraseSection moves from
    // on to reach the later ones.
    for (std::size_t i = from; i < lines_.size(); ++i) {
        const auto name = sectionOf(lines_[i].text);
        if (!name || !SameText(*name, section))
            continue;
        std::size_t end = i + 1;
        // A section runs to the next header or the end of the file, so comments and blank lines
        // after its keys belong to it.
        while (end < lines_.size() && !sectionOf(lines_[end].text))
            ++end;
        return Range{i, end};
    }
    return std::nullopt;
}

std::optional<std::size_t> IniDocument::findKey(const Range& range, std::string_view key) const
{
    key = trim(key);
    for (std::size_t i = range.header + 1; i < range.end; ++i) {
        const auto line = keyOf(lines_[i].text);
        if (line && SameText(line->key, key))
            return i;
    }
    return std::nullopt;
}

std::size_t IniDocument::lastContentLine(const Range& range) const
{
    // The header itself when the section holds nothing but blank lines.
    std::size_t last = range.header;
    for (std::size_t i = range.header + 1; i < range.end; ++i)
        if (!trim(lines_[i].text).empty())
            last = i;
    return last;
}

// New lines take the line end the file already uses.
const std::string& IniDocument::lineEnd() const
{
    static const std::string kNewline = "\n";
    // The first line that has an end decides; an empty document, or one line without an end, gets
    // "\n".
    for (const Line& line : lines_)
        if (!line.end.empty())
            return line.end;
    return kNewline;
}

std::optional<std::string> IniDocument::value(std::string_view section, std::string_view key) const
{
    const auto range = findSection(section);
    if (!range)
        return std::nullopt;
    const auto index = findKey(*range, key);
    if (!index)
        return std::nullopt;
    // keyOf cannot fail here: findKey accepted this very line.
    return unquote(keyOf(lines_[*index].text)->value);
}

std::vector<std::string> IniDocument::keys(std::string_view section) const
{
    std::vector<std::string> result;
    if (const auto range = findSection(section)) {
        // Every key line counts, so duplicate keys are listed each time, in file order.
        for (std::size_t i = range->header + 1; i < range->end; ++i)
            if (const auto line = keyOf(lines_[i].text))
                result.emplace_back(line->key);
    }
    return result;
}

void IniDocument::setValue(std::string_view section, std::string_view key, std::string_view value)
{
    section = trim(section);
    key = trim(key);
    const std::string end = lineEnd();
    const auto range = findSection(section);
    if (!range) {
        // A last line without an end gets one so the new header starts on its own line, and a
        // blank line separates it from text above. Example: "[a]\nx=1" with section b and key y=2
        // gives "[a]\nx=1\n\n[b]\ny=2\n".
        if (!lines_.empty()) {
            if (lines_.back().end.empty())
                lines_.back().end = end;
            if (!trim(lines_.back().text).empty())
                lines_.push_back(Line{"", end});
        }
        lines_.push_back(Line{"[" + std::string(section) + "]", end});
        lines_.push_back(Line{std::string(key) + "=" + std::string(value), end});
        return;
    }
    if (const auto index = findKey(*range, key)) {
        // Keep the spelling the file has for the key.
        lines_[*index].text = std::string(keyOf(lines_[*index].text)->key) + "=" + std::string(value);
        return;
    }
    // The new key goes after the last non-blank line, so blank lines before the next header stay
    // below it. Example: header at 0, "k=1" at 1, blank at 2: the new line is inserted at 2.
    const std::size_t after = lastContentLine(*range);
    if (lines_[after].end.empty())
        lines_[after].end = end;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(after + 1),
                  Line{std::string(key) + "=" + std::string(value), end});
}

bool IniDocument::eraseSection(std::string_view section)
{
    bool erased = false;
    std::size_t from = 0;
    while (const auto range = findSection(section, from)) {
        // Blank lines after the section stay to keep the next one apart.
        const std::size_t last = lastContentLine(*range);
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(range->header),
                     lines_.begin() + static_cast<std::ptrdiff_t>(last + 1));
        // Lines after the erased ones now begin at the header's index, so the search for further
        // headers of the same name goes on from there.
        from = range->header;
        erased = true;
    }
    return erased;
}

bool IniDocument::deleteKey(std::string_view section, std::string_view key)
{
    const auto range = findSection(section);
    if (!range)
        return false;
    bool deleted = false;
    Range current = *range;
    while (const auto index = findKey(current, key)) {
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*index));
        // After each erase the later lines move up by one, so shrinking end keeps the range on the
        // same section.
        --current.end;
        deleted = true;
    }
    return deleted;
}

std::string IniDocument::sectionNameProblem(std::string_view section)
{
    if (trim(section).empty())
        return "the section name is empty";
    // A ']' would end the name early when the header is read back, and a line break would split
    // the header.
    if (hasLineBreakOrNul(section) || section.find(']') != std::string_view::npos)
        return "the section name holds a line break or ']'";
    return {};
}

std::string IniDocument::keyNameProblem(std::string_view key)
{
    const std::string_view trimmed = trim(key);
    if (trimmed.empty())
        return "the key name is empty";
    // keyOf splits at the first '=', so a key holding one could never be found again.
    if (hasLineBreakOrNul(key) || key.find('=') != std::string_view::npos)
        return "the key name holds a line break or '='";
    // Such a line would be read back as a comment or a header.
    if (trimmed.front() == ';' || trimmed.front() == '[')
        return "the key name begins with ';' or '['";
    return {};
}

std::string IniDocument::valueProblem(std::string_view value)
{
    if (hasLineBreakOrNul(value))
        return "the value holds a line break";
    return {};
}

} // namespace morvel
