#pragma once
// The password manager that a chain loader asks for the password of keyed
// objects, and the caches it owns. The base manager asks nobody and the base
// caches keep nothing; a program that prompts the user derives from them.
//
// Managers form a stack: a manager's Create makes it the default, and when
// it is destroyed the default it replaced comes back.

#include <array>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "crypto/crypt_object.h"
#include "crypto/protection.h"

namespace morvel {

class TStream;
class TPasswordManager;

// Password slots of a manager.
inline constexpr int32_t kPasswordSlots = 5;
inline constexpr int32_t kPasswordKeyIndex = 0;  // keys the objects of a chain being loaded
inline constexpr int32_t kPasswordNameIndex = 2; // names what is being loaded, in messages

// Holds the user name of the process, a coding object and a mode.
class TCryptCache : public TCryptObject {
    MORVEL_CRYPT_CLASS(TCryptCache, TCryptObject)

public:
    TCryptCache();

    const std::string& UserName() const noexcept { return userName_; }
    TProtection* Protection() const noexcept { return protection_.get(); }
    void SetProtection(TProtection* protection);
    uint32_t Mode() const noexcept { return mode_; }
    // A value above 1 first clears the cache and stores 0.
    void SetMode(uint32_t mode);

    // Base: nothing is cached, so nothing to clear.
    virtual void Clear();
    // Runs once when the cache is installed, with the manager's abort bit
    // set. Base: true.
    virtual bool Check(TPasswordManager& manager);

private:
    std::string userName_;
    TRef<TProtection> protection_;
    uint32_t mode_ = 0;
};

class TPasswordCache : public TCryptCache {
    MORVEL_CRYPT_CLASS(TPasswordCache, TCryptCache)

public:
    // Base: 0, nothing cached.
    virtual int32_t Lookup(std::string_view name, std::string& password);
    virtual int32_t Store(std::string_view name, std::string_view password);
};

class TChainCache : public TCryptCache {
    MORVEL_CRYPT_CLASS(TChainCache, TCryptCache)

public:
    // Base: 0, nothing cached.
    virtual int32_t Lookup(std::string_view name, TRef<TProtection>& chain);
    virtual int32_t Store(std::string_view name, TProtection* chain);
};

class TPasswordManager : public TCryptObject {
    MORVEL_CRYPT_CLASS(TPasswordManager, TCryptObject)

public:
    TPasswordManager() noexcept = default;
    // Wipes the passwords and leaves the default stack.
    ~TPasswordManager() override;

    virtual TRef<TPasswordCache> MakePasswordCache();
    virtual TRef<TChainCache> MakeChainCache();
    // Empty for an index outside 0..4.
    virtual std::string GetPassword(int32_t index) const;
    // Stores Value only when Value is empty or the slot is empty; the old
    // text is overwritten with random bytes.
    virtual void SetPassword(int32_t index, std::string_view value);
    // The object being loaded; not owned, set only for the time of a load.
    virtual void SetLoadingObject(TCryptObject* object);
    // Second step of construction: this manager becomes the default.
    virtual void Create();
    // Forgets the loading object, resets the retry count and overwrites the
    // passwords with random bytes.
    virtual void ClearPasswords();
    // Base: true, Password unchanged. A descendant asks the user.
    virtual bool AskPassword(std::string& password);
    // Whether a chain whose building failed with Error is loaded again from
    // the start. Base: false.
    virtual bool AskRetry(const std::exception& error, TStream* stream, TCryptObject* object);

    TCryptObject* LoadingObject() const noexcept { return loadingObject_; }
    TPasswordCache* PasswordCache() const noexcept { return passwordCache_.get(); }
    TChainCache* ChainCache() const noexcept { return chainCache_.get(); }
    // Makes both caches; a cache whose check fails or answers false is not kept.
    void InstallCaches();

    // The abort bit: a set bit stops a chain that is being loaded.
    bool Aborted() const noexcept { return (flags_ & 1u) != 0; }
    void SetAborted(bool value) noexcept { flags_ = value ? (flags_ | 1u) : (flags_ & ~1u); }
    int32_t RetryCount() const noexcept { return retryCount_; }
    void SetRetryCount(int32_t count) noexcept { retryCount_ = count; }

private:
    std::array<std::string, kPasswordSlots> passwords_;
    TCryptObject* loadingObject_ = nullptr;
    TPasswordManager* previous_ = nullptr; // the default this one replaced
    bool stacked_ = false;
    int32_t retryCount_ = 0;
    TRef<TPasswordCache> passwordCache_;
    TRef<TChainCache> chainCache_;
    uint8_t flags_ = 0;
};

// The current default manager. When there is none, the last registered
// descendant of TPasswordManager (else TPasswordManager itself) is made,
// becomes the default, gets its caches and has its passwords cleared; the
// library keeps it until the process ends.
TRef<TPasswordManager> DefaultPasswordManager();

} // namespace morvel
