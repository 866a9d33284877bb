#pragma once
// Peer implementations of the ciphers, for side-by-side throughput only:
// OpenSSL's libcrypto where it has the cipher, Crypto++ for the rest. Each
// peer codes CBC, whose serial chain is the same as cmCTS's: one block
// function and one xor between a block and the next.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#ifdef MORVEL_BENCH_OPENSSL
#include <openssl/evp.h>
#include <openssl/provider.h>
#endif

#ifdef MORVEL_BENCH_CRYPTOPP
#include "bench/cryptopp_cbc.h"
#endif

namespace morvel::bench {

// Codes a buffer in place, continuing the chain of the previous call.
using PeerCoder = std::function<void(uint8_t* data, size_t size)>;

struct Peer {
    std::string Library; // empty: no peer
    std::function<PeerCoder(bool encrypt)> Make;
};

inline const uint8_t* PeerKey()
{
    static const auto key = [] {
        std::vector<uint8_t> k(64);
        for (size_t i = 0; i < k.size(); ++i)
            k[i] = static_cast<uint8_t>(i * 37 + 11);
        return k;
    }();
    return key.data();
}

#ifdef MORVEL_BENCH_OPENSSL
// Key and vector lengths are the cipher's defaults, except where KeyLength
// is given (the key length does not change these ciphers' speed).
inline Peer OpenSsl(const char* name, int keyLength = 0)
{
    return {"OpenSSL", [name, keyLength](bool encrypt) -> PeerCoder {
                static OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
                static OSSL_PROVIDER* standard = OSSL_PROVIDER_load(nullptr, "default");
                (void)legacy;
                (void)standard;
                EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, name, nullptr);
                if (!cipher)
                    return {};
                std::shared_ptr<EVP_CIPHER_CTX> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
                uint8_t iv[EVP_MAX_IV_LENGTH] = {};
                EVP_CipherInit_ex2(ctx.get(), cipher, nullptr, nullptr, encrypt ? 1 : 0, nullptr);
                if (keyLength)
                    EVP_CIPHER_CTX_set_key_length(ctx.get(), keyLength);
                EVP_CipherInit_ex2(ctx.get(), nullptr, PeerKey(), iv, encrypt ? 1 : 0, nullptr);
                EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
                EVP_CIPHER_free(cipher);
                return [ctx](uint8_t* data, size_t size) {
                    int written = 0;
                    EVP_CipherUpdate(ctx.get(), data, &written, data, static_cast<int>(size));
                };
            }};
}
#else
inline Peer OpenSsl(const char*, int = 0)
{
    return {};
}
#endif

#ifdef MORVEL_BENCH_CRYPTOPP
inline Peer CryptoPP(const std::string& name)
{
    if (!CryptoppCbc(name, true, PeerKey()))
        return {};
    return {"Crypto++", [name](bool encrypt) -> PeerCoder {
                std::shared_ptr<CryptoPP::SymmetricCipher> mode = CryptoppCbc(name, encrypt, PeerKey());
                return [mode](uint8_t* data, size_t size) { mode->ProcessData(data, data, size); };
            }};
}
#else
inline Peer CryptoPP(const std::string&)
{
    return {};
}
#endif

// The peer of a cipher by its display name; none where neither library has
// the cipher.
inline Peer PeerOf(const std::string& name)
{
    struct Entry {
        const char* Name;
        Peer (*Make)();
    };
    static const Entry table[] = {
        {"DES Single 8byte", [] { return OpenSsl("DES-CBC"); }},
        {"DES Double 8byte", [] { return OpenSsl("DES-EDE-CBC"); }},
        {"DES Triple 8byte", [] { return OpenSsl("DES-EDE3-CBC"); }},
        {"DESX", [] { return OpenSsl("DESX-CBC"); }},
        {"RC2", [] { return OpenSsl("RC2-CBC"); }},
        {"RC4", [] { return OpenSsl("RC4"); }},
        {"Cast 128", [] { return OpenSsl("CAST5-CBC"); }},
        {"Blowfish", [] { return OpenSsl("BF-CBC", 32); }},
        {"Rijndael", [] { return OpenSsl("AES-256-CBC"); }},
    };
    for (const Entry& e : table)
        if (name == e.Name)
            return e.Make();
    return CryptoPP(name);
}

} // namespace morvel::bench
