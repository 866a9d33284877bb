#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvel {

// The text of an INI file held line by line, so that a change touches only the
// line of its key and everything else (comments, unknown lines, line ends)
// is written back as it was. Section and key names are compared ignoring
// ASCII case; blanks around names and values do not count; a value enclosed
// in a pair of double or single quotes is read without them.
class IniDocument {
public:
    IniDocument() = default;
    explicit IniDocument(std::string_view text);

    std::string text() const;

    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    std::vector<std::string> keys(std::string_view section) const;

    // Names and values must have been checked with the validators below.
    void setValue(std::string_view section, std::string_view key, std::string_view value);
    // True when something was removed.
    bool eraseSection(std::string_view section);
    bool deleteKey(std::string_view section, std::string_view key);

    // Empty when the name or value can be stored, else what is wrong with it.
    static std::string sectionNameProblem(std::string_view section);
    static std::string keyNameProblem(std::string_view key);
    static std::string valueProblem(std::string_view value);

private:
    struct Line {
        std::string text; // without its line end
        std::string end;  // "\n", "\r\n", or "" for a last line without one
    };
    struct Range {
        std::size_t header;
        std::size_t end; // one past the section's last line
    };

    std::optional<Range> findSection(std::string_view section, std::size_t from = 0) const;
    std::optional<std::size_t> findKey(const Range& range, std::string_view key) const;
    std::size_t lastContentLine(const Range& range) const;
    const std::string& lineEnd() const;

    std::vector<Line> lines_;
};

} // namespace morvel
