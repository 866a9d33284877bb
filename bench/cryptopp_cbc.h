#pragma once
// Crypto++ CBC coders, the peers of the ciphers OpenSSL lacks; shared by the
// in-process benchmark and the whole-process file coder.

#include <cstdint>
#include <memory>
#include <string>

#include <cryptopp/3way.h>
#include <cryptopp/algparam.h>
#include <cryptopp/argnames.h>
#include <cryptopp/cast.h>
#include <cryptopp/gost.h>
#include <cryptopp/idea.h>
#include <cryptopp/mars.h>
#include <cryptopp/modes.h>
#include <cryptopp/rc5.h>
#include <cryptopp/rc6.h>
#include <cryptopp/shark.h>
#include <cryptopp/skipjack.h>
#include <cryptopp/square.h>
#include <cryptopp/tea.h>
#include <cryptopp/twofish.h>

namespace morvel::bench {

// A zero vector; Rounds 0 keeps the cipher's default.
template <class T>
std::unique_ptr<CryptoPP::SymmetricCipher> MakeCryptoppCbc(bool encrypt, const uint8_t* key, unsigned keyLength,
                                                           int rounds)
{
    const uint8_t iv[T::BLOCKSIZE] = {};
    std::unique_ptr<CryptoPP::SymmetricCipher> mode;
    if (encrypt)
        mode = std::make_unique<typename CryptoPP::CBC_Mode<T>::Encryption>();
    else
        mode = std::make_unique<typename CryptoPP::CBC_Mode<T>::Decryption>();
    const CryptoPP::ConstByteArrayParameter vector(iv, sizeof iv);
    if (rounds)
        mode->SetKey(key, keyLength,
                     CryptoPP::MakeParameters(CryptoPP::Name::Rounds(), rounds)(CryptoPP::Name::IV(), vector, true));
    else
        mode->SetKey(key, keyLength, CryptoPP::MakeParameters(CryptoPP::Name::IV(), vector));
    return mode;
}

// The Crypto++ peer of a cipher by this library's display name, keyed with
// the first key bytes it takes; none where Crypto++ is not the peer. Rounds
// follow this library's defaults so both do the same work.
inline std::unique_ptr<CryptoPP::SymmetricCipher> CryptoppCbc(const std::string& name, bool encrypt, const uint8_t* key)
{
    using namespace CryptoPP;
    struct Entry {
        const char* Name;
        std::unique_ptr<SymmetricCipher> (*Make)(bool, const uint8_t*, unsigned, int);
        unsigned KeyLength;
        int Rounds;
    };
    static const Entry table[] = {
        {"Square", MakeCryptoppCbc<Square>, 16, 0},    {"3Way", MakeCryptoppCbc<ThreeWay>, 12, 0},
        {"RC5", MakeCryptoppCbc<RC5>, 32, 12},         {"Gost", MakeCryptoppCbc<GOST>, 32, 0},
        {"TEA", MakeCryptoppCbc<TEA>, 16, 16},         {"TEA extended", MakeCryptoppCbc<XTEA>, 16, 16},
        {"RC6", MakeCryptoppCbc<RC6>, 32, 20},         {"IDEA", MakeCryptoppCbc<IDEA>, 16, 0},
        {"Cast 256", MakeCryptoppCbc<CAST256>, 32, 0}, {"Skipjack", MakeCryptoppCbc<SKIPJACK>, 10, 0},
        {"Twofish", MakeCryptoppCbc<Twofish>, 32, 0},  {"Mars", MakeCryptoppCbc<MARS>, 32, 0},
        {"Shark", MakeCryptoppCbc<SHARK>, 16, 0},
    };
    for (const Entry& e : table)
        if (name == e.Name)
            return e.Make(encrypt, key, e.KeyLength, e.Rounds);
    return nullptr;
}

} // namespace morvel::bench
