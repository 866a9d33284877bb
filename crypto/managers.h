#pragma once
// The two manager components through which the application uses the library:
// a hash class and a cipher class chosen by registered name, the chaining
// mode, and file and text coding under a key made from a password.

#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "crypto/cipher.h"
#include "crypto/protection.h"

namespace morvel {

class TCipherManager;

// The stored form of a manager's settings: key to text value. What a store
// holds is read back into a manager made in code.
using TManagerStore = std::map<std::string, std::string, std::less<>>;

// A store value that names nothing the manager knows.
class EManagerStore : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class THashManager {
public:
    THashManager() = default;
    // Cipher managers that refer to this one are told when it goes.
    THashManager(const THashManager&) = delete;
    THashManager& operator=(const THashManager&) = delete;
    ~THashManager();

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

    // "Hash" = the class name, written only when a class has been set; read
    // back by class name, display or short name.
    void WriteToStore(TManagerStore& store) const;
    void ReadFromStore(const TManagerStore& store);

    TProgressEvent OnProgress;

private:
    friend class TCipherManager;

    TCryptClass hashClass_ = nullptr;
    std::vector<TCipherManager*> referrers_;
};

class TCipherManager {
public:
    TCipherManager() = default;
    TCipherManager(const TCipherManager&) = delete;
    TCipherManager& operator=(const TCipherManager&) = delete;
    ~TCipherManager();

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

    // None once the hash manager referred to is destroyed.
    THashManager* HashManager() const noexcept { return hashManager_; }
    void SetHashManager(THashManager* manager);

    // The cipher object, made unkeyed on first use with the manager's mode.
    TCipher& CipherInstance();

    // Keys the cipher through the hash manager's class (when linked).
    void InitKey(std::string_view key, const void* iv = nullptr);

    // File coding with OnProgress installed as the calling thread's progress
    // event for the duration of the call, on every path.
    void EncodeFileTo(const std::string& source, const std::string& dest);
    void DecodeFileTo(const std::string& source, const std::string& dest);
    // TProtection::ProcessFileAs with the cipher, OnProgress installed alike.
    void CodeFileAs(const std::string& source, const std::string& dest, TAction action, const TOutputTerms& terms);

    // Ciphertext as Base64 text, and back.
    std::string EncodeText(std::string_view text);
    std::string DecodeText(std::string_view text);

    // "Cipher" = the class name, written only when a class has been set;
    // "Mode" (cmCTS ... cmCFBMAC) whenever it is not cmCBC, so a store without
    // it leaves the mode a manager made in code has: cmCTS. An unknown mode
    // raises EManagerStore and changes nothing.
    void WriteToStore(TManagerStore& store) const;
    void ReadFromStore(const TManagerStore& store);

    TProgressEvent OnProgress;

private:
    friend class THashManager;
    void CodeFile(const std::string& source, const std::string& dest, TAction action);
    // Runs Coding with OnProgress as the thread's progress event.
    void withProgress(const std::function<void()>& coding);

    THashManager* hashManager_ = nullptr;
    TCryptClass cipherClass_ = nullptr;
    TRef<TCipher> cipher_;
    TCipherMode mode_ = cmCTS;
};

} // namespace morvel
