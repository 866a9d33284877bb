// Every known-answer record of data/kat/ as a test of its own, named after
// its file and line: ciphers, hashes, checksums and string formats, with the
// record's optional fields in place of special cases (data/kat/README.md).

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "crypto/checksum.h"
#include "crypto/exceptions.h"
#include "crypto/hash.h"
#include "crypto/registry.h"
#include "crypto/string_format.h"
#include "tests/crypto/cipher_second_group.h"
#include "tests/crypto/mars_second_round.h"

namespace morvel {
namespace {

using namespace ciphertest;

struct KnownAnswer {
    std::string File; // name without the folder
    Record Fields;
    friend void PrintTo(const KnownAnswer& k, std::ostream* os) { *os << k.File << ":" << k.Fields.Line; }
};

std::vector<std::filesystem::path> VectorFiles()
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(MORVEL_TEST_DATA "/kat"))
        if (entry.path().extension() == ".txt")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

const std::vector<KnownAnswer>& AllKnownAnswers()
{
    static const std::vector<KnownAnswer> all = [] {
        std::vector<KnownAnswer> out;
        for (const auto& path : VectorFiles())
            for (Record& r : ReadRecords(path.string()))
                out.push_back({path.filename().string(), std::move(r)});
        return out;
    }();
    return all;
}

// The classes the registry leaves out.
const TCryptClass kUnlisted[] = {TCipher_SAFER::StaticClass()};

// The class a section names: the full class name as registered, or one of
// the classes the registry leaves out.
TCryptClass ClassOf(const std::string& section)
{
    if (TCryptClass cls = FindRegisteredClass(section, nullptr))
        return cls;
    for (TCryptClass cls : kUnlisted)
        if (section == cls->Name)
            return cls;
    return nullptr;
}

// ---- ciphers

Bytes EachBlockReversed(Bytes data, size_t block)
{
    for (auto at = data.begin(); data.end() - at >= static_cast<std::ptrdiff_t>(block); at += block)
        std::reverse(at, at + static_cast<std::ptrdiff_t>(block));
    return data;
}

// The schedule a record asks for in place of the one the class builds.
void ReplaceSchedule(const Record& r, TCipher& cipher, const Bytes& key)
{
    if (r.Has("Bits")) {
        uint16_t words[64];
        ASSERT_EQ(cipher.KeyScheduleSize(), static_cast<int32_t>(sizeof words));
        rc2::ExpandKey(key.data(), static_cast<int>(key.size()), std::stoi(r["Bits"]), words);
        std::memcpy(cipher.KeySchedule(), words, sizeof words);
    }
    if (r.Has("Schedule")) {
        ASSERT_EQ(r["Schedule"], "second round");
        uint32_t words[40];
        ASSERT_EQ(cipher.KeyScheduleSize(), static_cast<int32_t>(sizeof words));
        ExpandMarsSecondRound(key, words);
        std::memcpy(cipher.KeySchedule(), words, sizeof words);
    }
}

void CheckCipher(TCryptClass cls, const Record& r)
{
    const size_t block = static_cast<size_t>(QuerySizes(cls).BlockSize);
    Bytes key = FromHex(r["Key"]), in = FromHex(r["In"]), out = FromHex(r["Out"]);
    if (r.Has("Order")) {
        ASSERT_EQ(r["Order"], "big-endian");
        in = EachBlockReversed(in, block);
        out = EachBlockReversed(out, block);
    }
    if (r.Has("KeyRotation") && !key.empty())
        std::rotate(key.rbegin(), key.rbegin() + std::stol(r["KeyRotation"]) % static_cast<long>(key.size()),
                    key.rend());
    const long offset = r.Has("Offset") ? std::stol(r["Offset"]) : 0;
    const int rounds = r.Has("Rounds") ? std::stoi(r["Rounds"]) : 0;
    ASSERT_EQ(in.size(), out.size());
    ASSERT_EQ(in.size() % block, 0u);
    ASSERT_EQ(offset % static_cast<long>(block), 0);
    const Bytes zeroVector(block, 0);

    // Stream ciphers first run through Offset bytes of their keystream.
    auto keyed = [&] {
        TRef<TCipher> cipher = KeyedWithRounds(cls, key, rounds, zeroVector.data());
        ReplaceSchedule(r, *cipher, key);
        Bytes skip(block, 0);
        for (long n = 0; n < offset; n += static_cast<long>(block))
            cipher->EncryptBlock(skip.data());
        return cipher;
    };
    // Rijndael has a hardware path; the others ignore the switch.
    ForEachRijndaelPath([&](bool) {
        TRef<TCipher> cipher = keyed();
        EXPECT_EQ(ToHex(CodeBlocks(*cipher, in, true)), ToHex(out));
        EXPECT_EQ(ToHex(CodeBlocks(*keyed(), out, false)), ToHex(in));
        ExpectKeyStateWiped(*cipher, in);
    });
}

// ---- hashes and checksums

std::string Hex(const uint8_t* data, size_t size)
{
    return vectorfile::ToHex(data, size, false);
}

std::string Digest(THash& hash, const std::string& message)
{
    hash.ResetDigest();
    hash.HashData(message.data(), static_cast<int64_t>(message.size()));
    hash.FinishDigest();
    return Hex(hash.DigestBytes(), static_cast<size_t>(hash.DigestSize()));
}

void CheckHash(TCryptClass cls, const Record& r)
{
    std::string message;
    for (int i = r.Has("Repeat") ? std::stoi(r["Repeat"]) : 1; i > 0; --i)
        message += r["Text"];
    TRef<THash> hash = NewHash(cls);
    ASSERT_TRUE(hash);
    const std::string digest = Digest(*hash, message);
    if (r.Has("Out")) {
        ASSERT_EQ(digest.size(), r["Out"].size());
        EXPECT_EQ(digest, r["Out"]);
        // The digest stays readable after the finish, and the convenience
        // call gives the same bytes.
        EXPECT_EQ(Hex(hash->DigestBytes(), static_cast<size_t>(hash->DigestSize())), r["Out"]);
        const SecureBuffer bytes = HashDigest(cls, message);
        EXPECT_EQ(Hex(bytes.data(), bytes.size()), r["Out"]);
        // A reused object gives the same digest after a new reset.
        EXPECT_EQ(Digest(*hash, message), r["Out"]);
    }
    if (r.Has("Value")) {
        const auto expected = static_cast<uint32_t>(std::stoul(r["Value"], nullptr, 16));
        EXPECT_EQ(ChecksumOfBuffer(cls, message), expected);
        ASSERT_EQ(hash->DigestSize(), 4);
        const uint8_t* d = hash->DigestBytes();
        EXPECT_EQ(uint32_t(d[0]) | uint32_t(d[1]) << 8 | uint32_t(d[2]) << 16 | uint32_t(d[3]) << 24, expected);
    }
    EXPECT_TRUE(r.Has("Out") || r.Has("Value")) << "a record without an answer";
}

// ---- string formats

std::string Unescaped(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out.push_back(s[i]);
            continue;
        }
        switch (s[++i]) {
        case 'r':
            out.push_back('\r');
            break;
        case 'n':
            out.push_back('\n');
            break;
        case 't':
            out.push_back('\t');
            break;
        default:
            out.push_back(s[i]);
            break;
        }
    }
    return out;
}

void CheckStringFormat(TCryptClass cls, const Record& r)
{
    const int32_t number = AsStringFormatClass(cls)->FormatNumber();
    const std::string text = Unescaped(r["Text"]);
    const std::string data = r.Has("Data") ? FromHex<std::string>(r["Data"]) : std::string();
    if (r.Has("Error")) {
        uint32_t code = 0;
        try {
            DecodeFromFormat(text, number);
        } catch (const EStringFormat& e) {
            code = e.ErrorCode();
        }
        EXPECT_EQ(code, std::stoul(r["Error"], nullptr, 0));
        return;
    }
    EXPECT_EQ(DecodeFromFormat(text, number), data);
    if (!r.Has("Only")) {
        EXPECT_EQ(EncodeToFormat(data, number), text);
    } else {
        EXPECT_EQ(r["Only"], "decode");
    }
}

class KnownAnswers : public ::testing::TestWithParam<KnownAnswer> {};

TEST_P(KnownAnswers, Match)
{
    const Record& r = GetParam().Fields;
    const TCryptClass cls = ClassOf(r.Section);
    ASSERT_NE(cls, nullptr) << "no class " << r.Section;
    if (cls->InheritsFrom(TCipher::StaticClass()))
        CheckCipher(cls, r);
    else if (cls->InheritsFrom(THash::StaticClass()))
        CheckHash(cls, r);
    else if (cls->InheritsFrom(TStringFormat::StaticClass()))
        CheckStringFormat(cls, r);
    else
        FAIL() << r.Section << " is no cipher, hash or string format";
}

INSTANTIATE_TEST_SUITE_P(Files, KnownAnswers, ::testing::ValuesIn(AllKnownAnswers()), [](const auto& info) {
    std::string name = info.param.File.substr(0, info.param.File.rfind('.'));
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name + "_line" + std::to_string(info.param.Fields.Line);
});

// One algorithm per file; every registered cipher, hash and string format
// has its file.
TEST(KnownAnswerFiles, EachAlgorithmHasOneFile)
{
    std::map<std::string, std::set<std::string>> sectionsOfFile;
    for (const KnownAnswer& k : AllKnownAnswers())
        sectionsOfFile[k.File].insert(k.Fields.Section);
    std::set<std::string, std::less<>> covered;
    for (const auto& [file, sections] : sectionsOfFile) {
        EXPECT_EQ(sections.size(), 1u) << file;
        EXPECT_TRUE(covered.insert(*sections.begin()).second) << *sections.begin() << " has a second file " << file;
    }
    EXPECT_EQ(sectionsOfFile.size(), VectorFiles().size()) << "a file without records";

    // Sapphire II and SCOP have no published vectors; their fixed answers
    // are the self-test records. The Sapphire hash has vectors at two sizes.
    const std::set<std::string, std::less<>> without = {"TCipher_Sapphire",  "TCipher_SCOP",      "THash_Sapphire160",
                                                        "THash_Sapphire192", "THash_Sapphire224", "THash_Sapphire256",
                                                        "THash_Sapphire288"};
    const TCryptClass bases[] = {TCipher::StaticClass(), THash::StaticClass(), TStringFormat::StaticClass()};
    for (TCryptClass base : bases) {
        for (const TClassListing& line : ListRegisteredClasses(base, nullptr, lmEntry)) {
            if (line.Class != base && !without.count(line.Class->Name)) {
                EXPECT_TRUE(covered.count(line.Class->Name)) << line.Class->Name << " has no known answers";
            }
        }
    }
    EXPECT_TRUE(covered.count(TCipher_SAFER::StaticClass()->Name));
}

// Guards against losing a file or records: the files held 571 records when
// they were made one per algorithm; add to the count when adding records.
TEST(KnownAnswerFiles, NoRecordIsLost)
{
    EXPECT_GE(AllKnownAnswers().size(), 571u);
}

// Every cipher class, listed or not, answers a record of its own transform.
TEST(CipherSelfTestData, EveryCipherClassReproducesItsRecord)
{
    std::vector<TCryptClass> classes;
    for (const TClassListing& line : ListRegisteredClasses(TCipher::StaticClass(), nullptr, lmClassName))
        if (line.Class != TCipher::StaticClass())
            classes.push_back(line.Class);
    EXPECT_EQ(classes.size(), 39u);
    classes.insert(classes.end(), std::begin(kUnlisted), std::end(kUnlisted));
    ExpectSelfTestData(classes);
}

} // namespace
} // namespace morvel
