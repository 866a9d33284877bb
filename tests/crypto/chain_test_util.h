#pragma once
// Shared pieces of the chain-stream, random-generator and compression
// tests: keyed chains built the way the chain loader keys them, and a guard
// that leaves the default password manager's slots empty.

#include <string>
#include <string_view>

#include "crypto/cipher.h"
#include "crypto/ciphers/blowfish.h"
#include "crypto/ciphers/rijndael.h"
#include "crypto/compress_zlib.h"
#include "crypto/hash.h"
#include "crypto/password_manager.h"
#include "crypto/protection.h"
#include "crypto/secure_buffer.h"

namespace morvel::chaintest {

// The raw key the loader gives the keyed object after one whose raw key was
// Previous: the RipeMD-256 digest of Previous followed by the password.
inline SecureBuffer NextKey(const SecureBuffer& previous, std::string_view password)
{
    SecureBuffer material(previous);
    material.append(password.data(), password.size());
    return HashDigest(THash_RipeMD256::StaticClass(), material.data(), static_cast<int64_t>(material.size()));
}

// Blowfish -> ZLIB -> Rijndael, keyed as a loader keys them under Password
// (the last object is built, and keyed, first).
inline TRef<TProtection> KeyedChain(std::string_view password)
{
    const SecureBuffer first = NextKey({}, password);
    const SecureBuffer second = NextKey(first, password);
    TRef<TProtection> rijndael = NewProtection(TCipher_Rijndael::StaticClass());
    rijndael->InitRawKey(first.view());
    TRef<TProtection> zlib = NewProtection(TCompress_ZLIB::StaticClass(), {}, rijndael.get());
    TRef<TProtection> blowfish = NewProtection(TCipher_Blowfish::StaticClass(), {}, zlib.get());
    blowfish->InitRawKey(second.view());
    return blowfish;
}

// Class names of a chain, first to last, joined by spaces.
inline std::string ChainClasses(TProtection* chain)
{
    std::string names;
    for (TProtection* p = chain; p; p = p->ChainedProtection()) {
        if (!names.empty())
            names += ' ';
        names += p->ClassName();
    }
    return names;
}

// Clears the default manager's passwords before and after a test.
class ManagerSlotsGuard {
public:
    ManagerSlotsGuard() { DefaultPasswordManager()->ClearPasswords(); }
    ~ManagerSlotsGuard()
    {
        TRef<TPasswordManager> manager = DefaultPasswordManager();
        manager->ClearPasswords();
        manager->SetAborted(false);
    }
};

} // namespace morvel::chaintest
