// Viewing without widgets: which encrypted file serves a name the viewer
// asks for, and decryption into memory that writes nothing to disk.

#include "app/encrypted_names.h"
#include "app/viewing_session.h"
#include "crypto/managers.h"
#include "tests/components/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

namespace morvel::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPassword = "secret";

// Each test gets a fresh scratch folder and a cipher manager that derives keys through the hash
// manager; the session under test uses this same cipher manager, so it decodes with the algorithms
// set here.
class ViewingSession : public ::testing::Test {
protected:
    ScratchFolder dir;
    THashManager hashes;
    TCipherManager ciphers;

    void SetUp() override
    {
        // The hash manager is attached before any key is made, because InitKey in encrypt derives
        // the key through it.
        ciphers.SetHashManager(&hashes);
        hashes.SetAlgorithm("Message Digest 4");
        ciphers.SetAlgorithm("Blowfish");
    }

    // Writes Text to a plain file and encodes it under the encrypted name that MapOutputName gives
    // for Name. It then deletes the plain file and returns the encrypted path.
    std::string encrypt(const std::string& name, const std::string& text)
    {
        const std::string plain = dir / ("plain-" + name);
        writeFile(plain, text);
        const std::string coded = dir / MapOutputName(name, "", true);
        ciphers.InitKey(kPassword);
        ciphers.EncodeFileTo(plain, coded);
        // The lookup cases below depend on whether a plain file of the same name exists, so the
        // plain copy made here must not stay.
        fs::remove(plain);
        return coded;
    }
};

TEST_F(ViewingSession, DecryptsIntoMemoryOnly)
{
    const std::string coded = encrypt("letter.txt", "the words nobody else may read");
    // Counts the folder's entries, so any file that decryption left behind would change the count.
    const auto entries = [this] { return std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()); };
    const auto before = entries();
    TViewingSession session(ciphers);
    const SecureBuffer bytes = session.Decrypt(coded, kPassword);
    EXPECT_EQ(bytes.view(), "the words nobody else may read");
    EXPECT_EQ(entries(), before);
    // A missing encrypted file throws rather than yielding an empty buffer.
    EXPECT_ANY_THROW(session.Decrypt(dir / "missing.cxt", kPassword));
}

TEST_F(ViewingSession, TheEncryptedFileThatServesAName)
{
    const std::string page = encrypt("page.htm", "<p>page");
    const std::string picture = encrypt("pic.jpg", "jpeg bytes");
    // own.htm exists both plain and encrypted, to show that a plain file on disk is read as it is.
    writeFile(dir / "own.htm", "the user's own page");
    encrypt("own.htm", "<p>encrypted namesake");
    // A folder under the encrypted form of folder.htm, so a directory must not count as a source.
    fs::create_directories(dir / "folder.chtm");
    TViewingSession session(ciphers);
    struct Case {
        const char* why;
        std::string name;
        std::string source;
    };
    const std::vector<Case> cases = {
        {"a page only encrypted on disk", dir / "page.htm", page},
        {"a picture only encrypted on disk", dir / "pic.jpg", picture},
        {"a plain file on disk is read as it is", dir / "own.htm", ""},
        {"neither on disk", dir / "none.htm", ""},
        {"an encrypted name is read as it is", page, ""},
        {"a folder with the encrypted name serves nothing", dir / "folder.htm", ""},
        {"no name", "", ""},
    };
    // Each case's why text is streamed into its failure message, so a failing case names itself.
    for (const Case& c : cases)
        EXPECT_EQ(session.EncryptedSource(c.name), c.source) << c.why;

    // A page opened as encrypted keeps its own text though a plain namesake
    // exists, until the plain file is asked for itself.
    session.StandFor(dir / "own.htm", dir / "own.chtm");
    EXPECT_EQ(session.EncryptedSource(dir / "own.htm"), dir / "own.chtm");
    EXPECT_EQ(session.Decrypt(session.EncryptedSource(dir / "own.htm"), kPassword).view(), "<p>encrypted namesake");
    // An empty target ends the standing-in, so the plain namesake is no longer served from an
    // encrypted file.
    session.StandFor(dir / "own.htm", {});
    EXPECT_EQ(session.EncryptedSource(dir / "own.htm"), "");
}

TEST_F(ViewingSession, PlainFilesAreReadWhole)
{
    // 300000 bytes, to check that the whole content comes back and not only its start.
    const std::string big(300000, 'x');
    writeFile(dir / "big.txt", big);
    EXPECT_EQ(TViewingSession::ReadPlain(dir / "big.txt").view(), big);
    EXPECT_ANY_THROW(TViewingSession::ReadPlain(dir / "missing.txt"));
}

} // namespace
} // namespace morvel::test
