#pragma once
// The process-wide class list and algorithm registry.
//
// The class list holds every class constructed or registered, each with a
// 32-bit identity that must be unique. The registry is an ordered list of
// lines "display name=description", one per registered class, in
// registration order; the dialogs list algorithms in that order.
//
// Both lists are built on first use from the one explicit table in
// crypto/registry_table.cpp, never by static initialisers. Every function
// here is safe to call from any thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "crypto/crypt_object.h"

namespace morvel {

inline constexpr uint32_t kIdentitySeed = 0x5E0C7A93;

// The identity of a class name: the inverted CRC-32 update, from the seed,
// of 2B FF 03 02 01 and the upper-cased name. Names that differ only in
// letter case have the same identity.
uint32_t ClassIdentity(std::string_view className) noexcept;
// 0 for none.
uint32_t ClassIdentity(TCryptClass cls) noexcept;

// AddRegisteredClass(TCryptClass) is declared in crypto/crypt_object.h.

// Runs the start-up registration now when nothing has yet; every function
// here does so itself.
void EnsureRegistryStarted();

// Registers (or re-registers in place) Class under Name (the short class
// name when Name is blank) with the trimmed Description. Does nothing for
// none or for a class that is not a TCryptObject.
void RegisterClassEntry(TCryptClass cls, std::string_view name, std::string_view description);

// The class name without everything up to and including its first '_'; a
// name without '_' loses a leading 'T'. Empty for none.
std::string ShortClassName(std::string_view className);
std::string ShortClassName(TCryptClass cls);

// The display name of the class's registry line, else ShortClassName; empty
// for none.
std::string RegisteredName(TCryptClass cls);

// Name and description of the class's line and the class identity; empty
// strings and 0 for a class without a line.
uint32_t GetRegisteredEntry(TCryptClass cls, std::string& name, std::string& description);

// Case-insensitive look-up restricted to descendants of Base (when given):
// first the class list by class name, then the registry by display name,
// then the class list by short class name. None for an empty or unknown name.
TCryptClass FindRegisteredClass(std::string_view name, TCryptClass base = nullptr);

// The first class of the class list (descending from Base when given) with
// that identity, or none.
TCryptClass FindClassByIdentity(uint32_t identity, TCryptClass base = nullptr);

// What ListRegisteredClasses puts in each line.
enum TListMode : int32_t {
    lmEntry = 0,       // registry: "display name=description"
    lmDisplayName = 1, // registry: display name
    lmDescription = 2, // registry: the line after its first '='
    lmClassName = 3,   // registry: class name
    lmShortName = 4,   // registry: ShortClassName
    lmIdentity = 5,    // registry: identity as eight upper-case hex digits
    lmClassList = 6,   // class list: class name (also unregistered classes)
};

struct TClassListing {
    std::string Text;
    TCryptClass Class = nullptr;
};

// Classes that descend from Include (when given) and not from Exclude (when
// given), in list order. Any other mode lists nothing.
std::vector<TClassListing> ListRegisteredClasses(TCryptClass include, TCryptClass exclude, int32_t mode);

} // namespace morvel
