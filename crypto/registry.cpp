/*
 * Keeps the process-wide class list and the ordered registry lines in one static state behind a
 * recursive mutex. Every public function constructs a TLockedRegistry, which locks and, on its
 * first construction, runs the registration table; that table calls back into AddRegisteredClass
 * and RegisterClassEntry on the same thread. Each registry line is stored as a single "display
 * name=description" string and split at its first '=' when read. Identities are recomputed from
 * class names at each comparison, never stored.
 */
#include "crypto/registry.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "crypto/ascii_case.h"
#include "crypto/blank_text.h"
#include "crypto/crc.h"
#include "crypto/exceptions.h"

namespace morvel {

namespace detail {
void RegisterLibraryClasses(); // crypto/registry_table.cpp
}

namespace {

struct TRegistryLine {
    TCryptClass Class;
    std::string Line; // display name, '=', description
};

// Classes holds each class pointer once, in insertion order; Lines holds at most one line per
// class, since RegisterClassEntry rewrites an existing one in place.
struct TRegistryState {
    // Recursive because the registration table, run while the first lock is held, re-enters
    // functions that lock again on the same thread.
    std::recursive_mutex Mutex;
    bool Started = false;
    std::vector<TCryptClass> Classes;
    std::vector<TRegistryLine> Lines;
};

// The lists, filled from the registration table on first use. The table's
// own calls come back here on the same thread; Started is set before it runs
// so that they go straight to the lists.
class TLockedRegistry {
public:
    // state_ is declared before lock_, so it is bound before lock_ locks its mutex; swapping the
    // two members would lock through an unbound reference.
    TLockedRegistry() : state_(State()), lock_(state_.Mutex)
    {
        if (!state_.Started) {
            // Set before the table runs so its re-entrant calls skip this branch; a throw from the
            // table leaves it set, so the table does not run again.
            state_.Started = true;
            detail::RegisterLibraryClasses();
        }
    }
    TRegistryState* operator->() const noexcept { return &state_; }
    TRegistryState& operator*() const noexcept { return state_; }

private:
    static TRegistryState& State()
    {
        // A function-local static, constructed once on first call even when several threads arrive
        // together.
        static TRegistryState state;
        return state;
    }
    TRegistryState& state_;
    std::lock_guard<std::recursive_mutex> lock_;
};

std::string_view LineName(std::string_view line) noexcept
{
    // Without '=', find returns npos and substr keeps the whole line; "Blowfish=" gives
    // "Blowfish".
    return line.substr(0, line.find('='));
}

std::string_view LineDescription(std::string_view line) noexcept
{
    const std::size_t eq = line.find('=');
    // Splits at the first '=': "Cast 256=Patented" gives "Patented", and a line without '=' gives
    // empty.
    return eq == std::string_view::npos ? std::string_view() : line.substr(eq + 1);
}

bool Passes(TCryptClass cls, TCryptClass base) noexcept
{
    // A null base accepts every class.
    return !base || cls->InheritsFrom(base);
}

// The returned pointer stays valid only while the caller holds the lock and Lines is not changed.
const TRegistryLine* LineOf(const TRegistryState& state, TCryptClass cls) noexcept
{
    for (const TRegistryLine& line : state.Lines)
        if (line.Class == cls)
            return &line;
    return nullptr;
}

std::string HexIdentity(uint32_t identity)
{
    char buffer[9];
    // Nine bytes hold the eight digits and the terminator; 0xAB becomes "000000AB".
    std::snprintf(buffer, sizeof buffer, "%08X", identity);
    return buffer;
}

} // namespace

void EnsureRegistryStarted()
{
    TLockedRegistry registry;
}

uint32_t ClassIdentity(std::string_view className) noexcept
{
    static constexpr uint8_t kPrefix[] = {0x2B, 0xFF, 0x03, 0x02, 0x01};
    uint32_t c = Crc32Update(kIdentitySeed, kPrefix, sizeof kPrefix);
    for (char ch : className) {
        const auto b = static_cast<uint8_t>(AsciiUpper(ch));
        c = Crc32Update(c, &b, 1);
    }
    return ~c;
}

uint32_t ClassIdentity(TCryptClass cls) noexcept
{
    return cls ? ClassIdentity(cls->Name) : 0;
}

void AddRegisteredClass(TCryptClass cls)
{
    if (!cls)
        return;
    TLockedRegistry registry;
    auto& classes = registry->Classes;
    // Checked before identities, so re-adding a listed class does nothing instead of colliding
    // with itself.
    if (std::find(classes.begin(), classes.end(), cls) != classes.end())
        return;
    const uint32_t identity = ClassIdentity(cls);
    // A collision throws with both names and leaves the list unchanged.
    for (TCryptClass other : classes)
        if (ClassIdentity(other) == identity)
            throw EProtection(kErrIdentityCollision, {cls->Name, other->Name});
    classes.push_back(cls);
}

void RegisterClassEntry(TCryptClass cls, std::string_view name, std::string_view description)
{
    if (!ClassInheritsFrom(cls, TCryptObject::StaticClass()))
        return;
    // Held across AddRegisteredClass, which locks again, and the line update, so other threads see
    // the class and its line appear together.
    TLockedRegistry registry;
    AddRegisteredClass(cls);
    // Only a blank name falls back, so "TCipher_Blowfish" becomes "Blowfish"; a non-blank name is
    // kept untrimmed, while the description is trimmed.
    std::string line = TrimBlanks(name).empty() ? ShortClassName(cls) : std::string(name);
    line += '=';
    line += TrimBlanks(description);
    // Re-registering rewrites the line where it stands, so the class keeps its place in listing
    // order.
    for (TRegistryLine& existing : registry->Lines)
        if (existing.Class == cls) {
            existing.Line = std::move(line);
            return;
        }
    registry->Lines.push_back({cls, std::move(line)});
}

std::string ShortClassName(std::string_view className)
{
    const std::size_t underscore = className.find('_');
    if (underscore != std::string_view::npos)
        return std::string(className.substr(underscore + 1));
    // Reached only without '_': "TStringFormat" loses its 'T' and gives "StringFormat".
    if (!className.empty() && className.front() == 'T')
        className.remove_prefix(1);
    return std::string(className);
}

std::string ShortClassName(TCryptClass cls)
{
    return cls ? ShortClassName(cls->Name) : std::string();
}

std::string RegisteredName(TCryptClass cls)
{
    if (!cls)
        return {};
    TLockedRegistry registry;
    if (const TRegistryLine* line = LineOf(*registry, cls))
        return std::string(LineName(line->Line));
    return ShortClassName(cls);
}

uint32_t GetRegisteredEntry(TCryptClass cls, std::string& name, std::string& description)
{
    // Cleared first so every early return leaves both empty.
    name.clear();
    description.clear();
    if (!cls)
        return 0;
    TLockedRegistry registry;
    const TRegistryLine* line = LineOf(*registry, cls);
    if (!line)
        return 0;
    name = LineName(line->Line);
    description = LineDescription(line->Line);
    // A class that is in the class list without a line returns 0 here, not its identity.
    return ClassIdentity(cls);
}

TCryptClass FindRegisteredClass(std::string_view name, TCryptClass base)
{
    if (name.empty())
        return nullptr;
    TLockedRegistry registry;
    // Class names are searched in full before any display name; with "Square", the table's cipher
    // and hash share that display name, and the one whose line comes first wins unless Base tells
    // them apart.
    for (TCryptClass cls : registry->Classes)
        if (Passes(cls, base) && SameText(cls->Name, name))
            return cls;
    for (const TRegistryLine& line : registry->Lines)
        if (Passes(line.Class, base) && SameText(LineName(line.Line), name))
            return line.Class;
    // This is the last resort, and ShortClassName is recomputed for each class on every call.
    for (TCryptClass cls : registry->Classes)
        if (Passes(cls, base) && SameText(ShortClassName(cls), name))
            return cls;
    return nullptr;
}

TCryptClass FindClassByIdentity(uint32_t identity, TCryptClass base)
{
    TLockedRegistry registry;
    // Identities are recomputed for each class; the first match in list order wins.
    for (TCryptClass cls : registry->Classes)
        if (Passes(cls, base) && ClassIdentity(cls) == identity)
            return cls;
    return nullptr;
}

std::vector<TClassListing> ListRegisteredClasses(TCryptClass include, TCryptClass exclude, int32_t mode)
{
    std::vector<TClassListing> result;
    auto wanted = [&](TCryptClass cls) {
        // Exclude wins, so a class descending from both is left out.
        return (!include || cls->InheritsFrom(include)) && !(exclude && cls->InheritsFrom(exclude));
    };
    TLockedRegistry registry;
    // Lists from Classes, so classes entered without a line, such as the password manager, appear
    // too.
    if (mode == lmClassList) {
        for (TCryptClass cls : registry->Classes)
            if (wanted(cls))
                result.push_back({std::string(cls->Name), cls});
        return result;
    }
    // Mode is a plain int, and values outside the enum produce an empty list.
    if (mode < lmEntry || mode > lmIdentity)
        return result;
    for (const TRegistryLine& line : registry->Lines) {
        if (!wanted(line.Class))
            continue;
        std::string text;
        switch (mode) {
        case lmEntry:
            text = line.Line;
            break;
        case lmDisplayName:
            text = LineName(line.Line);
            break;
        case lmDescription:
            text = LineDescription(line.Line);
            break;
        case lmClassName:
            text = line.Class->Name;
            break;
        case lmShortName:
            text = ShortClassName(line.Class);
            break;
        // After the range check, only lmIdentity reaches here.
        default:
            text = HexIdentity(ClassIdentity(line.Class));
            break;
        }
        result.push_back({std::move(text), line.Class});
    }
    return result;
}

} // namespace morvel
