#pragma once
// The second-group ciphers under test (NewDES, Q128, RC2, RC5, SAFER, SHARK,
// Skipjack, TEA) and their keying with a round count.

#include <stdexcept>
#include <vector>

#include "crypto/ciphers/newdes.h"
#include "crypto/ciphers/q128.h"
#include "crypto/ciphers/rc2.h"
#include "crypto/ciphers/rc5.h"
#include "crypto/ciphers/safer.h"
#include "crypto/ciphers/shark.h"
#include "crypto/ciphers/skipjack.h"
#include "crypto/ciphers/tea.h"
#include "tests/crypto/test_cipher_util.h"

// Own namespace, so that helpers of other cipher tests in the same suite
// never clash with these.
namespace morvel::ciphertest2b {

using namespace ciphertest;

inline const std::vector<CipherCase>& SecondGroupB()
{
    static const std::vector<CipherCase> all = {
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
    TRef<TCipher> cipher = NewCipher(cls);
    if (rounds != 0) {
        if (auto* safer = dynamic_cast<TCipher_SAFER*>(cipher.get()))
            safer->SetRounds(rounds);
        else if (auto* tea = dynamic_cast<TCipher_TEA*>(cipher.get()))
            tea->SetRounds(rounds);
        else if (auto* rc5 = dynamic_cast<TCipher_RC5*>(cipher.get()))
            rc5->RoundCount = rounds;
        else
            throw std::runtime_error("the class has no round count");
    }
    cipher->Init(key.data(), static_cast<int32_t>(key.size()), iv);
    return cipher;
}

} // namespace morvel::ciphertest2b
