#pragma once
// Reader of the known-answer data files and the hex conversions their tests
// share. "[Section]" lines name what a record is for; a record is a run of
// "Key = value" lines (the value is literal after "= ", up to the line end),
// ended by a blank line or the next section, or by its closing key where the
// file names one. Lines starting with '#' are comments.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace morvel::vectorfile {

struct Record {
    std::string Section;
    std::map<std::string, std::string> Fields;
    int Line = 0; // of the record's first field

    bool Has(const std::string& key) const { return Fields.count(key) != 0; }
    const std::string& operator[](const std::string& key) const { return Fields.at(key); }
};

// ClosingKey, when given, also ends a record right after its line (for files
// that separate records by no blank line).
inline std::vector<Record> ReadRecords(const std::string& path, const std::string& closingKey = {})
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    std::vector<Record> records;
    Record current;
    std::string section, line;
    int number = 0;
    auto flush = [&] {
        if (!current.Fields.empty())
            records.push_back(current);
        current = Record{section, {}, 0};
    };
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty()) {
            flush();
            continue;
        }
        if (line[0] == '#')
            continue;
        if (line[0] == '[') {
            flush();
            section = line.substr(1, line.find(']') - 1);
            current.Section = section;
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            throw std::runtime_error(path + ":" + std::to_string(number) + ": no '='");
        std::string key = line.substr(0, eq);
        while (!key.empty() && key.back() == ' ')
            key.pop_back();
        std::string value = line.substr(eq + 1);
        if (!value.empty() && value[0] == ' ')
            value.erase(0, 1);
        if (current.Fields.empty())
            current.Line = number;
        current.Section = section;
        current.Fields[key] = value;
        if (!closingKey.empty() && key == closingKey)
            flush();
    }
    flush();
    return records;
}

// Pairs of hex digits of either case; an odd last digit is dropped.
template <class Bytes = std::vector<uint8_t>>
Bytes FromHex(std::string_view text)
{
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        throw std::runtime_error("bad hex digit in a vector");
    };
    Bytes out;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        out.push_back(static_cast<typename Bytes::value_type>(nibble(text[i]) * 16 + nibble(text[i + 1])));
    return out;
}

inline std::string ToHex(const void* data, size_t size, bool upperCase)
{
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    const auto* p = static_cast<const unsigned char*>(data);
    std::string s;
    for (size_t i = 0; i < size; ++i) {
        s.push_back(digits[p[i] >> 4]);
        s.push_back(digits[p[i] & 15]);
    }
    return s;
}

} // namespace morvel::vectorfile
