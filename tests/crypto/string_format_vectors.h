#pragma once
// Reader of the string-format known-answer file (data/string_formats.txt).

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace morvel::fmttest {

struct TFormatVector {
    std::string Format; // short class name
    std::string Mode;   // "", "decode" or "invalid"
    std::string Data;   // bytes
    std::string Text;
    int Line = 0;
};

inline std::string BytesFromHex(const std::string& hex)
{
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        throw std::runtime_error("bad hex digit in vector file");
    };
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(char(nibble(hex[i]) << 4 | nibble(hex[i + 1])));
    return bytes;
}

inline std::string Unescape(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out.push_back(s[i]);
            continue;
        }
        switch (s[++i]) {
        case 'r': out.push_back('\r'); break;
        case 'n': out.push_back('\n'); break;
        case 't': out.push_back('\t'); break;
        default: out.push_back(s[i]); break;
        }
    }
    return out;
}

inline std::vector<TFormatVector> ReadFormatVectors(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    std::vector<TFormatVector> vectors;
    std::string format, mode, data, line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            const std::string name = line.substr(1, line.find(']') - 1);
            const size_t blank = name.find(' ');
            format = name.substr(0, blank);
            mode = blank == std::string::npos ? "" : name.substr(blank + 1);
            continue;
        }
        const size_t eq = line.find('=');
        std::string key = line.substr(0, eq);
        while (!key.empty() && key.back() == ' ')
            key.pop_back();
        std::string value = line.substr(eq + 1);
        if (!value.empty() && value[0] == ' ')
            value.erase(0, 1);
        if (key == "Data") {
            data = BytesFromHex(value);
        } else if (key == "Text") {
            vectors.push_back({format, mode, data, Unescape(value), number});
            data.clear();
        }
    }
    return vectors;
}

} // namespace morvel::fmttest
