#pragma once
// Shared pieces of the cipher tests: the classes under test, hex helpers,
// coding helpers and the checks every group of ciphers runs. Sections of the
// known-answer files name the class by its short name.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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
#include "crypto/exceptions.h"
#include "tests/crypto/vector_file.h"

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

// The class of the case named Name.
inline TCryptClass ClassByName(const std::vector<CipherCase>& cases, const std::string& name)
{
    for (const CipherCase& c : cases)
        if (name == c.Name)
            return c.Class;
    throw std::runtime_error("no cipher class " + name);
}

using vectorfile::FromHex;
using vectorfile::ReadRecords;
using vectorfile::Record;

inline std::string ToHex(const uint8_t* data, size_t size)
{
    return vectorfile::ToHex(data, size, true);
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

// Key zero-padded or cut to Size bytes.
inline Bytes Padded(Bytes key, size_t size)
{
    key.resize(size, 0);
    return key;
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

// Whole blocks through EncryptBlock or DecryptBlock.
inline Bytes CodeBlocks(TCipher& cipher, Bytes data, bool encrypt)
{
    for (size_t n = 0; n + cipher.BlockSize() <= data.size(); n += cipher.BlockSize())
        encrypt ? cipher.EncryptBlock(&data[n]) : cipher.DecryptBlock(&data[n]);
    return data;
}

// A cmCTS run over Data, the register then back at the vector.
inline Bytes Encrypted(TCipher& cipher, Bytes data)
{
    cipher.EncryptBuffer(data.data(), data.data(), static_cast<int64_t>(data.size()));
    cipher.RestartChain();
    return data;
}

inline Bytes Decrypted(TCipher& cipher, Bytes data)
{
    cipher.DecryptBuffer(data.data(), data.data(), static_cast<int64_t>(data.size()));
    cipher.RestartChain();
    return data;
}

// After WipeKeyState a cipher is neither keyed nor initialized, its schedule
// is zeros, its register all 0xFF, and coding Data fails.
inline void ExpectKeyStateWiped(TCipher& cipher, Bytes data)
{
    cipher.WipeKeyState();
    EXPECT_FALSE(cipher.GetFlag(kFlagInitialized));
    EXPECT_FALSE(cipher.GetFlag(kFlagKeyed));
    const uint8_t* schedule = cipher.KeySchedule();
    EXPECT_TRUE(std::all_of(schedule, schedule + cipher.KeyScheduleSize(), [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(cipher.ChainRegister(), cipher.ChainRegister() + cipher.BlockSize(),
                            [](uint8_t b) { return b == 0xFF; }));
    EXPECT_THROW(cipher.EncryptBuffer(data.data(), data.data(), static_cast<int64_t>(data.size())), ECipher);
}

// Every case but those Skipped names a section of Records.
inline void ExpectEveryCipherHasVectors(const std::vector<Record>& records, const std::vector<CipherCase>& cases,
                                        const std::vector<std::string>& skipped = {})
{
    for (const CipherCase& c : cases) {
        const std::string name = c.Name;
        if (std::find(skipped.begin(), skipped.end(), name) != skipped.end())
            continue;
        EXPECT_TRUE(std::any_of(records.begin(), records.end(), [&](const Record& r) { return r.Section == name; }))
            << name;
    }
}

// A class's own 32 bytes: not all zeros, and reproduced by Init with key
// bytes 0, 1, 2, ... (32 or the maximum, if smaller) and no vector, then
// cmCTS over the bytes 0..31.
inline void ExpectSelfTestData(const std::vector<TCryptClass>& classes)
{
    for (TCryptClass cls : classes) {
        SCOPED_TRACE(std::string(cls->Name));
        const uint8_t* expected = CipherClassInfo(cls)->SelfTestData;
        ASSERT_NE(expected, nullptr);
        EXPECT_TRUE(std::any_of(expected, expected + 32, [](uint8_t b) { return b != 0; }));
        TRef<TCipher> cipher = RawKeyed(cls, Pattern(std::min(32, QuerySizes(cls).KeySize)));
        EXPECT_EQ(ToHex(Encrypted(*cipher, Pattern(32))), ToHex(expected, 32));
    }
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
