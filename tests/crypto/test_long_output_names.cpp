// Outputs whose names come up to the file system's limit of 255 bytes, in
// single-byte and in multi-byte characters: the passing names of their part
// files stay within the limit, so such a name can be written like any other.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_test_objects.h"
#include "crypto/replacing_file.h"

namespace morvel {
namespace {

using coretest::ReadFile;
using coretest::TempFolder;
using coretest::WriteFile;

const std::string kKanji = "\xE6\x97\xA5"; // three bytes in UTF-8

// A name of exactly Bytes bytes ending in ".txt": multi-byte characters as
// far as they go, then single bytes.
std::string nameOfBytes(std::size_t bytes, bool multiByte)
{
    std::string name;
    while (multiByte && name.size() + kKanji.size() + 4 <= bytes)
        name += kKanji;
    name.resize(bytes - 4, 'n');
    return name + ".txt";
}

bool validUtf8(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80             ? 1
                                   : (lead & 0xE0) == 0xC0 ? 2
                                   : (lead & 0xF0) == 0xE0 ? 3
                                   : (lead & 0xF8) == 0xF0 ? 4
                                                           : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

std::string fileNameOf(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

TEST(LongOutputNames, EveryLengthUpToTheLimitIsWritten)
{
    for (std::size_t bytes = 230; bytes <= 255; ++bytes) {
        for (const bool multiByte : {false, true}) {
            for (const bool unnamed : {true, false}) {
                for (const bool replacing : {false, true}) {
                    const std::string name = nameOfBytes(bytes, multiByte);
                    SCOPED_TRACE(std::to_string(bytes) + (multiByte ? " multi-byte" : " single-byte") +
                                 (unnamed ? ", unnamed" : ", named stand-in") + (replacing ? ", replacing" : ""));
                    ASSERT_EQ(name.size(), bytes);
                    TempFolder dir;
                    if (replacing)
                        WriteFile(dir / name, "old");
                    TReplacingFile file(dir / name, unnamed);
                    if (!file.Unnamed()) {
                        const std::string part = fileNameOf(file.TemporaryName());
                        EXPECT_LE(part.size(), 255u);
                        EXPECT_TRUE(IsReplacingTemporaryName(part)) << part;
                        EXPECT_TRUE(validUtf8(part));
                    }
                    file.Stream().WriteBuffer("new", 3);
                    ASSERT_NO_THROW(file.Commit(0600));
                    EXPECT_EQ(dir.Names(), std::vector<std::string>{name});
                    EXPECT_EQ(ReadFile(dir / name), "new");
                }
            }
        }
    }
}

// The name is cut before the character that the limit would split, also
// where a file system allows fewer bytes than 255.
TEST(LongOutputNames, APartFileNameIsCutBetweenCharacters)
{
    struct Case {
        std::string target;
        std::size_t nameMax;
    };
    const std::string japanese = nameOfBytes(247, true); // 81 characters and ".txt"
    for (const Case& c : std::vector<Case>{{japanese, 255},
                                           {japanese, 143},
                                           {japanese, 100},
                                           {std::string(255, 'a'), 255},
                                           {std::string(250, 'a') + kKanji, 255},
                                           {"short.txt", 255}}) {
        for (const uint32_t tag : {0u, 0xffffffffu}) {
            const std::string part = fileNameOf(ReplacingTemporaryName("/x", c.target, tag, c.nameMax));
            SCOPED_TRACE(std::to_string(c.target.size()) + " bytes, limit " + std::to_string(c.nameMax));
            EXPECT_LE(part.size(), c.nameMax);
            EXPECT_TRUE(IsReplacingTemporaryName(part)) << part;
            EXPECT_TRUE(validUtf8(part));
            // What is kept of the name is its beginning.
            const std::string kept = part.substr(1, part.size() - 22);
            EXPECT_EQ(c.target.compare(0, kept.size(), kept), 0);
            // ... and no more than a split character is lost.
            EXPECT_GE(kept.size() + 3, std::min(c.target.size(), c.nameMax - 22));
        }
    }
    EXPECT_EQ(ReplacingTemporaryName("/", "a", 0x12ab, 255), "/.a.000012ab.morvel-part");
}

} // namespace
} // namespace morvel
