/*
 * Parses a known-answer file into records. Each record holds the section in force, its fields and
 * the line number of its first field. Hex renders digest bytes in the same form the files use, so
 * results can be compared as strings.
 */
#pragma once
// Reader of the hash and checksum known-answer files: "[Section]" lines name
// the class by its short name; records are "Key = value" lines separated by
// blank lines.

#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace morvel::hashtest {

struct TRecord {
    std::string Section;
    std::map<std::string, std::string> Fields;
    int Line = 0;

    bool Has(const std::string& key) const { return Fields.count(key) != 0; }
    // at() throws std::out_of_range for a missing key, so optional fields should be checked with
    // Has first.
    const std::string& operator[](const std::string& key) const { return Fields.at(key); }
};

inline std::vector<TRecord> ReadRecords(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    std::vector<TRecord> records;
    TRecord current;
    std::string section, line;
    int number = 0;
    // A record is kept only if it has fields, so repeated blank lines or a header after a blank
    // line add nothing. The next record starts under the current section.
    auto flush = [&] {
        if (!current.Fields.empty())
            records.push_back(current);
        current = TRecord{section, {}, 0};
    };
    while (std::getline(in, line)) {
        ++number;
        // Strips the carriage return of CRLF files.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty()) {
            flush();
            continue;
        }
        // Only a '#' in the first column marks a comment; such a line does not end the record.
        if (line[0] == '#')
            continue;
        if (line[0] == '[') {
            flush();
            // With no ']', find returns npos, and the huge count substr receives keeps the rest of
            // the line after '['.
            section = line.substr(1, line.find(']') - 1);
            current.Section = section;
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            throw std::runtime_error(path + ":" + std::to_string(number) + ": no '='");
        std::string key = line.substr(0, eq);
        // Trailing spaces are trimmed from the key, but only one leading space is removed from the
        // value: "Key =  x" yields "Key" and " x".
        while (!key.empty() && key.back() == ' ')
            key.pop_back();
        std::string value = line.substr(eq + 1);
        if (!value.empty() && value[0] == ' ')
            value.erase(0, 1);
        if (current.Fields.empty())
            current.Line = number;
        current.Section = section;
        // A repeated key within one record overwrites the earlier value.
        current.Fields[key] = value;
    }
    flush();
    return records;
}

// Writes two lower-case digits per byte, high nibble first: 0xAB becomes "ab".
inline std::string Hex(const void* data, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    const auto* p = static_cast<const unsigned char*>(data);
    std::string s;
    for (size_t i = 0; i < size; ++i) {
        s.push_back(digits[p[i] >> 4]);
        s.push_back(digits[p[i] & 15]);
    }
    return s;
}

} // namespace morvel::hashtest
