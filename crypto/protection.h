#pragma once
// Coding objects: TProtection transforms data for one of five actions and
// passes it on to its chained protection, so that several transformations
// run as one. The four drivers feed a buffer, a stream, a file or a string
// through the object.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "crypto/crypt_object.h"
#include "crypto/file_identity.h"

namespace morvel {

class TStream;
class TFileStream;
class TReplacingFile;
class TProtection;

using TAction = uint8_t;
inline constexpr TAction actEncode = 0;    // encrypt; a hash XORs a keystream
inline constexpr TAction actDecode = 1;    // decrypt; the chained protection decodes first
inline constexpr TAction actScramble = 2;  // encrypt; a hash replaces chunks by digests
inline constexpr TAction actCalculate = 3; // read only: MAC or digest
inline constexpr TAction actWipe = 4;      // encrypt from a random chaining register

// Set of action codes 0-7, bit n for action n.
using TActionSet = uint8_t;
inline constexpr TActionSet kDefaultActionSet = 0x1F; // {0..4}
constexpr TActionSet ActionBit(TAction action) noexcept
{
    return action < 8 ? static_cast<TActionSet>(1u << action) : 0;
}

// Flag bits used by ciphers.
inline constexpr uint8_t kFlagInitialized = 8;
inline constexpr uint8_t kFlagKeyed = 9;

// Chunk size of the stream and file drivers.
inline constexpr int64_t kCodingChunkSize = 8192;
// Streams are read and written this many bytes at a time, coded in chunks.
inline constexpr int64_t kCodingSpanSize = 16 * kCodingChunkSize;

// What an output of ProcessFileAs may take the place of, and what it must
// pass before it takes its name.
struct TOutputTerms {
    // The regular file the output may replace, as it was when the user
    // agreed; none: the name must be free.
    std::optional<TFileIdentity> Replaceable;
    // Told the complete output, positioned at its start; a reason keeps the
    // name from it (EOutputRefused, crypto/replacing_file.h, with that
    // reason).
    std::function<std::string(TStream& output)> Check;
    // The handle of Dest's folder, Dest's file name placed in it (a job's
    // tree is reached through handles, never by its path again); -1: Dest's
    // folder by its name.
    int Folder = -1;
    // Source already open (reached the same way); -1: Source by its name.
    // Duplicated, the caller keeps its own.
    int SourceFd = -1;
};

// Class-level data of every coding object class.
struct TProtectionClassInfo : TClassInfo {
    // The class overrides InitRawKey, so loading it asks for a password.
    bool NeedsKey = false;

    template <class T>
    static TProtectionClassInfo Describe(std::string_view name)
    {
        return {TClassInfo::Describe<T>(name),
                !std::is_same_v<decltype(&T::InitRawKey), void (TProtection::*)(std::string_view)>};
    }
};

class TProtection : public TCryptObject {
public:
    using ClassInfoType = TProtectionClassInfo;
    MORVEL_CRYPT_CLASS(TProtection, TCryptObject)

public:
    TProtection() noexcept = default;
    ~TProtection() override;

    TProtection* ChainedProtection() const noexcept { return chained_.get(); }
    // The same value again does nothing; a value whose chain reaches this
    // object raises EProtection code 1 and changes nothing.
    void SetProtection(TProtection* value);

    TActionSet ActionSet() const noexcept { return actionSet_; }
    void SetActionSet(TActionSet set) noexcept { actionSet_ = set; }
    bool HasAction(TAction action) const noexcept { return (actionSet_ & ActionBit(action)) != 0; }
    uint32_t FlagBits() const noexcept { return flagBits_; }

    // Bit Index mod 32 of FlagBits.
    virtual bool GetFlag(uint8_t index) const noexcept;
    virtual void SetFlag(uint8_t index, bool value) noexcept;
    // The base forwards each of these three to the chained protection.
    virtual void BeginCoding(TAction action);
    virtual void EndCoding(TAction action);
    virtual void CodeChunk(void* buffer, int64_t size, TAction action);
    // Key from a raw string without hashing. Base: nothing.
    virtual void InitRawKey(std::string_view key);
    // Base: nothing.
    virtual void RandomizeVector();
    virtual void SetVectorText(std::string_view text);
    // Base: empty.
    virtual std::string VectorText() const;
    // Second step of construction (see NewProtection): the base ignores the
    // password, chains Protection and resets ActionSet to {0..4}.
    virtual void Create(std::string_view password, TProtection* protection);

    // Codes Size bytes (all of Source from 0 when Size < 0) in 8192-byte
    // chunks from Source's position into Dest's position (Dest none: Source);
    // Source none does nothing. Nothing is written for actCalculate.
    virtual void ProcessStream(TStream* source, TStream* dest, TAction action, int64_t size = -1);
    // Codes file Source into Dest, or in place when Dest is blank or is the
    // same file (by identity, not by name); actCalculate only reads Source.
    // A new Dest appears only when complete.
    virtual void ProcessFile(const std::string& source, const std::string& dest, TAction action);
    // Codes file Source into a new file Dest under Terms: nothing is
    // written through a link at Dest, nor replaced but the file the terms
    // allow (EOutputInTheWay, the output dropped). Never in place.
    void ProcessFileAs(const std::string& source, const std::string& dest, TAction action, const TOutputTerms& terms);
    // actDecode: Text is decoded from string format Format (-1: the default)
    // and the result is binary; other actions: the result is encoded to Format.
    virtual std::string ProcessString(std::string_view text, TAction action, int32_t format = -1);
    // BeginCoding, CodeChunk, EndCoding (also when CodeChunk throws); returns Size.
    virtual int64_t ProcessBuffer(void* buffer, int64_t size, TAction action);

protected:
    // ProcessStream's argument rules, for the overrides too: false when there
    // is no Source; Dest none becomes Source; a negative Size becomes all of
    // Source, rewound to its start.
    static bool ResolveStreamArguments(TStream* source, TStream*& dest, int64_t& size);

private:
    // Codes all of Input into Output, which takes Input's times; the mode
    // Output is to have, beside a replaced file of ReplacedMode.
    mode_t codeWholeFile(TFileStream& input, TReplacingFile& output, TAction action,
                         std::optional<mode_t> replacedMode);

    TRef<TProtection> chained_;
    TActionSet actionSet_ = kDefaultActionSet;
    uint32_t flagBits_ = 0;
};

// Virtual construction: enters the class into the class list, constructs,
// then runs Create(password, protection).
template <class T>
TRef<T> NewProtection(std::string_view password = {}, TProtection* protection = nullptr)
{
    TRef<T> object = MakeCrypt<T>();
    object->Create(password, protection);
    return object;
}
// None when Class is none, abstract or not a TProtection.
TRef<TProtection> NewProtection(TCryptClass cls, std::string_view password = {}, TProtection* protection = nullptr);

// The calling thread's progress event: Sender, Current, Maximal. Each thread
// has its own, so a job coding on a worker reports to its own receiver only.
using TProgressEvent = std::function<void(TCryptObject* sender, int64_t current, int64_t maximal)>;
void SetProgressEvent(TProgressEvent event);
TProgressEvent GetProgressEvent();
// Calls the event when one is set.
void ReportProgress(TCryptObject* sender, int64_t current, int64_t maximal);

// The string-format conversions that ProcessString uses. The string-format
// module installs them; until then both copy the bytes unchanged.
using TEncodeToFormatFn = std::string (*)(std::string_view data, int32_t format);
using TDecodeFromFormatFn = std::string (*)(std::string_view text, int32_t format);
void InstallStringFormatHooks(TEncodeToFormatFn encode, TDecodeFromFormatFn decode);

} // namespace morvel
