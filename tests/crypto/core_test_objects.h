#pragma once
// Test-only coding objects and helpers for the core tests.

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "crypto/protection.h"

namespace morvel::coretest {

// Adds a constant to every byte for encoding, subtracts it for decoding, and
// logs what it is asked to do. Like a cipher, it decodes after its chained
// protection and encodes before it, so a chain decodes in reverse order.
class TCoreTest_Adder : public TProtection {
    MORVEL_CRYPT_CLASS(TCoreTest_Adder, TProtection)

public:
    std::string Name = "A";
    uint8_t Addend = 1;
    std::vector<std::string>* Log = nullptr;
    int FailAtChunk = -1; // CodeChunk throws at this call (0 = first)
    int Chunks = 0;
    std::vector<int64_t> ChunkSizes;

    void BeginCoding(TAction action) override
    {
        TProtection::BeginCoding(action);
        Record("begin" + std::to_string(action));
    }
    void EndCoding(TAction action) override
    {
        Record("end" + std::to_string(action));
        TProtection::EndCoding(action);
    }
    void CodeChunk(void* buffer, int64_t size, TAction action) override
    {
        if (Chunks++ == FailAtChunk)
            throw std::runtime_error("chunk failed");
        ChunkSizes.push_back(size);
        auto* p = static_cast<uint8_t*>(buffer);
        if (action == actDecode) {
            TProtection::CodeChunk(buffer, size, action);
            Record("code" + std::to_string(action));
            if (HasAction(action))
                for (int64_t k = 0; k < size; ++k)
                    p[k] = static_cast<uint8_t>(p[k] - Addend);
            return;
        }
        Record("code" + std::to_string(action));
        if (HasAction(action) && action != actCalculate)
            for (int64_t k = 0; k < size; ++k)
                p[k] = static_cast<uint8_t>(p[k] + Addend);
        TProtection::CodeChunk(buffer, size, action);
    }

private:
    void Record(const std::string& what)
    {
        if (Log)
            Log->push_back(Name + ":" + what);
    }
};

// XORs every byte with 0x80 in both directions: it does not commute with the
// adder, so the order of a chain shows in the bytes.
class TCoreTest_Flipper : public TProtection {
    MORVEL_CRYPT_CLASS(TCoreTest_Flipper, TProtection)

public:
    void CodeChunk(void* buffer, int64_t size, TAction action) override
    {
        auto* p = static_cast<uint8_t*>(buffer);
        if (action == actDecode)
            TProtection::CodeChunk(buffer, size, action);
        if (action != actCalculate)
            for (int64_t k = 0; k < size; ++k)
                p[k] ^= 0x80;
        if (action != actDecode)
            TProtection::CodeChunk(buffer, size, action);
    }
};

// A fresh folder under the system's temporary folder, removed with its
// contents at the end.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "morvel-core-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& Path() const { return path_; }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path path_;
};

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Bytes 0, 1, 2, ... wrapping at 251 so that chunk borders do not line up
// with the pattern.
inline std::string Pattern(int64_t length)
{
    std::string s(static_cast<std::size_t>(length), '\0');
    for (std::size_t k = 0; k < s.size(); ++k)
        s[k] = static_cast<char>(k % 251);
    return s;
}

inline std::string Added(std::string s, uint8_t addend)
{
    for (char& c : s)
        c = static_cast<char>(static_cast<uint8_t>(c) + addend);
    return s;
}

} // namespace morvel::coretest
