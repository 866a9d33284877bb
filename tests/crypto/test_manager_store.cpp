/*
 * Tests how THashManager and TCipherManager write their chosen classes and cipher mode into a
 * TManagerStore under the keys Cipher, Hash and Mode, and read them back. Reading falls back to
 * the default class for unknown names, and it throws EManagerStore for unknown modes without
 * changing anything. The notification tests check that a cipher manager drops its pointer to a
 * hash manager that is destroyed, and that only the current hash manager does so.
 */
#include "crypto/managers.h"

#include <memory>

#include <gtest/gtest.h>

using namespace morvel;

TEST(ManagerStore, NothingIsWrittenForUnsetClassesAndCbc)
{
    THashManager hashes;
    TCipherManager ciphers;
    // With the mode set to CBC and no classes set, neither manager writes any entry, so the store
    // stays empty.
    ciphers.SetMode(cmCBC);
    TManagerStore store;
    hashes.WriteToStore(store);
    ciphers.WriteToStore(store);
    EXPECT_TRUE(store.empty());
}

TEST(ManagerStore, ClassesAndModeRoundTrip)
{
    THashManager hashes;
    TCipherManager ciphers;
    hashes.SetAlgorithm("Tiger");
    ciphers.SetAlgorithm("RC6");
    ciphers.SetMode(cmOFB);
    TManagerStore store;
    hashes.WriteToStore(store);
    ciphers.WriteToStore(store);
    // The store holds full class names and the mode's enumerator name, while Algorithm reads back
    // the name given to SetAlgorithm.
    const TManagerStore expected = {{"Cipher", "TCipher_RC6"}, {"Hash", "THash_Tiger"}, {"Mode", "cmOFB"}};
    EXPECT_EQ(store, expected);

    THashManager readHashes;
    TCipherManager readCiphers;
    readHashes.ReadFromStore(store);
    readCiphers.ReadFromStore(store);
    EXPECT_EQ(readHashes.Algorithm(), "Tiger");
    EXPECT_EQ(readCiphers.Algorithm(), "RC6");
    EXPECT_EQ(readCiphers.Mode(), cmOFB);
}

TEST(ManagerStore, TheStartingModeIsWrittenAndAMissingModeKeepsIt)
{
    TCipherManager written;
    TManagerStore store;
    written.WriteToStore(store);
    // A fresh cipher manager writes its starting mode cmCTS, unlike CBC above, and writes no class
    // key.
    EXPECT_EQ(store, (TManagerStore{{"Mode", "cmCTS"}}));

    TCipherManager read;
    // This store has no Mode key, so the mode stays at its starting value cmCTS.
    read.ReadFromStore({{"Cipher", "TCipher_Twofish"}});
    EXPECT_EQ(read.Mode(), cmCTS);
    EXPECT_EQ(read.Algorithm(), "Twofish");
}

TEST(ManagerStore, AnUnknownClassReadsBackAsTheDefault)
{
    TCipherManager ciphers;
    ciphers.SetAlgorithm("RC6");
    // An unknown class name does not keep the earlier RC6; the manager falls back to Blowfish.
    ciphers.ReadFromStore({{"Cipher", "TCipher_Nothing"}});
    EXPECT_EQ(ciphers.Algorithm(), "Blowfish");
}

TEST(ManagerStore, AnUnknownModeIsRefusedAndChangesNothing)
{
    TCipherManager ciphers;
    ciphers.SetAlgorithm("RC6");
    // The bad mode must be refused before anything is applied, so the Twofish entry in the same
    // store must not replace RC6.
    EXPECT_THROW(ciphers.ReadFromStore({{"Cipher", "TCipher_Twofish"}, {"Mode", "cmXYZ"}}), EManagerStore);
    EXPECT_EQ(ciphers.Algorithm(), "RC6");
    EXPECT_EQ(ciphers.Mode(), cmCTS);
}

TEST(ManagerNotification, ADestroyedHashManagerLeavesNoneAndCodingGoesOn)
{
    TCipherManager ciphers;
    auto hashes = std::make_unique<THashManager>();
    hashes->SetAlgorithm("THash_MD5");
    ciphers.SetHashManager(hashes.get());
    ciphers.InitKey("password");
    const std::string sealed = ciphers.EncodeText("attack at dawn");
    // Destroying the hash manager must clear the cipher manager's pointer. The cipher must still
    // decode with its existing key and accept a new key without a hash manager.
    hashes.reset();
    EXPECT_EQ(ciphers.HashManager(), nullptr);

    EXPECT_EQ(ciphers.DecodeText(sealed), "attack at dawn");
    EXPECT_NO_THROW(ciphers.InitKey("password"));
    EXPECT_EQ(ciphers.DecodeText(ciphers.EncodeText("attack at dawn")), "attack at dawn");
}

TEST(ManagerNotification, OnlyTheCurrentHashManagerNotifies)
{
    THashManager first;
    TCipherManager ciphers;
    {
        THashManager second;
        ciphers.SetHashManager(&second);
        // The second manager was replaced before it was destroyed, so its destruction must not
        // reset the pointer to first.
        ciphers.SetHashManager(&first);
    }
    EXPECT_EQ(ciphers.HashManager(), &first);
    {
        // A cipher manager that went first is not touched afterwards.
        TCipherManager shortLived;
        // This manager is destroyed before first, and the link from ciphers to first must survive
        // that.
        shortLived.SetHashManager(&first);
    }
    EXPECT_EQ(ciphers.HashManager(), &first);
}
