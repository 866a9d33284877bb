// Class identity, class list and registry, through test-only classes kept
// apart from the library's by their own base classes.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "crypto/crc.h"
#include "crypto/exceptions.h"
#include "crypto/protection.h"
#include "crypto/registry.h"

namespace morvel {
namespace {

// Root of the test classes used for registry lookups; listings filtered by it see only the classes
// below it, not the library's own.
class TCoreReg : public TProtection {
    MORVEL_CRYPT_CLASS(TCoreReg, TProtection)
};

// Abstract, and it overrides InitRawKey, so its classes need a key.
class TCoreRegCipher : public TCoreReg {
    MORVEL_CRYPT_CLASS(TCoreRegCipher, TCoreReg)
public:
    // Pure virtual, so the class has no factory and NewProtection on its descriptor gives nothing.
    virtual int Kind() const = 0;
    // An empty override is enough: the descriptor's NeedsKey follows from overriding InitRawKey,
    // and both concrete ciphers inherit the override.
    void InitRawKey(std::string_view) override {}
};
class TCoreRegCipher_Blowfish : public TCoreRegCipher {
    MORVEL_CRYPT_CLASS(TCoreRegCipher_Blowfish, TCoreRegCipher)
public:
    int Kind() const override { return 1; }
};
class TCoreRegCipher_Square : public TCoreRegCipher {
    MORVEL_CRYPT_CLASS(TCoreRegCipher_Square, TCoreRegCipher)
public:
    int Kind() const override { return 2; }
};

class TCoreRegHash : public TCoreReg {
    MORVEL_CRYPT_CLASS(TCoreRegHash, TCoreReg)
};
class TCoreRegHash_Square : public TCoreRegHash {
    MORVEL_CRYPT_CLASS(TCoreRegHash_Square, TCoreRegHash)
};
class TCoreRegHash_Tiger : public TCoreRegHash {
    MORVEL_CRYPT_CLASS(TCoreRegHash_Tiger, TCoreRegHash)
};
// Registered under another class's name.
class TCoreRegHash_Alias : public TCoreRegHash {
    MORVEL_CRYPT_CLASS(TCoreRegHash_Alias, TCoreRegHash)
};
// Constructed, never registered.
class TCoreRegOther_Unlisted : public TCoreReg {
    MORVEL_CRYPT_CLASS(TCoreRegOther_Unlisted, TCoreReg)
};

// A separate base, so the order test sees only its own three classes and is unaffected by the
// suite's registrations.
class TCoreOrder : public TProtection {
    MORVEL_CRYPT_CLASS(TCoreOrder, TProtection)
};
class TCoreOrder_First : public TCoreOrder {
    MORVEL_CRYPT_CLASS(TCoreOrder_First, TCoreOrder)
};
class TCoreOrder_Second : public TCoreOrder {
    MORVEL_CRYPT_CLASS(TCoreOrder_Second, TCoreOrder)
};
class TCoreOrder_Third : public TCoreOrder {
    MORVEL_CRYPT_CLASS(TCoreOrder_Third, TCoreOrder)
};

// Two names that differ only in letter case: the same identity.
class TCoreClash : public TProtection {
    MORVEL_CRYPT_CLASS(TCoreClash, TProtection)
};
class TCoreClash_Name : public TCoreClash {
    MORVEL_CRYPT_CLASS(TCoreClash_Name, TCoreClash)
};
class TCORECLASH_NAME : public TCoreClash {
    MORVEL_CRYPT_CLASS(TCORECLASH_NAME, TCoreClash)
};

// Lists the registered classes under include, minus those under exclude, in the given mode, and
// keeps only each line's text; every line must carry a class.
std::vector<std::string> Texts(TCryptClass include, TCryptClass exclude, int32_t mode)
{
    std::vector<std::string> texts;
    for (const TClassListing& entry : ListRegisteredClasses(include, exclude, mode)) {
        EXPECT_NE(entry.Class, nullptr);
        texts.push_back(entry.Text);
    }
    return texts;
}

class CoreRegistry : public ::testing::Test {
protected:
    // Runs once before the suite's tests, so every test sees the same registrations, and listing
    // order follows the order of these calls.
    static void SetUpTestSuite()
    {
        RegisterClassEntry(TCoreRegCipher_Blowfish::StaticClass(), "Blowfish", "");
        // The description is stored trimmed, as the "Square=Patented" entry shows.
        RegisterClassEntry(TCoreRegCipher_Square::StaticClass(), "Square", "  Patented ");
        RegisterClassEntry(TCoreRegHash_Square::StaticClass(), "Square", "");
        // A blank name is stored as the class's short name, so this class lists as "Tiger".
        RegisterClassEntry(TCoreRegHash_Tiger::StaticClass(), "  ", ""); // blank: the short name
        // Gives the alias a display name equal to another class's full name, which the
        // lookup-order cases rely on.
        RegisterClassEntry(TCoreRegHash_Alias::StaticClass(), "TCoreRegCipher_Blowfish", "");
        // Constructing an object adds its class to the class list without registering a name for
        // it.
        MakeCrypt<TCoreRegOther_Unlisted>();
    }
};

// Independent bit-by-bit form of the identity.
uint32_t ReferenceIdentity(const std::string& name)
{
    // The fixed prefix bytes are hashed before the name, and the name is upper-cased byte by byte,
    // which makes the identity ignore letter case.
    std::string bytes = "\x2B\xFF\x03\x02\x01";
    for (char c : name)
        bytes += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A reflected CRC-32 bit loop with polynomial 0xEDB88320, started at kIdentitySeed and
    // complemented at the end.
    uint32_t c = kIdentitySeed;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    }
    return ~c;
}

TEST_F(CoreRegistry, ClassIdentity)
{
    for (const char* name : {"TCipher_Blowfish", "THash_RipeMD256", "TStringFormat_MIME64", "", "T"})
        EXPECT_EQ(ClassIdentity(std::string_view(name)), ReferenceIdentity(name)) << name;
    EXPECT_EQ(ClassIdentity("tcipher_blowfish"), ClassIdentity("TCIPHER_BLOWFISH"));
    EXPECT_NE(ClassIdentity("TCipher_Blowfish"), ClassIdentity("TCipher_Twofish"));
    EXPECT_EQ(ClassIdentity(TCoreRegHash_Tiger::StaticClass()), ReferenceIdentity("TCoreRegHash_Tiger"));
    // A null class gives identity 0.
    EXPECT_EQ(ClassIdentity(TCryptClass(nullptr)), 0u);
}

TEST_F(CoreRegistry, Descriptors)
{
    TCryptClass blowfish = TCoreRegCipher_Blowfish::StaticClass();
    EXPECT_EQ(blowfish->Name, "TCoreRegCipher_Blowfish");
    EXPECT_EQ(blowfish->Parent, TCoreRegCipher::StaticClass());
    EXPECT_TRUE(blowfish->InheritsFrom(TProtection::StaticClass()));
    EXPECT_TRUE(blowfish->InheritsFrom(TCryptObject::StaticClass()));
    // InheritsFrom is true for the class itself and each of its ancestors up to TCryptObject, and
    // false for null.
    EXPECT_TRUE(blowfish->InheritsFrom(blowfish));
    EXPECT_FALSE(blowfish->InheritsFrom(TCoreRegHash::StaticClass()));
    EXPECT_FALSE(blowfish->InheritsFrom(nullptr));
    EXPECT_EQ(TCryptObject::StaticClass()->Parent, nullptr);

    // Abstract classes have no factory; concrete ones make their own kind.
    EXPECT_EQ(TCoreRegCipher::StaticClass()->Factory, nullptr);
    EXPECT_FALSE(NewProtection(TCoreRegCipher::StaticClass()));
    TRef<TProtection> made = NewProtection(blowfish);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->ClassType(), blowfish);
    EXPECT_EQ(made->ClassName(), "TCoreRegCipher_Blowfish");

    // Overriding InitRawKey marks classes that need a key.
    EXPECT_TRUE(TCoreRegCipher_Blowfish::StaticClass()->NeedsKey);
    EXPECT_FALSE(TCoreRegHash_Tiger::StaticClass()->NeedsKey);
}

TEST_F(CoreRegistry, ShortClassName)
{
    struct Case {
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"TCipher_Blowfish", "Blowfish"},
        {"TStringFormat", "StringFormat"},          // no '_': the leading T goes
        {"TChecksum_CRC16_ZModem", "CRC16_ZModem"}, // only up to the first '_'
        {"Unprefixed", "Unprefixed"},
        {"T", ""},
        {"_x", "x"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShortClassName(std::string_view(c.name)), c.expected) << c.name;
    EXPECT_EQ(ShortClassName(TCryptClass(nullptr)), "");
}

TEST_F(CoreRegistry, Listings)
{
    TCryptClass all = TCoreReg::StaticClass();
    TCryptClass ciphers = TCoreRegCipher::StaticClass();
    TCryptClass hashes = TCoreRegHash::StaticClass();
    using L = std::vector<std::string>;

    EXPECT_EQ(Texts(ciphers, nullptr, lmDisplayName), (L{"Blowfish", "Square"}));
    // The alias lists under the name it was registered with, which is another class's full name.
    EXPECT_EQ(Texts(hashes, nullptr, lmDisplayName), (L{"Square", "Tiger", "TCoreRegCipher_Blowfish"}));
    // Excluding the hash base leaves only the two ciphers.
    EXPECT_EQ(Texts(all, hashes, lmDisplayName), (L{"Blowfish", "Square"}));
    // lmEntry joins name and description with '='; an empty description leaves a trailing '='.
    EXPECT_EQ(Texts(all, nullptr, lmEntry),
              (L{"Blowfish=", "Square=Patented", "Square=", "Tiger=", "TCoreRegCipher_Blowfish="}));
    EXPECT_EQ(Texts(all, nullptr, lmDescription), (L{"", "Patented", "", "", ""}));
    EXPECT_EQ(Texts(ciphers, nullptr, lmClassName), (L{"TCoreRegCipher_Blowfish", "TCoreRegCipher_Square"}));
    // lmShortName ignores registered names: the alias lists as "Alias", the text after its first
    // '_'.
    EXPECT_EQ(Texts(all, nullptr, lmShortName), (L{"Blowfish", "Square", "Square", "Tiger", "Alias"}));
    char hex[9];
    // lmIdentity prints the identity as eight upper-case hex digits.
    std::snprintf(hex, sizeof hex, "%08X", ReferenceIdentity("TCoreRegHash_Tiger"));
    EXPECT_EQ(Texts(TCoreRegHash_Tiger::StaticClass(), nullptr, lmIdentity), (L{hex}));
    // The class list also has classes that were only constructed.
    EXPECT_EQ(Texts(all, nullptr, lmClassList),
              (L{"TCoreRegCipher_Blowfish", "TCoreRegCipher_Square", "TCoreRegHash_Square", "TCoreRegHash_Tiger",
                 "TCoreRegHash_Alias", "TCoreRegOther_Unlisted"}));
    // Modes outside the defined set give an empty list rather than an error.
    EXPECT_EQ(Texts(all, nullptr, 7), L{});
    EXPECT_EQ(Texts(all, nullptr, -1), L{});
    // Without filters the listing holds at least our lines, with their classes.
    EXPECT_GE(ListRegisteredClasses(nullptr, nullptr, lmEntry).size(), 5u);
}

TEST_F(CoreRegistry, FindRegisteredClass)
{
    TCryptClass ciphers = TCoreRegCipher::StaticClass();
    TCryptClass hashes = TCoreRegHash::StaticClass();
    TCryptClass all = TCoreReg::StaticClass();
    struct Case {
        const char* reason;
        const char* name;
        TCryptClass base;
        TCryptClass expected;
    };
    // The cases show the lookup rules. Comparison ignores case, and a matching full class name
    // wins over a display name. Among shared display names, the first registered one wins. An
    // unregistered but constructed class can be found by its short name. Every match must lie
    // under base.
    const Case cases[] = {
        {"display name in lower case", "blowfish", ciphers, TCoreRegCipher_Blowfish::StaticClass()},
        {"class name in upper case", "TCOREREGCIPHER_BLOWFISH", ciphers, TCoreRegCipher_Blowfish::StaticClass()},
        {"shared display name, hash base", "Square", hashes, TCoreRegHash_Square::StaticClass()},
        {"shared display name, cipher base", "Square", ciphers, TCoreRegCipher_Square::StaticClass()},
        {"shared display name, first registered", "square", all, TCoreRegCipher_Square::StaticClass()},
        {"class name before display name", "TCoreRegCipher_Blowfish", all, TCoreRegCipher_Blowfish::StaticClass()},
        {"display name when the class is filtered out", "TCoreRegCipher_Blowfish", hashes,
         TCoreRegHash_Alias::StaticClass()},
        {"short name of an unregistered class", "unlisted", all, TCoreRegOther_Unlisted::StaticClass()},
        {"blank registration uses the short name", "TIGER", hashes, TCoreRegHash_Tiger::StaticClass()},
        {"outside the base", "Tiger", ciphers, nullptr},
        {"unknown", "NoSuchAlgorithm", nullptr, nullptr},
        {"empty", "", nullptr, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindRegisteredClass(c.name, c.base), c.expected) << c.reason;
}

TEST_F(CoreRegistry, FindClassByIdentityAndEntries)
{
    TCryptClass square = TCoreRegHash_Square::StaticClass();
    // Without a base, any class with that identity matches; with a base, the class must also lie
    // under it.
    EXPECT_EQ(FindClassByIdentity(ClassIdentity(square)), square);
    EXPECT_EQ(FindClassByIdentity(ClassIdentity(square), TCoreRegHash::StaticClass()), square);
    EXPECT_EQ(FindClassByIdentity(ClassIdentity(square), TCoreRegCipher::StaticClass()), nullptr);
    EXPECT_EQ(FindClassByIdentity(ClassIdentity("TCoreNoSuch_Class")), nullptr);

    std::string name = "x", description = "y";
    // For a registered class, fills in name and description and returns the class identity.
    EXPECT_EQ(GetRegisteredEntry(TCoreRegCipher_Square::StaticClass(), name, description),
              ClassIdentity(TCoreRegCipher_Square::StaticClass()));
    EXPECT_EQ(name, "Square");
    EXPECT_EQ(description, "Patented");
    // For an unregistered class, returns 0 and clears both outputs, so values from the previous
    // call do not remain.
    EXPECT_EQ(GetRegisteredEntry(TCoreRegOther_Unlisted::StaticClass(), name, description), 0u);
    EXPECT_EQ(name, "");
    EXPECT_EQ(description, "");

    EXPECT_EQ(RegisteredName(TCoreRegCipher_Square::StaticClass()), "Square");
    // An unregistered class falls back to its short name.
    EXPECT_EQ(RegisteredName(TCoreRegOther_Unlisted::StaticClass()), "Unlisted");
    EXPECT_EQ(RegisteredName(nullptr), "");
}

TEST(CoreRegistryOrder, ReRegistrationKeepsItsPlace)
{
    TCryptClass base = TCoreOrder::StaticClass();
    using L = std::vector<std::string>;
    RegisterClassEntry(TCoreOrder_First::StaticClass(), "First", "");
    RegisterClassEntry(TCoreOrder_Second::StaticClass(), "Second", "");
    RegisterClassEntry(TCoreOrder_Third::StaticClass(), " Spaced ", "  kept  ");
    // The display name keeps its spaces, while the description is trimmed.
    EXPECT_EQ(Texts(base, nullptr, lmEntry), (L{"First=", "Second=", " Spaced =kept"})); // name untrimmed

    // Registering a class again replaces its name and description in place instead of adding a new
    // line at the end.
    RegisterClassEntry(TCoreOrder_First::StaticClass(), "Renamed", "now described");
    EXPECT_EQ(Texts(base, nullptr, lmEntry), (L{"Renamed=now described", "Second=", " Spaced =kept"}));
    RegisterClassEntry(TCoreOrder_First::StaticClass(), "First", "");
    EXPECT_EQ(Texts(base, nullptr, lmDisplayName), (L{"First", "Second", " Spaced "}));

    // None, or a class outside the object tree, is not registered.
    static const TClassInfo stray{"TStray_Class", nullptr, nullptr};
    RegisterClassEntry(nullptr, "Nothing", "");
    RegisterClassEntry(&stray, "Stray", "");
    EXPECT_EQ(FindRegisteredClass("Stray"), nullptr);
    EXPECT_EQ(FindRegisteredClass("TStray_Class"), nullptr);
}

TEST(CoreRegistryClash, SecondClassWithTheSameIdentityIsRefused)
{
    // Constructing the first class puts its identity in the class list; the upper-case name hashes
    // to the same identity.
    MakeCrypt<TCoreClash_Name>();
    // Tried twice to show that the refusal repeats: the failed first attempt leaves no entry that
    // would change the second.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            MakeCrypt<TCORECLASH_NAME>();
            ADD_FAILURE() << "no exception";
        } catch (const EProtection& e) {
            EXPECT_EQ(e.ErrorCode(), 0x10002u);
            EXPECT_EQ(e.Message(), "Protection Registration Error.\nProtectionclass TCORECLASH_NAME can't be "
                                   "registered,\nTCoreClash_Name have the same Identity. Please rename the "
                                   "Class TCORECLASH_NAME.");
        }
    }
    // Registering the clashing class by name and constructing it through its descriptor are
    // refused in the same way.
    EXPECT_THROW(RegisterClassEntry(TCORECLASH_NAME::StaticClass(), "Clash", ""), EProtection);
    // Only the first class is in the class list, and neither class has a registered entry.
    EXPECT_EQ(Texts(TCoreClash::StaticClass(), nullptr, lmClassList), (std::vector<std::string>{"TCoreClash_Name"}));
    EXPECT_EQ(Texts(TCoreClash::StaticClass(), nullptr, lmEntry), std::vector<std::string>{});
    EXPECT_THROW(NewProtection(TCORECLASH_NAME::StaticClass()), EProtection);
}

} // namespace
} // namespace morvel
