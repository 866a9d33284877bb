#include "crypto/managers.h"

#include "crypto/ciphers/blowfish.h"
#include "crypto/exceptions.h"
#include "crypto/hash.h"
#include "crypto/hashes/md4_family.h"
#include "crypto/registry.h"

namespace morvel {
namespace {

// "<description>, " when the class has a description.
std::string DescriptionPrefix(TCryptClass cls)
{
    std::string name, description;
    GetRegisteredEntry(cls, name, description);
    return description.empty() ? std::string() : description + ", ";
}

} // namespace

TCryptClass THashManager::HashClass()
{
    if (!hashClass_)
        hashClass_ = THash_RipeMD256::StaticClass();
    return hashClass_;
}

void THashManager::SetHashClass(TCryptClass cls)
{
    hashClass_ = cls && cls->InheritsFrom(THash::StaticClass()) ? cls : nullptr;
}

std::string THashManager::Algorithm()
{
    return RegisteredName(HashClass());
}

void THashManager::SetAlgorithm(std::string_view name)
{
    SetHashClass(FindRegisteredClass(name, THash::StaticClass()));
}

std::string THashManager::Description()
{
    TCryptClass cls = HashClass();
    return DescriptionPrefix(cls) + std::to_string(DigestSizeOf(cls) * 8) + "bit Digestsize";
}

TCryptClass TCipherManager::CipherClass()
{
    if (!cipherClass_)
        cipherClass_ = TCipher_Blowfish::StaticClass();
    return cipherClass_;
}

std::string TCipherManager::Algorithm()
{
    return RegisteredName(CipherClass());
}

void TCipherManager::SetAlgorithm(std::string_view name)
{
    TCryptClass found = FindRegisteredClass(name, TCipher::StaticClass());
    if (found != cipherClass_) {
        cipher_ = nullptr;
        cipherClass_ = found;
    }
}

std::string TCipherManager::Description()
{
    TCryptClass cls = CipherClass();
    return DescriptionPrefix(cls) + std::to_string(MaxKeyBytes(cls) * 8) + "bit Key";
}

void TCipherManager::SetMode(TCipherMode mode)
{
    mode_ = mode;
    if (cipher_)
        cipher_->SetMode(mode);
}

TCipher& TCipherManager::CipherInstance()
{
    if (!cipher_) {
        cipher_ = NewCipher(CipherClass());
        if (!cipher_)
            throw ECipher(kErrCipherNotInitialized);
        cipher_->SetMode(mode_);
    }
    return *cipher_;
}

void TCipherManager::InitKey(std::string_view key, const void* iv)
{
    TCipher& cipher = CipherInstance();
    if (hashManager_)
        cipher.SetKeyHashClass(hashManager_->HashClass());
    cipher.InitKey(key, iv);
}

void TCipherManager::CodeFile(const std::string& source, const std::string& dest, TAction action)
{
    TCipher& cipher = CipherInstance();
    SetProgressEvent(OnProgress);
    try {
        cipher.ProcessFile(source, dest, action);
    } catch (...) {
        SetProgressEvent({});
        throw;
    }
    SetProgressEvent({});
}

void TCipherManager::EncodeFileTo(const std::string& source, const std::string& dest)
{
    CodeFile(source, dest, actEncode);
}

void TCipherManager::DecodeFileTo(const std::string& source, const std::string& dest)
{
    CodeFile(source, dest, actDecode);
}

std::string TCipherManager::EncodeText(std::string_view text)
{
    return CipherInstance().ProcessString(text, actEncode, -1);
}

std::string TCipherManager::DecodeText(std::string_view text)
{
    return CipherInstance().ProcessString(text, actDecode, -1);
}

} // namespace morvel
