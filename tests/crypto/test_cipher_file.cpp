// The encrypted file format through the cipher manager, as the application
// codes files: golden files made by an independent implementation, and the
// format's edge cases.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "crypto/hash.h"
#include "crypto/managers.h"
#include "crypto/registry.h"
#include "tests/crypto/test_cipher_util.h"

namespace morvel {
namespace {

namespace fs = std::filesystem;
using namespace ciphertest;

// Deterministic plaintext seeded with the length: a linear congruential step per byte, keeping
// bits 16 to 23 of the state. The golden files hold the coding of exactly this sequence, so
// changing the constants, the shift or the seed breaks every golden case.
Bytes GoldenPlain(size_t length)
{
    Bytes data(length);
    uint32_t x = static_cast<uint32_t>(length);
    for (uint8_t& b : data) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    return data;
}

Bytes ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file in binary mode into bytes.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const Bytes& data)
{
    std::ofstream out(path, std::ios::binary);
    // Creates or truncates the file, then writes the bytes raw.
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// Fixture that gives every test a scratch directory, created in SetUp and removed with all its
// contents in TearDown.
class CipherFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time out of each other's
        // directory.
        dir_ = fs::temp_directory_path() / ("morvel-cipher-file-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path Path(const std::string& name) const { return dir_ / name; }

    // Codes Source into Dest as the application's jobs do.
    void Code(bool encode, std::string_view cipher, TCryptClass hash, std::string_view password, const fs::path& source,
              const fs::path& dest)
    {
        // Fresh managers on every call, so no key or chain state passes from one Code call to the
        // next. InitKey runs last, once the hash manager and algorithm are set.
        THashManager hashes;
        hashes.SetHashClass(hash);
        TCipherManager ciphers;
        ciphers.SetHashManager(&hashes);
        ciphers.SetAlgorithm(cipher);
        // Reading the name back makes a name the manager does not take as set fail here.
        ASSERT_EQ(ciphers.Algorithm(), cipher);
        ciphers.InitKey(password);
        if (encode)
            ciphers.EncodeFileTo(source, dest);
        else
            ciphers.DecodeFileTo(source, dest);
    }

    // Always goes through the fixed files "plain" and "coded", overwriting them on each call. The
    // key hash defaults to RipeMD256 unless one is given.
    Bytes Encode(std::string_view cipher, std::string_view password, const Bytes& plain,
                 TCryptClass hash = THash_RipeMD256::StaticClass())
    {
        WriteFile(Path("plain"), plain);
        Code(true, cipher, hash, password, Path("plain"), Path("coded"));
        return ReadFile(Path("coded"));
    }

    // Writes its input over "coded", so it also replaces the output of an earlier Encode, and
    // returns the contents of "decoded".
    Bytes Decode(std::string_view cipher, std::string_view password, const Bytes& coded,
                 TCryptClass hash = THash_RipeMD256::StaticClass())
    {
        WriteFile(Path("coded"), coded);
        Code(false, cipher, hash, password, Path("coded"), Path("decoded"));
        return ReadFile(Path("decoded"));
    }

    fs::path dir_;
};

// Coding must match files made elsewhere byte for byte in both directions, for two hashes and two
// ciphers.
TEST_F(CipherFile, GoldenFiles)
{
    struct Golden {
        const char* File;
        const char* Cipher;
        TCryptClass Hash;
        std::string Password;
        size_t Length;
    };
    // The cases cover an empty password, one with bytes above 0x7F, and tails of many sizes. A
    // 5-byte Blowfish file is shorter than one block. 16389 bytes is 2048 Blowfish blocks plus 5,
    // 8205 is 512 Rijndael blocks plus 13, and 20000 bytes is exactly 1250 blocks.
    const Golden cases[] = {
        {"rijndael_md5.bin", "Rijndael", THash_MD5::StaticClass(), "Morvel", 20000},
        {"rijndael_sha1.bin", "Rijndael", THash_SHA1::StaticClass(), "correct horse", 8205},
        {"blowfish_md5.bin", "Blowfish", THash_MD5::StaticClass(), "", 5},
        {"blowfish_sha1.bin", "Blowfish", THash_SHA1::StaticClass(), "p\xE4ssw\xF6rd", 16389},
    };
    for (const Golden& g : cases) {
        SCOPED_TRACE(g.File);
        const Bytes golden = ReadFile(fs::path(MORVEL_TEST_DATA) / "golden" / g.File);
        // The golden file length equals the plaintext length, because the format adds no header or
        // padding.
        ASSERT_EQ(golden.size(), g.Length);
        const Bytes plain = GoldenPlain(g.Length);
        // EXPECT_TRUE over == reports a mismatch without printing the thousands of bytes involved.
        EXPECT_TRUE(Encode(g.Cipher, g.Password, plain, g.Hash) == golden);
        EXPECT_TRUE(Decode(g.Cipher, g.Password, golden, g.Hash) == plain);
    }
}

// The registered name of each cipher class is what the manager looks up.
class CipherFileFormat : public CipherFile, public ::testing::WithParamInterface<CipherCase> {
protected:
    std::string Name() const { return RegisteredName(GetParam().Class); }
};

TEST_P(CipherFileFormat, EmptyFileStaysEmpty)
{
    // Empty input gives empty output both ways.
    EXPECT_TRUE(Encode(Name(), "pw", {}).empty());
    EXPECT_TRUE(Decode(Name(), "pw", {}).empty());
}

TEST_P(CipherFileFormat, ShorterThanABlockIsTheTailRuleAlone)
{
    // Keyed from "pw" as the manager keys it, so that the initial vector V is the same one.
    TRef<TCipher> cipher = NewCipher(GetParam().Class, "pw");
    const size_t b = cipher->BlockSize();
    Bytes k(cipher->InitialVector(), cipher->InitialVector() + b);
    cipher->EncryptBlock(k.data());
    // Three bytes short of a block, for example 13 bytes for a 16-byte block, so only the tail
    // rule applies: C = P xor the first bytes of E(V).
    const Bytes plain = Pattern(b - 3, 5);
    Bytes expected = plain;
    for (size_t i = 0; i < plain.size(); ++i)
        expected[i] ^= k[i];
    EXPECT_EQ(Encode(Name(), "pw", plain), expected);
}

TEST_P(CipherFileFormat, RoundTripsAndSharesLeadingBlocks)
{
    // Three 8192-byte chunks plus 5. b is a 5000-byte prefix of the same pattern with its last
    // byte flipped, so the two inputs agree on every full block before it.
    const Bytes a = Pattern(3 * 8192 + 5, 1);
    Bytes b = Pattern(5000, 1);
    b[4999] ^= 0xFF;
    const Bytes codedA = Encode(Name(), "pw", a), codedB = Encode(Name(), "pw", b);
    // The coded file has the plaintext's length.
    EXPECT_EQ(codedA.size(), a.size());
    // No random salt or vector enters the file, so the same input and password always give the
    // same output.
    EXPECT_EQ(Encode(Name(), "pw", a), codedA) << "same password, same file, same bytes";
    const size_t block = QuerySizes(GetParam().Class).BlockSize;
    EXPECT_TRUE(std::equal(codedB.begin(), codedB.begin() + block, codedA.begin()))
        << "equal first blocks give equal first cipher blocks";
    EXPECT_EQ(Decode(Name(), "pw", codedA), a);
}

TEST_P(CipherFileFormat, WrongPasswordGivesOtherBytesOfTheSameLength)
{
    const Bytes plain = Pattern(10000, 2);
    const Bytes coded = Encode(Name(), "right", plain);
    // Decoding has no check that the password is right: it gives bytes of the full length rather
    // than failing.
    const Bytes wrong = Decode(Name(), "wrong", coded);
    EXPECT_EQ(wrong.size(), plain.size());
    EXPECT_NE(wrong, plain);
}

// Each instance is named after the CipherCase name.
INSTANTIATE_TEST_SUITE_P(AllCiphers, CipherFileFormat, ::testing::ValuesIn(AllCiphers()),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace morvel
