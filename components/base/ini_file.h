#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace morvel {

class IniDocument;

// A write that could not be done; the file is left as it was.
class EIniFileException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An INI file read and written key by key. Every call reads the file afresh,
// and every change is written at once under a temporary name in the same
// folder that is then renamed over the file, so another instance's changes
// are seen and a failed write never leaves a damaged file. Lines the class
// does not understand are kept as they are. A missing or unreadable file reads
// as empty. A file the user made read-only is never replaced: writes to it
// raise.
//
// Names are looked up ignoring ASCII case. Values are plain text; as in the
// classic INI format, blanks around a value are not part of it and a value
// enclosed in a pair of double or single quotes is read without them (wrap
// such a value in one more pair of double quotes to keep its quotes).
class TIniFile {
public:
    explicit TIniFile(std::string fileName);

    const std::string& FileName() const { return fileName_; }

    std::string ReadString(std::string_view section, std::string_view ident, std::string_view defaultValue) const;
    // Decimal, or hexadecimal after "$" or "0x"; anything else gives the default.
    int ReadInteger(std::string_view section, std::string_view ident, int defaultValue) const;
    // Read as an integer: non-zero is true.
    bool ReadBool(std::string_view section, std::string_view ident, bool defaultValue) const;

    // These raise EIniFileException when the name or value cannot be stored
    // (line breaks, '=' in a key, ']' in a section) or the file not written.
    void WriteString(std::string_view section, std::string_view ident, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view ident, int value);
    void WriteBool(std::string_view section, std::string_view ident, bool value); // 1 or 0

    // The file is there and may not be written (no write permission for the
    // user, or none at all in its mode): every write raises.
    bool ReadOnly() const;

    // A section exists when it holds at least one key.
    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view ident) const;
    // The section's key names in file order.
    std::vector<std::string> ReadSection(std::string_view section) const;

    void EraseSection(std::string_view section);
    void DeleteKey(std::string_view section, std::string_view ident);

private:
    IniDocument load() const;
    IniDocument loadForChange() const;
    void save(const IniDocument& document) const;
    [[noreturn]] void fail(const std::string& reason) const;

    std::string fileName_;
};

} // namespace morvel
