// Registry display names and descriptions of the second group of block
// ciphers, and their lookup by display name.

#include <gtest/gtest.h>

#include "crypto/registry.h"
#include "tests/crypto/cipher_second_group.h"

namespace morvel {
namespace {

// For each of the fourteen second-group cipher classes, checks that its registry entry has the
// expected display name and description. It also checks that looking up that display name under
// the TCipher base class gives back the same class. Only Misty 1 expects a description, and all
// the others expect an empty one. GetRegisteredEntry must return nonzero, and the streamed class
// Name shows which class failed. The name and description strings are declared inside the loop, so
// each class is read into fresh strings.
TEST(CipherRegistryNames, DisplayNamesAndDescriptions)
{
    for (auto [cls, name, description] : {std::tuple{TCipher_3Way::StaticClass(), "3Way", ""},
                                          {TCipher_Cast128::StaticClass(), "Cast 128", ""},
                                          {TCipher_1DES::StaticClass(), "DES Single 8byte", ""},
                                          {TCipher_2DES::StaticClass(), "DES Double 8byte", ""},
                                          {TCipher_2DDES::StaticClass(), "DES Double 16byte", ""},
                                          {TCipher_3DES::StaticClass(), "DES Triple 8byte", ""},
                                          {TCipher_3DDES::StaticClass(), "DES Triple 16byte", ""},
                                          {TCipher_3TDES::StaticClass(), "DES Triple 24byte", ""},
                                          {TCipher_DESX::StaticClass(), "DESX", ""},
                                          {TCipher_Diamond2::StaticClass(), "Diamond II", ""},
                                          {TCipher_Diamond2Lite::StaticClass(), "Diamond II Lite", ""},
                                          {TCipher_FROG::StaticClass(), "FROG", ""},
                                          {TCipher_Gost::StaticClass(), "Gost", ""},
                                          {TCipher_Misty::StaticClass(), "Misty 1", "free for non-commercial"}}) {
        std::string n, d;
        EXPECT_NE(GetRegisteredEntry(cls, n, d), 0u) << cls->Name;
        EXPECT_EQ(n, name);
        EXPECT_EQ(d, description);
        EXPECT_EQ(FindRegisteredClass(name, TCipher::StaticClass()), cls);
    }
}

} // namespace
} // namespace morvel
