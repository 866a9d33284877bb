/*
 * Two manager classes let the application pick a hash class and a cipher class by registered name,
 * and both work out their defaults only when first asked for. THashManager keeps a list of the
 * cipher managers that point to it, so that its destructor can set their pointers to null.
 * TCipherManager creates its cipher object only when it is first needed, and throws it away
 * whenever the class changes, because its key belongs to the old class. Both managers write their
 * choices to a key/value store and read them back from one. File coding runs with the manager's
 * progress event installed.
 */
#include "crypto/managers.h"

#include <algorithm>
#include <array>
#include <iterator>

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
    // A description "X" becomes the prefix "X, ". An empty description gives no prefix at all.
    return description.empty() ? std::string() : description + ", ";
}

// Mode values as a store holds them, by number.
constexpr std::array<std::string_view, 8> kModeNames = {"cmCTS", "cmCBC",    "cmCFB",    "cmOFB",
                                                        "cmECB", "cmCTSMAC", "cmCBCMAC", "cmCFBMAC"};

// The class a store names under Key, when it names one: none for an unknown
// name, which then reads back as the default class.
bool StoredClass(const TManagerStore& store, std::string_view key, TCryptClass base, TCryptClass& cls)
{
    // Returns false only when the key is absent. A key that is present returns true with whatever
    // FindRegisteredClass gives for its value.
    const auto found = store.find(key);
    if (found == store.end())
        return false;
    cls = FindRegisteredClass(found->second, base);
    return true;
}

} // namespace

THashManager::~THashManager()
{
    // Sets each linked cipher manager's pointer to null, so its later InitKey skips the hash class
    // instead of reading this destroyed object.
    for (TCipherManager* referrer : referrers_)
        referrer->hashManager_ = nullptr;
}

void THashManager::WriteToStore(TManagerStore& store) const
{
    // Writes once hashClass_ is non-null, and that includes after HashClass has filled in the
    // default.
    if (hashClass_)
        store["Hash"] = std::string(hashClass_->Name);
}

void THashManager::ReadFromStore(const TManagerStore& store)
{
    TCryptClass cls = nullptr;
    // An absent key leaves the class unchanged. A present one passes through SetHashClass, which
    // keeps only hash classes.
    if (StoredClass(store, "Hash", THash::StaticClass(), cls))
        SetHashClass(cls);
}

TCryptClass THashManager::HashClass()
{
    // The default is stored on the first query, so later writes to a store include it.
    if (!hashClass_)
        hashClass_ = THash_RipeMD256::StaticClass();
    return hashClass_;
}

void THashManager::SetHashClass(TCryptClass cls)
{
    // Null or a class not derived from THash clears the selection, and the next HashClass then
    // returns the default.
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
    // The bit count is the digest size in bytes times eight: a 32-byte digest gives "256bit
    // Digestsize".
    return DescriptionPrefix(cls) + std::to_string(DigestSizeOf(cls) * 8) + "bit Digestsize";
}

TCipherManager::~TCipherManager()
{
    SetHashManager(nullptr);
}

void TCipherManager::SetHashManager(THashManager* manager)
{
    // Returning early on the same manager keeps this object from being listed twice in its
    // referrers.
    if (manager == hashManager_)
        return;
    // The new manager registers this object before the old one removes it. The destructor passes
    // null, so then only the removal happens.
    if (manager)
        manager->referrers_.push_back(this);
    if (hashManager_)
        std::erase(hashManager_->referrers_, this);
    hashManager_ = manager;
}

void TCipherManager::WriteToStore(TManagerStore& store) const
{
    if (cipherClass_)
        store["Cipher"] = std::string(cipherClass_->Name);
    // cmCBC is never written, and neither is any mode value past the eight names.
    if (mode_ != cmCBC && mode_ < kModeNames.size())
        store["Mode"] = std::string(kModeNames[mode_]);
}

void TCipherManager::ReadFromStore(const TManagerStore& store)
{
    // The mode is parsed into a local first, so an unknown name throws before the class or the
    // mode is touched.
    TCipherMode mode = mode_;
    if (const auto found = store.find("Mode"); found != store.end()) {
        const auto name = std::find(kModeNames.begin(), kModeNames.end(), found->second);
        if (name == kModeNames.end())
            throw EManagerStore("Invalid property value \"" + found->second + "\" for Mode");
        // A name's index in kModeNames is its mode value: "cmOFB" at index 3 becomes mode 3.
        mode = static_cast<TCipherMode>(std::distance(kModeNames.begin(), name));
    }
    TCryptClass cls = nullptr;
    // Only a real change of class drops the cipher object. Naming the same class keeps the object
    // and its key.
    if (StoredClass(store, "Cipher", TCipher::StaticClass(), cls) && cls != cipherClass_) {
        cipher_ = nullptr; // its key belongs to the other class
        cipherClass_ = cls;
    }
    // Runs even without a "Mode" key, which reapplies the current mode to any existing cipher
    // object.
    SetMode(mode);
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
    // If the lookup gives null, CipherClass falls back to the default on its next call.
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
    // Stored first, so a cipher object made later picks up the same mode.
    mode_ = mode;
    if (cipher_)
        cipher_->SetMode(mode);
}

TCipher& TCipherManager::CipherInstance()
{
    // The object is created only once. If NewCipher gives null, this throws and leaves cipher_
    // null, so the next call tries again.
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
    // With no linked hash manager, the cipher keeps whatever key hash class it already has.
    if (hashManager_)
        cipher.SetKeyHashClass(hashManager_->HashClass());
    cipher.InitKey(key, iv);
}

void TCipherManager::CodeFile(const std::string& source, const std::string& dest, TAction action)
{
    TCipher& cipher = CipherInstance();
    // The cipher is fetched before the progress event goes in, so failing to create it leaves the
    // event alone.
    withProgress([&] { cipher.ProcessFile(source, dest, action); });
}

void TCipherManager::CodeFileAs(const std::string& source, const std::string& dest, TAction action,
                                const TOutputTerms& terms)
{
    TCipher& cipher = CipherInstance();
    withProgress([&] { cipher.ProcessFileAs(source, dest, action, terms); });
}

void TCipherManager::withProgress(const std::function<void()>& coding)
{
    // The event is cleared on both the normal path and the exception path, and the exception is
    // rethrown unchanged.
    SetProgressEvent(OnProgress);
    try {
        coding();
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
    // Text coding installs no progress event, unlike the file calls.
    return CipherInstance().ProcessString(text, actEncode, -1);
}

std::string TCipherManager::DecodeText(std::string_view text)
{
    return CipherInstance().ProcessString(text, actDecode, -1);
}

} // namespace morvel
