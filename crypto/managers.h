#pragma once
// The two manager components through which the application uses the library:
// a hash class and a cipher class chosen by registered name, the chaining
// mode, and file and text coding under a key made from a password.

#include <cstdint>
#include <string>
#include <string_view>

#include "crypto/cipher.h"
#include "crypto/protection.h"

namespace morvel {

class THashManager {
public:
    // The selected hash class; THash_RipeMD256 until another is chosen.
    TCryptClass HashClass();
    void SetHashClass(TCryptClass cls);

    // The registered name of the class. Setting looks the name up by class,
    // display or short name (any letter case); an unknown name selects the
    // default class.
    std::string Algorithm();
    void SetAlgorithm(std::string_view name);

    // "<description>, <bits>bit Digestsize".
    std::string Description();

    TProgressEvent OnProgress;

private:
    TCryptClass hashClass_ = nullptr;
};

class TCipherManager {
public:
    TCipherManager() = default;
    TCipherManager(const TCipherManager&) = delete;
    TCipherManager& operator=(const TCipherManager&) = delete;

    // The selected cipher class; TCipher_Blowfish until another is chosen.
    TCryptClass CipherClass();
    std::string Algorithm();
    // Choosing another class drops the cipher object (and so its key); an
    // unknown name reads back as the default class.
    void SetAlgorithm(std::string_view name);

    // "<description>, <bits>bit Key".
    std::string Description();

    TCipherMode Mode() const noexcept { return mode_; }
    void SetMode(TCipherMode mode);

    THashManager* HashManager() const noexcept { return hashManager_; }
    void SetHashManager(THashManager* manager) noexcept { hashManager_ = manager; }

    // The cipher object, made unkeyed on first use with the manager's mode.
    TCipher& CipherInstance();

    // Keys the cipher through the hash manager's class (when linked).
    void InitKey(std::string_view key, const void* iv = nullptr);

    // File coding with OnProgress installed as the calling thread's progress
    // event for the duration of the call, on every path.
    void EncodeFileTo(const std::string& source, const std::string& dest);
    void DecodeFileTo(const std::string& source, const std::string& dest);

    // Ciphertext as Base64 text, and back.
    std::string EncodeText(std::string_view text);
    std::string DecodeText(std::string_view text);

    TProgressEvent OnProgress;

private:
    void CodeFile(const std::string& source, const std::string& dest, TAction action);

    THashManager* hashManager_ = nullptr;
    TCryptClass cipherClass_ = nullptr;
    TRef<TCipher> cipher_;
    TCipherMode mode_ = cmCTS;
};

} // namespace morvel
