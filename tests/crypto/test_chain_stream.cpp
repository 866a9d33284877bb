// Chain streams, chain vectors and the password manager.

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "chain_test_util.h"
#include "crypto/bit_ops.h"
#include "crypto/chain_stream.h"
#include "crypto/crc.h"
#include "crypto/exceptions.h"
#include "crypto/password_manager.h"
#include "crypto/random.h"
#include "crypto/registry.h"
#include "crypto/stream.h"

namespace morvel {
namespace {

using chaintest::ChainClasses;
using chaintest::KeyedChain;
using chaintest::ManagerSlotsGuard;

// Every load and save error code in these tests is the protection area bits ORed with a small
// number; the tests compare ErrorCode() against this value.
constexpr uint32_t kCode(uint32_t code)
{
    return kProtectionArea | code;
}

// Writes Chain into a memory stream and returns its bytes; a null chain is allowed and gives the
// two-byte empty stream.
std::string Saved(TProtection* chain)
{
    TMemoryStream stream;
    EXPECT_TRUE(SaveToStream(chain, &stream));
    return std::string(stream.View());
}

// Given, when its classes match the stream, is the chain that gets returned and takes the vectors;
// otherwise a new chain is built.
TRef<TProtection> Loaded(std::string_view bytes, TProtection* given = nullptr)
{
    TMemoryStream stream(bytes);
    return LoadFromStream(given, &stream);
}

// The ErrorCode of what loading Bytes raises; 0 when it loads.
uint32_t LoadError(std::string_view bytes, TProtection* given = nullptr)
{
    try {
        Loaded(bytes, given);
    } catch (const EProtection& e) {
        return e.ErrorCode();
    }
    return 0;
}

// Source and destination are the same memory stream, so the coded text replaces Plain in place;
// tests compare two chains' outputs on the same input.
std::string Encoded(TProtection* chain, std::string_view plain)
{
    TMemoryStream stream(plain);
    chain->ProcessStream(&stream, &stream, actEncode);
    return std::string(stream.View());
}

// A chain stream written by hand, with a right CRC: one record.
std::string HandMadeStream(uint32_t identity, uint32_t length, std::string_view vector)
{
    // Head byte 1 is the record count and 0xFE its complement (count XOR 0xFF); the eight letters
    // fill the 4-byte salt and 4-byte check fields.
    std::string bytes = {'\x01', '\xFE', 'r', 'a', 'n', 'd', 'c', 'h', 'e', 'k'};
    char field[4];
    StoreLE32(field, identity);
    bytes.append(field, 4);
    StoreLE32(field, length);
    bytes.append(field, 4);
    bytes += vector;
    // 0x7A93 ^ 0xFFFF is 0x856C, the same seed the layout test uses; the CRC covers every byte
    // written before it.
    const uint16_t crc = Crc16Update(0x7A93 ^ 0xFFFF, bytes.data(), static_cast<int64_t>(bytes.size()));
    StoreLE16(field, crc);
    bytes.append(field, 2);
    return bytes;
}

// Each test in this fixture runs with its own ManagerSlotsGuard, built before the test body and
// destroyed after it.
class ChainStream : public ::testing::Test {
protected:
    ManagerSlotsGuard guard;
};

TEST_F(ChainStream, ChainOfNoneIsTwoBytesAndLoadsAsNone)
{
    // An empty chain is a count of 0 followed by its complement 0xFF, and loading those two bytes
    // gives no chain.
    EXPECT_EQ(Saved(nullptr), std::string("\x00\xFF", 2));
    EXPECT_EQ(Loaded(std::string("\x00\xFF", 2)), nullptr);
}

TEST_F(ChainStream, LayoutOfASavedChain)
{
    TRef<TProtection> chain = KeyedChain("secret");
    // Records begin at offset 10, 8 bytes each with empty vectors, so identities sit at 10, 18 and
    // 26 and the CRC at 34 = 2 + 4 + 4 + 24.
    const std::string bytes = Saved(chain.get());
    // head, salt, check, three records of 8 bytes with empty vectors, CRC
    ASSERT_EQ(bytes.size(), 2u + 4 + 4 + 3 * 8 + 2);
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 3);
    EXPECT_EQ(static_cast<uint8_t>(bytes[1]), 0xFC);
    EXPECT_EQ(LoadLE32(bytes.data() + 10), ClassIdentity(TCipher_Blowfish::StaticClass()));
    EXPECT_EQ(LoadLE32(bytes.data() + 18), ClassIdentity(TCompress_ZLIB::StaticClass()));
    EXPECT_EQ(LoadLE32(bytes.data() + 26), ClassIdentity(TCipher_Rijndael::StaticClass()));
    EXPECT_EQ(LoadLE16(bytes.data() + 34), Crc16Update(0x856C, bytes.data(), 34));
    // The salt is drawn anew for each save.
    EXPECT_NE(bytes.substr(2, 4), Saved(chain.get()).substr(2, 4));
}

TEST_F(ChainStream, RoundTripBuildsAnEqualChainWithItsVectors)
{
    TRef<TProtection> chain = KeyedChain("secret");
    chain->SetVectorText("8 bytes!");
    const std::string bytes = Saved(chain.get());

    TRef<TPasswordManager> manager = DefaultPasswordManager();
    // The password has to be in the key slot before loading, because no chain is given and a new
    // keyed chain must be built.
    manager->SetPassword(kPasswordKeyIndex, "secret");
    TRef<TProtection> loaded = Loaded(bytes);
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded.get(), chain.get());
    EXPECT_EQ(ChainClasses(loaded.get()), "TCipher_Blowfish TCompress_ZLIB TCipher_Rijndael");
    EXPECT_EQ(loaded->VectorText(), "8 bytes!");
    // Equal vector text and equal coded output show the rebuilt chain has the same keys and
    // vectors, not only the same classes.
    EXPECT_EQ(GetIV(loaded.get()), GetIV(chain.get()));
    const std::string plain(3000, 'q');
    EXPECT_EQ(Encoded(loaded.get(), plain), Encoded(chain.get(), plain));
    // A password taken from the manager does not stay there.
    EXPECT_EQ(manager->GetPassword(kPasswordKeyIndex), "");
}

TEST_F(ChainStream, AMatchingChainIsReusedAndTakesTheVectors)
{
    TRef<TProtection> chain = KeyedChain("secret");
    chain->SetVectorText("8 bytes!");
    const std::string bytes = Saved(chain.get());
    TRef<TProtection> other = KeyedChain("secret");
    // Unlike the replacing case below, no password is put into the manager before this load.
    TRef<TProtection> loaded = Loaded(bytes, other.get());
    EXPECT_EQ(loaded.get(), other.get());
    EXPECT_EQ(other->VectorText(), "8 bytes!");
}

TEST_F(ChainStream, AChainOfOtherClassesIsReplaced)
{
    TRef<TProtection> chain = KeyedChain("secret");
    // A single ZLIB object does not match the saved three classes, so the load builds a new chain,
    // which needs the password set here.
    TRef<TProtection> other = NewProtection(TCompress_ZLIB::StaticClass());
    DefaultPasswordManager()->SetPassword(kPasswordKeyIndex, "secret");
    TRef<TProtection> loaded = Loaded(Saved(chain.get()), other.get());
    EXPECT_NE(loaded.get(), other.get());
    EXPECT_EQ(ChainClasses(loaded.get()), ChainClasses(chain.get()));
}

TEST_F(ChainStream, WrongPasswordIsRefused)
{
    const std::string bytes = Saved(KeyedChain("secret").get());
    // A wrong password gives code 9; with no name slot set, the message calls the object
    // "Protection Chain".
    DefaultPasswordManager()->SetPassword(kPasswordKeyIndex, "guess");
    try {
        Loaded(bytes);
        FAIL() << "loaded under a wrong password";
    } catch (const EProtection& e) {
        EXPECT_EQ(e.ErrorCode(), kCode(9));
        EXPECT_STREQ(e.what(), "Can't load Protection Chain, Password are invalid.");
    }
}

TEST_F(ChainStream, MessagesNameWhatTheManagerSaysIsLoading)
{
    const std::string bytes = Saved(KeyedChain("secret").get());
    TRef<TPasswordManager> manager = DefaultPasswordManager();
    // The name slot replaces the default object name in the error text.
    manager->SetPassword(kPasswordNameIndex, "Test Vault");
    manager->SetPassword(kPasswordKeyIndex, "guess");
    try {
        Loaded(bytes);
        FAIL();
    } catch (const EProtection& e) {
        EXPECT_STREQ(e.what(), "Can't load Test Vault, Password are invalid.");
    }
}

TEST_F(ChainStream, EveryChangedByteIsDetected)
{
    const std::string bytes = Saved(KeyedChain("secret").get());
    // Each byte is flipped with 0x5A in turn: the head gives format code 4, and salt, check,
    // identities and CRC give code 7. Length fields lie where (i - 10) % 8 is 4 to 7 before the
    // CRC, e.g. bytes 14 to 17 of the first record. For i below 10 the unsigned i - 10 wraps, and
    // only the i >= 10 test keeps those bytes out of the length branch.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::string changed = bytes;
        changed[i] = static_cast<char>(changed[i] ^ 0x5A);
        const uint32_t code = LoadError(changed);
        if (i < 2)
            EXPECT_EQ(code, kCode(4)) << "byte " << i;
        else if ((i - 10) % 8 >= 4 && i >= 10 && i < bytes.size() - 2)
            // a length field: too long, past the end, or out of step
            EXPECT_TRUE(code == kCode(5) || code == kCode(4) || code == kCode(7)) << "byte " << i;
        else
            EXPECT_EQ(code, kCode(7)) << "byte " << i;
    }
}

TEST_F(ChainStream, EveryTruncationIsAFormatError)
{
    TRef<TProtection> chain = KeyedChain("secret");
    chain->SetVectorText("8 bytes!");
    // The vector text is set so the records carry vector bytes; every prefix shorter than the
    // whole stream, including the empty one, must give format code 4.
    const std::string bytes = Saved(chain.get());
    for (std::size_t n = 0; n < bytes.size(); ++n)
        EXPECT_EQ(LoadError(bytes.substr(0, n)), kCode(4)) << "length " << n;
}

TEST_F(ChainStream, HandMadeStreams)
{
    const uint32_t zlib = ClassIdentity(TCompress_ZLIB::StaticClass());
    struct Case {
        const char* Why;
        std::string Bytes;
        uint32_t Code;
    };
    // A code of 0 marks a stream whose format is accepted; 0x1000000 is over the length limit
    // (code 5), while 0xFFFFFF passes the limit but runs past the three bytes that follow (code
    // 4). The two-byte head needs 0xFE after a count of 1, not 0x00.
    const std::vector<Case> cases = {
        {"well formed", HandMadeStream(zlib, 0, ""), 0},
        {"identity of no registered class", HandMadeStream(0xDEADBEEF, 0, ""), kCode(10)},
        {"identity of a class that is no coding object",
         HandMadeStream(ClassIdentity(TPasswordManager::StaticClass()), 0, ""), kCode(10)},
        {"vector longer than allowed", HandMadeStream(zlib, 0x1000000, ""), kCode(5)},
        {"vector longer than the stream", HandMadeStream(zlib, 0xFFFFFF, "abc"), kCode(4)},
        {"head whose high byte is wrong", std::string("\x01\x00", 2), kCode(4)},
        {"empty stream", "", kCode(4)},
    };
    for (const Case& c : cases) {
        // The password check of a hand-made stream fails; a chain without
        // keyed objects then still fails it, so only the code matters here.
        const uint32_t code = LoadError(c.Bytes);
        if (c.Code == 0)
            EXPECT_EQ(code, kCode(9)) << c.Why; // the made-up check cannot match
        else
            EXPECT_EQ(code, c.Code) << c.Why;
    }
}

TEST_F(ChainStream, TooManyObjects)
{
    TRef<TProtection> chain;
    // Each new ZLIB object is placed in front of the chain so far, giving 255 objects, the most a
    // one-byte count holds.
    for (int i = 0; i < 255; ++i)
        chain = NewProtection(TCompress_ZLIB::StaticClass(), {}, chain.get());
    const std::string bytes = Saved(chain.get());
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 255);
    TRef<TProtection> loaded = Loaded(bytes);
    int count = 0;
    for (TProtection* p = loaded.get(); p; p = p->ChainedProtection())
        ++count;
    EXPECT_EQ(count, 255);

    // A 256th object makes saving fail with code 6, and the stream stays empty, so nothing is
    // written before the count is checked.
    chain = NewProtection(TCompress_ZLIB::StaticClass(), {}, chain.get());
    TMemoryStream stream;
    try {
        SaveToStream(chain.get(), &stream);
        FAIL();
    } catch (const EProtection& e) {
        EXPECT_EQ(e.ErrorCode(), kCode(6));
    }
    EXPECT_EQ(stream.Size(), 0);
}

TEST_F(ChainStream, NestedGeneratorsLoadInReasonableTime)
{
    // Each generator runs the chain below it whenever it restarts; a restart
    // that reloaded the chain would take exponential time here.
    TRef<TProtection> chain;
    SecureBuffer key;
    // Each LFSR generator gets a raw key derived from the previous one with "p", and wraps the
    // generators made before it.
    for (int i = 0; i < 24; ++i) {
        key = chaintest::NextKey(key, "p");
        TRef<TProtection> random = NewProtection(TRandom_LFSR::StaticClass(), {}, chain.get());
        random->InitRawKey(key.view());
        chain = random;
    }
    const std::string bytes = Saved(chain.get());
    DefaultPasswordManager()->SetPassword(kPasswordKeyIndex, "p");
    TRef<TProtection> loaded = Loaded(bytes);
    ASSERT_NE(loaded, nullptr);
    const std::string plain(100, 'n');
    EXPECT_EQ(Encoded(loaded.get(), plain), Encoded(chain.get(), plain));
}

TEST_F(ChainStream, NoStream)
{
    // The unary plus turns both captureless lambdas into function pointers so they can share one
    // initializer list; a null stream gives code 3 for saving and loading alike.
    for (auto run : {+[] { SaveToStream(nullptr, nullptr); }, +[] { LoadFromStream(nullptr, nullptr); }}) {
        try {
            run();
            FAIL();
        } catch (const EProtection& e) {
            EXPECT_EQ(e.ErrorCode(), kCode(3));
        }
    }
}

// --- Vectors ----------------------------------------------------------------

TEST_F(ChainStream, VectorTextOfAChain)
{
    TRef<TProtection> chain = KeyedChain("secret");
    EXPECT_EQ(GetIV(chain.get()), "") << "saved vectors give the empty text";

    // RandomizeIV and SetIV return the text that was current before; the empty text stands for the
    // saved vectors.
    const std::string old = RandomizeIV(chain.get(), fmtHEX);
    EXPECT_EQ(old, "");
    const std::string randomized = GetIV(chain.get(), fmtHEX);
    ASSERT_NE(randomized, "");
    EXPECT_EQ(SetIV(chain.get(), "", fmtHEX), randomized);
    EXPECT_EQ(GetIV(chain.get()), "") << "the empty text restores the saved vectors";

    SetIV(chain.get(), randomized, fmtHEX);
    EXPECT_EQ(GetIV(chain.get(), fmtHEX), randomized);
}

TEST_F(ChainStream, VectorTextOfAnotherChainIsRefusedWithoutChange)
{
    TRef<TProtection> chain = KeyedChain("secret");
    RandomizeIV(chain.get());
    const std::string text = GetIV(chain.get(), fmtCopy);
    TRef<TProtection> target = KeyedChain("other");
    // Tail holds the target's second object (ZLIB, then Rijndael), a chain with fewer objects than
    // the text was made for.
    TRef<TProtection> tail(target->ChainedProtection()); // ZLIB -> Rijndael
    // Text one byte short, and text cut to seven bytes, must both be refused with code 8.
    for (const std::string& bad : {text.substr(0, text.size() - 1), text.substr(0, 7)}) {
        try {
            SetIV(target.get(), bad, fmtCopy);
            FAIL();
        } catch (const EProtection& e) {
            EXPECT_EQ(e.ErrorCode(), kCode(8));
        }
    }
    try {
        SetIV(tail.get(), text, fmtCopy);
        FAIL();
    } catch (const EProtection& e) {
        EXPECT_EQ(e.ErrorCode(), kCode(8));
    }
    // After the three refusals the target still shows the empty text, so a refused SetIV changes
    // nothing.
    EXPECT_EQ(GetIV(target.get()), "");
}

// --- Password manager -------------------------------------------------------

class TChainTest_Manager : public TPasswordManager {
    MORVEL_CRYPT_CLASS(TChainTest_Manager, TPasswordManager)

public:
    // Answers are handed out in order; once they run out, AskPassword gives the empty password.
    std::vector<std::string> Answers; // what AskPassword gives, in turn
    bool Refuse = false;
    int Asked = 0;
    int Retries = 0; // how many retries to grant

    bool AskPassword(std::string& password) override
    {
        if (Refuse)
            return false;
        password = Asked < static_cast<int>(Answers.size()) ? Answers[Asked] : "";
        ++Asked;
        return true;
    }
    // Returns true and then counts down, so Retries = 1 grants one retry and then refuses; the
    // count goes negative after that.
    bool AskRetry(const std::exception&, TStream*, TCryptObject*) override { return Retries-- > 0; }
};

TEST(PasswordManager, SlotsKeepTheFirstValueUntilCleared)
{
    TRef<TPasswordManager> m = MakeCrypt<TPasswordManager>();
    // A filled slot keeps its value until the empty string clears it; slots 5 and -1 are not
    // stored, so reading slot 5 gives the empty string.
    m->SetPassword(1, "first");
    m->SetPassword(1, "second");
    EXPECT_EQ(m->GetPassword(1), "first");
    m->SetPassword(1, "");
    m->SetPassword(1, "second");
    EXPECT_EQ(m->GetPassword(1), "second");
    m->SetPassword(5, "x");
    m->SetPassword(-1, "x");
    EXPECT_EQ(m->GetPassword(5), "");
    m->SetLoadingObject(m.get());
    m->SetRetryCount(3);
    // ClearPasswords also resets the loading object and retry count; the base AskPassword returns
    // true and leaves the password untouched.
    m->ClearPasswords();
    EXPECT_EQ(m->GetPassword(1), "");
    EXPECT_EQ(m->LoadingObject(), nullptr);
    EXPECT_EQ(m->RetryCount(), 0);
    std::string password = "unchanged";
    EXPECT_TRUE(m->AskPassword(password));
    EXPECT_EQ(password, "unchanged");
}

TEST(PasswordManager, DefaultsFormAStack)
{
    TRef<TPasswordManager> base = DefaultPasswordManager();
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(DefaultPasswordManager(), base);
    EXPECT_NE(base->PasswordCache(), nullptr);
    EXPECT_NE(base->ChainCache(), nullptr);
    {
        // Creating a manager makes it the default; destroying one from the middle of the stack
        // keeps the newest as default, and when both are gone the base comes back.
        TRef<TPasswordManager> outer = MakeCrypt<TChainTest_Manager>();
        outer->Create();
        EXPECT_EQ(DefaultPasswordManager(), outer);
        {
            TRef<TPasswordManager> inner = MakeCrypt<TChainTest_Manager>();
            inner->Create();
            EXPECT_EQ(DefaultPasswordManager(), inner);
            outer.reset(); // leaves the middle of the stack
            EXPECT_EQ(DefaultPasswordManager(), inner);
        }
        EXPECT_EQ(DefaultPasswordManager(), base);
    }
    EXPECT_EQ(DefaultPasswordManager(), base);
}

TEST(PasswordManager, AskedPasswordRefusalAndRetry)
{
    const std::string bytes = Saved(KeyedChain("secret").get());
    TRef<TChainTest_Manager> m = MakeCrypt<TChainTest_Manager>();
    m->Create();

    m->Answers = {"secret"};
    EXPECT_NE(Loaded(bytes), nullptr);
    EXPECT_EQ(m->Asked, 1);

    m->Asked = 0;
    // With no retry granted, a wrong first answer gives code 9; with one retry the second answer
    // "secret" loads, after two questions and one retry.
    m->Answers = {"guess", "secret"};
    EXPECT_EQ(LoadError(bytes), kCode(9)) << "no retry granted";
    m->Asked = 0;
    m->Retries = 1;
    EXPECT_NE(Loaded(bytes), nullptr) << "the second attempt asks again";
    EXPECT_EQ(m->Asked, 2);
    EXPECT_EQ(m->RetryCount(), 1);

    // Both a refused question and an aborted manager give code 11, while an empty chain loads
    // without any question.
    m->Refuse = true;
    EXPECT_EQ(LoadError(bytes), kCode(11));
    m->Refuse = false;
    m->SetAborted(true);
    EXPECT_EQ(LoadError(bytes), kCode(11));
    m->SetAborted(false);
    EXPECT_EQ(LoadError(std::string("\x00\xFF", 2)), 0u);
}

TEST(PasswordManager, CachesKnowTheUser)
{
    TRef<TPasswordCache> cache = MakeCrypt<TPasswordCache>();
    // The cache's user name must equal the passwd entry for the process's user id; Lookup and
    // Store give 0 here, and the chain cache leaves Chain null.
    const passwd* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(cache->UserName(), entry->pw_name);
    std::string password;
    EXPECT_EQ(cache->Lookup("x", password), 0);
    EXPECT_EQ(cache->Store("x", "y"), 0);
    cache->SetMode(1);
    EXPECT_EQ(cache->Mode(), 1u);
    TRef<TChainCache> chains = MakeCrypt<TChainCache>();
    TRef<TProtection> chain;
    EXPECT_EQ(chains->Lookup("x", chain), 0);
    EXPECT_EQ(chain, nullptr);
}

} // namespace
} // namespace morvel
