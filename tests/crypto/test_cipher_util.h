#pragma once
// Shared pieces of the cipher tests: the classes under test, hex helpers and
// the reader of the known-answer files ("[Section]" names the class by its
// short name; records are "Key = value" lines separated by blank lines).

#include <cstdint>
#include <fstream>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "crypto/cipher.h"
#include "crypto/ciphers/blowfish.h"
#include "crypto/ciphers/cast256.h"
#include "crypto/ciphers/idea.h"
#include "crypto/ciphers/mars.h"
#include "crypto/ciphers/rc4.h"
#include "crypto/ciphers/rc6.h"
#include "crypto/ciphers/rijndael.h"
#include "crypto/ciphers/sapphire.h"
#include "crypto/ciphers/scop.h"
#include "crypto/ciphers/square.h"
#include "crypto/ciphers/twofish.h"

namespace morvel::ciphertest {

using Bytes = std::vector<uint8_t>;

struct CipherCase {
    const char* Name;
    TCryptClass Class;
    friend void PrintTo(const CipherCase& c, std::ostream* os) { *os << c.Name; }
};

inline const std::vector<CipherCase>& AllCiphers()
{
    static const std::vector<CipherCase> all = {
        {"Blowfish", TCipher_Blowfish::StaticClass()}, {"Cast256", TCipher_Cast256::StaticClass()},
        {"IDEA", TCipher_IDEA::StaticClass()},         {"Mars", TCipher_Mars::StaticClass()},
        {"RC4", TCipher_RC4::StaticClass()},           {"RC6", TCipher_RC6::StaticClass()},
        {"Rijndael", TCipher_Rijndael::StaticClass()}, {"Sapphire", TCipher_Sapphire::StaticClass()},
        {"SCOP", TCipher_SCOP::StaticClass()},         {"Square", TCipher_Square::StaticClass()},
        {"Twofish", TCipher_Twofish::StaticClass()},
    };
    return all;
}

inline TCryptClass CipherByName(const std::string& name)
{
    for (const CipherCase& c : AllCiphers())
        if (name == c.Name)
            return c.Class;
    throw std::runtime_error("no cipher class " + name);
}

inline Bytes FromHex(const std::string& text)
{
    Bytes out;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        throw std::runtime_error("bad hex digit");
    };
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        out.push_back(static_cast<uint8_t>(nibble(text[i]) * 16 + nibble(text[i + 1])));
    return out;
}

inline std::string ToHex(const uint8_t* data, size_t size)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < size; ++i) {
        s.push_back(digits[data[i] >> 4]);
        s.push_back(digits[data[i] & 15]);
    }
    return s;
}

inline std::string ToHex(const Bytes& data)
{
    return ToHex(data.data(), data.size());
}

// Bytes 0, 1, 2, ... of a given length (mod 251, so that no period matches a
// block size).
inline Bytes Pattern(size_t size, uint8_t seed = 0)
{
    Bytes out(size);
    for (size_t i = 0; i < size; ++i)
        out[i] = static_cast<uint8_t>((i + seed) % 251);
    return out;
}

struct Record {
    std::string Section;
    std::map<std::string, std::string> Fields;
    int Line = 0;

    bool Has(const std::string& key) const { return Fields.count(key) != 0; }
    const std::string& operator[](const std::string& key) const { return Fields.at(key); }
};

inline std::vector<Record> ReadRecords(const std::string& path)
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
        while (!value.empty() && value.front() == ' ')
            value.erase(0, 1);
        if (current.Fields.empty())
            current.Line = number;
        current.Section = section;
        current.Fields[key] = value;
    }
    flush();
    return records;
}

// A cipher of Class keyed with the raw bytes of Key and the given vector
// (none: the standard vector E(all 0xFF)).
inline TRef<TCipher> RawKeyed(TCryptClass cls, const Bytes& key, const uint8_t* iv = nullptr)
{
    TRef<TCipher> cipher = NewCipher(cls);
    if (!cipher)
        throw std::runtime_error("cannot create cipher");
    cipher->Init(key.data(), static_cast<int32_t>(key.size()), iv);
    return cipher;
}

// Runs Body with the Rijndael hardware path allowed and then forbidden (only
// the portable run when the processor lacks the instructions).
template <class Body>
void ForEachRijndaelPath(Body body)
{
    body(true);
    if (RijndaelHardwareSupported()) {
        SetRijndaelHardwareAllowed(false);
        try {
            body(false);
        } catch (...) {
            SetRijndaelHardwareAllowed(true);
            throw;
        }
        SetRijndaelHardwareAllowed(true);
    }
}

} // namespace morvel::ciphertest
