#pragma once
// The DES family, DESX, 3-Way, CAST-128, Diamond II, FROG, GOST and MISTY1
// under test, by short class name (the section names of
// data/cipher2a_vectors.txt).

#include <vector>

#include "crypto/ciphers/cast128.h"
#include "crypto/ciphers/des.h"
#include "crypto/ciphers/desx.h"
#include "crypto/ciphers/diamond.h"
#include "crypto/ciphers/frog.h"
#include "crypto/ciphers/gost.h"
#include "crypto/ciphers/misty1.h"
#include "crypto/ciphers/threeway.h"
#include "tests/crypto/test_cipher_util.h"

namespace morvel::ciphertest {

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
    };
    return all;
}

} // namespace morvel::ciphertest
