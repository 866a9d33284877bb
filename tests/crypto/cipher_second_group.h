/*
 * Gives the cipher tests the second group of block cipher classes as CipherCase entries, each
 * pairing a short name with a class object. KeyedWithRounds builds a cipher of one of these
 * classes, optionally overriding its round count, and keys it so a test can exercise non-default
 * rounds.
 */
#pragma once
// The second group of block ciphers under test, by short class name: the DES
// family, DESX, 3-Way, CAST-128, Diamond II, FROG, GOST, MISTY1, NewDES,
// Q128, RC2, RC5, SAFER, SHARK, Skipjack and TEA.

#include <stdexcept>
#include <vector>

#include "crypto/ciphers/cast128.h"
#include "crypto/ciphers/des.h"
#include "crypto/ciphers/desx.h"
#include "crypto/ciphers/diamond.h"
#include "crypto/ciphers/frog.h"
#include "crypto/ciphers/gost.h"
#include "crypto/ciphers/misty1.h"
#include "crypto/ciphers/newdes.h"
#include "crypto/ciphers/q128.h"
#include "crypto/ciphers/rc2.h"
#include "crypto/ciphers/rc5.h"
#include "crypto/ciphers/safer.h"
#include "crypto/ciphers/shark.h"
#include "crypto/ciphers/skipjack.h"
#include "crypto/ciphers/tea.h"
#include "crypto/ciphers/threeway.h"
#include "tests/crypto/test_cipher_util.h"

namespace morvel::ciphertest {

// The list is built once, on the first call, as a function-local static. Every caller gets the
// same list by reference, in the order written here.
inline const std::vector<CipherCase>& SecondGroupCiphers()
{
    static const std::vector<CipherCase> all = {
        {"1DES", TCipher_1DES::StaticClass()},
        {"2DES", TCipher_2DES::StaticClass()},
        {"2DDES", TCipher_2DDES::StaticClass()},
        {"3DES", TCipher_3DES::StaticClass()},
        {"3DDES", TCipher_3DDES::StaticClass()},
        {"3TDES", TCipher_3TDES::StaticClass()},
        {"DESX", TCipher_DESX::StaticClass()},
        {"3Way", TCipher_3Way::StaticClass()},
        {"Cast128", TCipher_Cast128::StaticClass()},
        {"Diamond2", TCipher_Diamond2::StaticClass()},
        {"Diamond2Lite", TCipher_Diamond2Lite::StaticClass()},
        {"FROG", TCipher_FROG::StaticClass()},
        {"Gost", TCipher_Gost::StaticClass()},
        {"Misty", TCipher_Misty::StaticClass()},
        {"NewDES", TCipher_NewDES::StaticClass()},
        {"Q128", TCipher_Q128::StaticClass()},
        {"RC2", TCipher_RC2::StaticClass()},
        {"RC5", TCipher_RC5::StaticClass()},
        {"SAFER", TCipher_SAFER::StaticClass()},
        {"SAFER_K40", TCipher_SAFER_K40::StaticClass()},
        {"SAFER_SK40", TCipher_SAFER_SK40::StaticClass()},
        {"SAFER_K64", TCipher_SAFER_K64::StaticClass()},
        {"SAFER_SK64", TCipher_SAFER_SK64::StaticClass()},
        {"SAFER_K128", TCipher_SAFER_K128::StaticClass()},
        {"SAFER_SK128", TCipher_SAFER_SK128::StaticClass()},
        {"Shark", TCipher_Shark::StaticClass()},
        {"Skipjack", TCipher_Skipjack::StaticClass()},
        {"TEA", TCipher_TEA::StaticClass()},
        {"TEAN", TCipher_TEAN::StaticClass()},
    };
    return all;
}

// A new cipher of Class with the given round count applied before keying
// (0: the class's default).
inline TRef<TCipher> KeyedWithRounds(TCryptClass cls, const Bytes& key, int rounds, const uint8_t* iv = nullptr)
{
    // The cipher is still unkeyed here, so a changed round count is in place before Init.
    TRef<TCipher> cipher = NewCipher(cls);
    if (rounds != 0) {
        // Only SAFER, TEA and RC5 classes can take a round count. SAFER and TEA go through
        // SetRounds, while RC5 exposes a public RoundCount field. Any other class throws rather
        // than quietly testing its default rounds.
        if (auto* safer = dynamic_cast<TCipher_SAFER*>(cipher.get()))
            safer->SetRounds(rounds);
        else if (auto* tea = dynamic_cast<TCipher_TEA*>(cipher.get()))
            tea->SetRounds(rounds);
        else if (auto* rc5 = dynamic_cast<TCipher_RC5*>(cipher.get()))
            rc5->RoundCount = rounds;
        else
            throw std::runtime_error("the class has no round count");
    }
    // The key length is narrowed to int32_t for Init, and the iv is passed on unchanged, including
    // nullptr.
    cipher->Init(key.data(), static_cast<int32_t>(key.size()), iv);
    return cipher;
}

} // namespace morvel::ciphertest
