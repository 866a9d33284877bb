/*
 * Implements the stack of default managers, the do-nothing base caches and the password slots.
 * Create pushes a manager onto a mutex-guarded stack linked through previous_, and the destructor
 * unlinks it from wherever it sits. DefaultPasswordManager returns the top, or builds a manager
 * from the newest registered class that has a factory. It then pushes the manager, installs its
 * caches and clears its passwords, and keeps it in Owned until the release object empties that
 * list at exit.
 */
#include "crypto/password_manager.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <vector>

#include "crypto/random_fill.h"
#include "crypto/registry.h"

namespace morvel {

namespace {

// The default managers, linked through their previous_ fields from the top.
// Never destroyed, so a manager that outlives static destruction can still
// leave it.
struct TManagerStack {
    std::mutex Mutex;
    TPasswordManager* Top = nullptr;
    std::vector<TRef<TPasswordManager>> Owned; // the managers the library made
};

TManagerStack& ManagerStack()
{
    // Allocated and never deleted, so the mutex and list stay usable during static destruction,
    // when released managers still lock them in their destructors.
    static auto* stack = new TManagerStack;
    return *stack;
}

// Releases the managers the library made when the process ends.
struct TOwnedManagersRelease {
    ~TOwnedManagersRelease()
    {
        TManagerStack& stack = ManagerStack();
        std::vector<TRef<TPasswordManager>> owned;
        {
            std::lock_guard lock(stack.Mutex);
            // Swapped out under the lock but released outside it: dropping a reference may destroy
            // a manager, whose destructor locks the same non-recursive mutex.
            owned.swap(stack.Owned);
        }
        while (!owned.empty())
            owned.pop_back(); // the newest first, so each restores its predecessor
    }
};

constexpr std::size_t kMaxUserName = 511; // what a 512-character buffer holds

std::string ProcessUserName()
{
    std::vector<char> buffer(1024);
    for (;;) {
        passwd entry{};
        passwd* found = nullptr;
        const int error = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found);
        // ERANGE means the entry did not fit; the buffer doubles from 1024 bytes until it reaches
        // 1 MiB, after which the error ends the loop with an empty name.
        if (error == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        // A uid with no entry (error 0, found null) also gives an empty name.
        if (error != 0 || !found || !found->pw_name)
            return {};
        std::string name(found->pw_name);
        if (name.size() > kMaxUserName)
            name.resize(kMaxUserName);
        return name;
    }
}

} // namespace

// --- Caches -----------------------------------------------------------------

TCryptCache::TCryptCache() : userName_(ProcessUserName())
{}

void TCryptCache::SetProtection(TProtection* protection)
{
    protection_.reset(protection);
}

void TCryptCache::SetMode(uint32_t mode)
{
    if (mode > 1) {
        Clear();
        mode_ = 0;
    }
    mode_ = mode;
}

void TCryptCache::Clear()
{}

bool TCryptCache::Check(TPasswordManager&)
{
    return true;
}

int32_t TPasswordCache::Lookup(std::string_view, std::string&)
{
    return 0;
}

int32_t TPasswordCache::Store(std::string_view, std::string_view)
{
    return 0;
}

int32_t TChainCache::Lookup(std::string_view, TRef<TProtection>&)
{
    return 0;
}

int32_t TChainCache::Store(std::string_view, TProtection*)
{
    return 0;
}

// --- TPasswordManager -------------------------------------------------------

TPasswordManager::~TPasswordManager()
{
    // Only a manager that ran Create is linked. When it is not the top, the walk finds the manager
    // just above it and relinks that one past it. E.g. with C on top of B on top of A, destroying
    // B leaves C on top of A.
    if (stacked_) {
        TManagerStack& stack = ManagerStack();
        std::lock_guard lock(stack.Mutex);
        if (stack.Top == this) {
            stack.Top = previous_;
        } else {
            for (TPasswordManager* m = stack.Top; m; m = m->previous_)
                if (m->previous_ == this) {
                    m->previous_ = previous_;
                    break;
                }
        }
    }
    for (std::string& password : passwords_)
        WipeString(password);
}

TRef<TPasswordCache> TPasswordManager::MakePasswordCache()
{
    return MakeCrypt<TPasswordCache>();
}

TRef<TChainCache> TPasswordManager::MakeChainCache()
{
    return MakeCrypt<TChainCache>();
}

std::string TPasswordManager::GetPassword(int32_t index) const
{
    if (index < 0 || index >= kPasswordSlots)
        return {};
    return passwords_[static_cast<std::size_t>(index)];
}

void TPasswordManager::SetPassword(int32_t index, std::string_view value)
{
    if (index < 0 || index >= kPasswordSlots)
        return;
    std::string& slot = passwords_[static_cast<std::size_t>(index)];
    // A filled slot refuses a new non-empty value; an empty value always clears it.
    if (!value.empty() && !slot.empty())
        return;
    WipeString(slot);
    slot.assign(value);
}

void TPasswordManager::SetLoadingObject(TCryptObject* object)
{
    loadingObject_ = object;
}

void TPasswordManager::Create()
{
    TManagerStack& stack = ManagerStack();
    std::lock_guard lock(stack.Mutex);
    // A second Create does nothing, so a manager is never pushed twice, which would make the chain
    // loop.
    if (stacked_)
        return;
    previous_ = stack.Top;
    stack.Top = this;
    stacked_ = true;
}

void TPasswordManager::ClearPasswords()
{
    loadingObject_ = nullptr;
    retryCount_ = 0;
    for (std::string& password : passwords_)
        WipeString(password);
}

bool TPasswordManager::AskPassword(std::string&)
{
    return true;
}

bool TPasswordManager::AskRetry(const std::exception&, TStream*, TCryptObject*)
{
    return false;
}

void TPasswordManager::InstallCaches()
{
    // A cache's check may try to load; the abort bit keeps it from asking.
    auto checked = [this](TCryptCache* cache) {
        if (!cache)
            return false;
        const bool aborted = Aborted();
        // The bit is saved and restored around the check, so the manager's abort state is the same
        // afterwards.
        SetAborted(true);
        bool ok = false;
        // An exception from Check counts as a failed check and is swallowed, so the restore below
        // always runs.
        try {
            ok = cache->Check(*this);
        } catch (...) {
            ok = false;
        }
        SetAborted(aborted);
        return ok;
    };
    TRef<TPasswordCache> passwords = MakePasswordCache();
    passwordCache_ = checked(passwords.get()) ? passwords : nullptr;
    TRef<TChainCache> chains = MakeChainCache();
    chainCache_ = checked(chains.get()) ? chains : nullptr;
}

TRef<TPasswordManager> DefaultPasswordManager()
{
    TManagerStack& stack = ManagerStack();
    {
        std::lock_guard lock(stack.Mutex);
        // The lock is dropped before building, because Create takes the same mutex.
        if (stack.Top)
            return TRef<TPasswordManager>(stack.Top);
    }
    // Made only when the library first builds a manager; its destructor at exit releases Owned.
    static TOwnedManagersRelease release;

    TCryptClass cls = TPasswordManager::StaticClass();
    const std::vector<TClassListing> registered =
        ListRegisteredClasses(TPasswordManager::StaticClass(), nullptr, lmClassName);
    // Searched from the end, so the last registered class with a factory wins; if none has one,
    // the base class stays.
    for (auto it = registered.rbegin(); it != registered.rend(); ++it)
        if (it->Class->Factory) {
            cls = it->Class;
            break;
        }
    TRef<TCryptObject> object = CreateObject(cls);
    TRef<TPasswordManager> manager(static_cast<TPasswordManager*>(object.get()));
    manager->Create();
    manager->InstallCaches();
    manager->ClearPasswords();
    // Two threads racing past the first check can each build a manager; both are kept, and the
    // later Create is on top.
    std::lock_guard lock(stack.Mutex);
    stack.Owned.push_back(manager);
    return manager;
}

} // namespace morvel
