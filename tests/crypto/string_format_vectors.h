#pragma once
// The string-format known-answer file (data/string_formats.txt) as vectors:
// its records run from an optional Data line to their Text line.

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/crypto/vector_file.h"

namespace morvel::fmttest {

struct TFormatVector {
    std::string Format; // short class name
    std::string Mode;   // "", "decode" or "invalid"
    std::string Data;   // bytes
    std::string Text;
    int Line = 0;
};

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

// A section names the format and, after a blank, the mode.
inline std::vector<TFormatVector> ReadFormatVectors(const std::string& path)
{
    std::vector<TFormatVector> vectors;
    for (const vectorfile::Record& r : vectorfile::ReadRecords(path, "Text")) {
        if (!r.Has("Text"))
            throw std::runtime_error(path + ":" + std::to_string(r.Line) + ": a record without Text");
        const size_t blank = r.Section.find(' ');
        vectors.push_back({r.Section.substr(0, blank), blank == std::string::npos ? "" : r.Section.substr(blank + 1),
                           r.Has("Data") ? vectorfile::FromHex<std::string>(r["Data"]) : std::string(),
                           Unescape(r["Text"]), r.Line});
    }
    return vectors;
}

} // namespace morvel::fmttest
