// Viewing without widgets: which encrypted file serves a name the viewer
// asks for, and decryption into memory that writes nothing to disk.

#include "app/core/encrypted_names.h"
#include "app/core/viewing_session.h"
#include "crypto/managers.h"
#include "crypto/stream.h"
#include "tests/components/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

#include <sys/stat.h>

namespace morvel::test {
namespace {

namespace fs = std::filesystem;

// The one password every encrypt() call uses, so decrypting with it gives the original text back.
constexpr const char* kPassword = "secret";

// Each test gets a fresh scratch folder and session; ciphers is declared after session, so it
// refers to the already built session's own cipher manager.
class ViewingSession : public ::testing::Test {
protected:
    ScratchFolder dir;
    TViewingSession session;
    TCipherManager& ciphers = session.CipherManager1();

    void SetUp() override
    {
        // These two names match the first keys that KeysAreTakenAndSetTogether passes back, under
        // which encrypt() made its file.
        session.HashManager1().SetAlgorithm("Message Digest 4");
        ciphers.SetAlgorithm("Blowfish");
    }

    // Writes the text to a plain file, encrypts it under the name MapOutputName gives for
    // encryption, then deletes the plain file so only the encrypted copy remains; e.g. own.htm
    // becomes own.chtm. Returns the encrypted path.
    std::string encrypt(const std::string& name, const std::string& text)
    {
        const std::string plain = dir / ("plain-" + name);
        writeFile(plain, text);
        const std::string coded = dir / MapOutputName(name, "", true);
        ciphers.InitKey(kPassword);
        ciphers.EncodeFileTo(plain, coded);
        fs::remove(plain);
        return coded;
    }
};

TEST_F(ViewingSession, DecryptsIntoMemoryOnly)
{
    const std::string coded = encrypt("letter.txt", "the words nobody else may read");
    // Counts the scratch folder's entries; an equal count before and after decrypting shows no
    // file was left behind there.
    const auto entries = [this] { return std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()); };
    const auto before = entries();
    const SecureBuffer bytes = session.Decrypt(coded, kPassword);
    EXPECT_EQ(bytes.view(), "the words nobody else may read");
    EXPECT_EQ(entries(), before);
    // A missing encrypted file throws instead of giving empty bytes.
    EXPECT_ANY_THROW(session.Decrypt(dir / "missing.cxt", kPassword));
}

// Only the first bytes, when asked: the same as the whole file's, whether
// the cut falls inside a block, on its end or past the file.
TEST_F(ViewingSession, DecryptsAndReadsNoMoreThanAsked)
{
    std::string text;
    for (int i = 0; text.size() < 1000; ++i)
        text += "line " + std::to_string(i) + "\n";
    const std::string coded = encrypt("letter.txt", text);
    writeFile(dir / "plain.txt", text);
    // Counts around Blowfish's 8-byte block: 7 ends inside the first block, 8 on its end, 9 one
    // byte into the next, and size + 5 asks past the end and must give the whole text.
    for (const std::size_t count : {std::size_t(0), std::size_t(1), std::size_t(7), std::size_t(8), std::size_t(9),
                                    std::size_t(500), text.size() - 1, text.size(), text.size() + 5}) {
        SCOPED_TRACE(count);
        EXPECT_EQ(session.Decrypt(coded, kPassword, count).view(), text.substr(0, count));
        // The same cut is checked on an unencrypted copy read through ReadPlain.
        EXPECT_EQ(TViewingSession::ReadPlain(dir / "plain.txt", count).view(), text.substr(0, count));
    }
}

TEST_F(ViewingSession, TheEncryptedFileThatServesAName)
{
    const std::string page = encrypt("page.htm", "<p>page");
    const std::string picture = encrypt("pic.jpg", "jpeg bytes");
    writeFile(dir / "own.htm", "the user's own page");
    encrypt("own.htm", "<p>encrypted namesake");
    // A folder carrying the encrypted name of folder.htm, which must not be taken as the file that
    // serves it.
    fs::create_directories(dir / "folder.chtm");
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
    for (const Case& c : cases)
        EXPECT_EQ(session.EncryptedSource(c.name), c.source) << c.why;

    // A page opened as encrypted keeps its own text though a plain namesake
    // exists, until the plain file is asked for itself.
    session.StandFor(dir / "own.htm", dir / "own.chtm");
    EXPECT_EQ(session.EncryptedSource(dir / "own.htm"), dir / "own.chtm");
    EXPECT_EQ(session.Decrypt(session.EncryptedSource(dir / "own.htm"), kPassword).view(), "<p>encrypted namesake");
    // An empty encrypted name ends the standing, and the plain own.htm on disk serves itself
    // again.
    session.StandFor(dir / "own.htm", {});
    EXPECT_EQ(session.EncryptedSource(dir / "own.htm"), "");
}

TEST_F(ViewingSession, PlainFilesAreReadWhole)
{
    // Big enough that a read returning only a first part would fail the comparison.
    const std::string big(300000, 'x');
    writeFile(dir / "big.txt", big);
    EXPECT_EQ(TViewingSession::ReadPlain(dir / "big.txt").view(), big);
    EXPECT_ANY_THROW(TViewingSession::ReadPlain(dir / "missing.txt"));
}

TEST_F(ViewingSession, ViewBytesAsksForAMissingPasswordOnce)
{
    encrypt("note.txt", "decrypted for viewing");
    writeFile(dir / "plain.txt", "plain as it is");
    session.SetWorkDir(dir / "work");
    int asked = 0;
    // askNothing only counts the call; askRight also sets the right password in the session.
    const auto askNothing = [&asked] { ++asked; };
    const auto askRight = [&] {
        ++asked;
        session.SetPassword(kPassword);
    };

    EXPECT_EQ(session.ViewBytes(dir / "plain.txt", askNothing).view(), "plain as it is");
    EXPECT_EQ(asked, 0) << "a plain file needs no password";
    // With no password set and the callback supplying none, the encrypted file fails with
    // EFileOpenError after one ask.
    EXPECT_THROW(session.ViewBytes(dir / "note.txt", askNothing), EFileOpenError);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(session.ViewBytes(dir / "note.txt", askRight).view(), "decrypted for viewing");
    EXPECT_EQ(asked, 2);
    // The password askRight set stays in the session, so the callback is not called again.
    EXPECT_EQ(session.ViewBytes(dir / "note.txt", askNothing).view(), "decrypted for viewing");
    EXPECT_EQ(asked, 2) << "the password in use is kept";
}

TEST_F(ViewingSession, ARefusedWorkFolderDecryptsNothing)
{
    encrypt("note.txt", "secret words");
    fs::create_directories(dir / "elsewhere");
    fs::create_directory_symlink(dir / "elsewhere", dir / "linked");
    // A work folder reached through a directory link is refused and its problem reported, so
    // nothing is decrypted although the password is set.
    session.SetWorkDir(dir / "linked");
    session.SetPassword(kPassword);
    EXPECT_FALSE(session.WorkDirProblem().empty());
    // While the work folder has a problem, both the readiness check and viewing throw.
    EXPECT_ANY_THROW(session.ReadyToDecrypt({}));
    EXPECT_ANY_THROW(session.ViewBytes(dir / "note.txt", {}));

    session.SetWorkDir(dir / "work");
    EXPECT_TRUE(session.WorkDirProblem().empty());
    // A usable work folder is given back with a trailing slash and lies inside the scratch folder.
    EXPECT_EQ(session.WorkDir().back(), '/');
    EXPECT_NE(session.WorkDir().find(dir.path()), std::string::npos);
    EXPECT_TRUE(session.ReadyToDecrypt({}));
    EXPECT_EQ(session.ViewBytes(dir / "note.txt", {}).view(), "secret words");
}

TEST_F(ViewingSession, KeysAreTakenAndSetTogether)
{
    const std::string coded = encrypt("k.txt", "under the first keys");
    // Hash name, cipher name and password travel together as one TSessionKeys value.
    const TSessionKeys first{"Message Digest 4", "Blowfish", SecureBuffer(std::string_view(kPassword))};
    session.SetKeys(first);
    const TSessionKeys other{"Secure Hash Algorithm 1", "Rijndael", SecureBuffer(std::string_view("other"))};
    session.SetKeys(other);
    const TSessionKeys back = session.Keys();
    EXPECT_EQ(back.HashName, "Secure Hash Algorithm 1");
    EXPECT_EQ(back.CipherName, "Rijndael");
    EXPECT_EQ(back.Password.view(), "other");
    // Under the other keys the same file decrypts to something else, so the keys set last are the
    // ones used.
    EXPECT_NE(session.ViewBytes(dir / "k.txt", {}).view(), "under the first keys");

    // Setting the first keys back restores the original text, all three parts at once.
    session.SetKeys(first);
    EXPECT_EQ(session.Keys().CipherName, "Blowfish");
    EXPECT_EQ(session.ViewBytes(dir / "k.txt", {}).view(), "under the first keys");
}

TEST_F(ViewingSession, AnEmptyPasswordIsNoPassword)
{
    encrypt("k.txt", "needs the password");
    session.SetPassword(kPassword);
    EXPECT_TRUE(session.HasPassword());
    // An empty password clears the one set, so HasPassword turns false and viewing an encrypted
    // file fails.
    session.SetPassword({});
    EXPECT_FALSE(session.HasPassword());
    EXPECT_FALSE(session.ReadyToDecrypt({}));
    EXPECT_THROW(session.ViewBytes(dir / "k.txt", {}), EFileOpenError);
}

TEST_F(ViewingSession, TheHeadIsTheStartOfWhatViewingShows)
{
    session.SetPassword(kPassword);
    const std::string text = "0123456789abcdefghijklmnopqrstuvwxyz";
    // Around the cipher's blocks: shorter than one, ending in a part block.
    for (const std::size_t size : {0u, 1u, 4u, 5u, 7u, 8u, 9u, 15u, 16u, 17u, 36u}) {
        SCOPED_TRACE(size);
        // Each size gets its own encrypted file named head plus the size, so no two share a name;
        // sizes 7, 8, 9 and 15, 16, 17 sit around the 8-byte block ends.
        const std::string coded = encrypt("head" + std::to_string(size), text.substr(0, size));
        EXPECT_EQ(session.Head(coded, 5).view(), text.substr(0, std::min<std::size_t>(size, 5)));
        // Head must agree with the first five bytes of a full Decrypt, also for sizes under five,
        // where both give the whole text.
        EXPECT_EQ(session.Head(coded, 5).view(), session.Decrypt(coded, kPassword).view().substr(0, 5));
        const std::string plain = dir / ("plain" + std::to_string(size));
        writeFile(plain, text.substr(0, size));
        EXPECT_EQ(session.Head(plain, 5).view(), text.substr(0, std::min<std::size_t>(size, 5)));
    }
}

TEST_F(ViewingSession, NoHeadWithoutAPasswordOrFromWhatIsNoRegularFile)
{
    const std::string coded = encrypt("README", "Read me first");
    // Without a password Head gives an empty result instead of throwing.
    EXPECT_TRUE(session.Head(coded, 5).empty());
    session.SetPassword(kPassword);
    EXPECT_EQ(session.Head(coded, 5).view(), "Read ");
    EXPECT_TRUE(session.Head(dir / "missing", 5).empty());
    // The scratch folder itself is a directory, not a regular file, so it gives no head.
    EXPECT_TRUE(session.Head(dir.path(), 5).empty());
    // A pipe nobody writes to would block the reader for good.
    const std::string pipe = dir / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Head returning at all shows it did not wait on the pipe, and its result must be empty.
    EXPECT_TRUE(session.Head(pipe, 5).empty());
}

} // namespace
} // namespace morvel::test
