/*
 * Saves a chain of protection objects to a stream, loads it back, and reads or sets the vectors of
 * all its objects. SaveToStream writes a count byte and its complement. When the count is not
 * zero, a 4-byte random salt follows, then a 4-byte password check, then an identity, a length and
 * the vector bytes for each object, then a CRC-16 over everything before it. LoadFromStream reuses
 * the given chain when its classes match the records. Otherwise it builds a new chain from the
 * last record up, deriving each keyed object's key from the password, and asks the password
 * manager whether to retry when building fails. GetIV and SetIV use the same record layout in a
 * text format.
 */
#include "crypto/chain_stream.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "crypto/bit_ops.h"
#include "crypto/crc.h"
#include "crypto/exceptions.h"
#include "crypto/hash.h"
#include "crypto/password_manager.h"
#include "crypto/random_fill.h"
#include "crypto/registry.h"
#include "crypto/secure_buffer.h"
#include "crypto/stream.h"
#include "crypto/system_random.h"

namespace morvel {

namespace {

// Both SaveToStream and LoadChain start their CRC-16 here; a change on one side makes every stored
// checksum fail on the other.
constexpr uint16_t kChainCrcStart = static_cast<uint16_t>((kIdentitySeed & 0xFFFFu) ^ 0xFFFFu);
constexpr uint32_t kMaxVectorLength = 0xFFFFFF;
// The count is stored in one byte next to its complement, so 255 objects is the most a stream can
// hold.
constexpr int64_t kMaxChainObjects = 255;

constexpr uint32_t kErrBadStream = 3;
constexpr uint32_t kErrStreamFormat = 4;
constexpr uint32_t kErrVectorTooLong = 5;
constexpr uint32_t kErrChainTooLong = 6;
constexpr uint32_t kErrChecksum = 7;
constexpr uint32_t kErrVectorData = 8;
constexpr uint32_t kErrPassword = 9;
constexpr uint32_t kErrNotRegistered = 10;
constexpr uint32_t kErrAborted = 11;

TCryptClass DefaultHashClass() noexcept
{
    return THash_RipeMD256::StaticClass();
}

// Exactly Count bytes, or false when the stream ends first.
bool ReadFully(TStream& stream, void* buffer, int64_t count)
{
    auto* p = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        // Read may return fewer bytes than asked; the loop continues until Count bytes have
        // arrived or Read returns nothing.
        const int64_t n = stream.Read(p, count);
        if (n <= 0)
            return false;
        p += n;
        count -= n;
    }
    return true;
}

int64_t Remaining(TStream& stream)
{
    // A position past the end counts as nothing remaining, never as a negative amount.
    return std::max<int64_t>(0, stream.Size() - stream.Position());
}

void AppendLE32(SecureBuffer& out, uint32_t value)
{
    uint8_t bytes[4];
    StoreLE32(bytes, value);
    out.append(bytes, sizeof bytes);
}

// Identity, length and vector text of every object, in chain order. Returns
// the number of objects; Any tells whether a vector text was not empty.
int64_t AppendRecords(SecureBuffer& out, TProtection* protection, bool limitLength, bool* any = nullptr)
{
    int64_t count = 0;
    for (TProtection* p = protection; p; p = p->ChainedProtection()) {
        std::string vector = p->VectorText();
        // Only saving limits the length; GetIV passes false. The text is wiped before the throw.
        if (limitLength && vector.size() > kMaxVectorLength) {
            WipeString(vector);
            throw EProtection(kErrVectorTooLong);
        }
        if (any && !vector.empty())
            *any = true;
        AppendLE32(out, ClassIdentity(p->ClassType()));
        AppendLE32(out, static_cast<uint32_t>(vector.size()));
        out.append(vector.data(), vector.size());
        WipeString(vector);
        ++count;
    }
    return count;
}

// The digest of the salt, scrambled by the chain so that the keys of its
// keyed objects decide it, folded into a CRC-32 that starts from the salt.
uint32_t PasswordCheck(TProtection* chain, const uint8_t* salt)
{
    const SecureBuffer digest = HashDigest(DefaultHashClass(), salt, 4, chain);
    // The CRC is seeded with the salt read as a little-endian word, so the same digest gives
    // different checks for different salts.
    return Crc32Update(LoadLE32(salt), digest.data(), static_cast<int64_t>(digest.size()));
}

std::string ChainName(const TPasswordManager& manager)
{
    std::string name = manager.GetPassword(kPasswordNameIndex);
    return name.empty() ? std::string("Protection Chain") : name;
}

bool NeedsKey(TCryptClass cls) noexcept
{
    return static_cast<const TProtectionClassInfo*>(cls)->NeedsKey;
}

struct TChainRecord {
    uint32_t Identity = 0;
    SecureBuffer Vector;
    TCryptClass Class = nullptr;
};

bool ChainMatches(TProtection* chain, const std::vector<TChainRecord>& records)
{
    std::size_t i = 0;
    for (TProtection* p = chain; p; p = p->ChainedProtection(), ++i)
        if (i >= records.size() || p->ClassType() != records[i].Class)
            return false;
    // Both sides must end together: a given chain that is shorter or longer than the records does
    // not match.
    return i == records.size();
}

// The password for the keyed objects of one load: the manager's key slot,
// which is wiped once taken, else what AskPassword gives.
SecureBuffer FetchPassword(TPasswordManager& manager, const std::string& name, bool& taken)
{
    std::string password = manager.GetPassword(kPasswordKeyIndex);
    if (password.empty()) {
        if (!manager.AskPassword(password)) {
            WipeString(password);
            throw EProtection(kErrAborted, {name});
        }
    } else {
        // The slot is cleared once read, so LoadFromStream does not retry after a taken password.
        taken = true;
        manager.SetPassword(kPasswordKeyIndex, {});
    }
    SecureBuffer result(password);
    WipeString(password);
    return result;
}

// One attempt at loading. Building is set once new objects are being made,
// the only failures that may be retried.
TRef<TProtection> LoadChain(TProtection* given, TStream& stream, TPasswordManager& manager, bool& passwordTaken,
                            bool& building)
{
    const std::string name = ChainName(manager);
    uint8_t head[10]; // head, salt, check
    // The second byte must be the complement of the first, for example 3 followed by 0xFC.
    if (!ReadFully(stream, head, 2) || head[1] != static_cast<uint8_t>(~head[0]))
        throw EProtection(kErrStreamFormat, {name});
    const std::size_t count = head[0];
    // A count of zero means the stream holds only these two bytes; the result is null and the
    // given chain is untouched.
    if (count == 0)
        return nullptr;
    if (!ReadFully(stream, head + 2, 8))
        throw EProtection(kErrStreamFormat, {name});
    const uint8_t* salt = head + 2;
    const uint32_t check = LoadLE32(head + 6);
    // The CRC covers the count, its complement, the salt and the check, as SaveToStream's does
    // from the start of its output.
    uint16_t crc = Crc16Update(kChainCrcStart, head, sizeof head);

    // Every length is checked against the limit and against what the stream
    // still holds before anything is allocated for it.
    std::vector<TChainRecord> records(count);
    for (TChainRecord& record : records) {
        uint8_t fields[8];
        if (!ReadFully(stream, fields, sizeof fields))
            throw EProtection(kErrStreamFormat, {name});
        record.Identity = LoadLE32(fields);
        const uint32_t length = LoadLE32(fields + 4);
        if (length > kMaxVectorLength)
            throw EProtection(kErrVectorTooLong);
        // A truncated stream is rejected before resize, so a damaged length cannot trigger a large
        // allocation.
        if (length > Remaining(stream))
            throw EProtection(kErrStreamFormat, {name});
        record.Vector.resize(length);
        if (!ReadFully(stream, record.Vector.data(), length))
            throw EProtection(kErrStreamFormat, {name});
        crc = Crc16Update(crc, fields, sizeof fields);
        crc = Crc16Update(crc, record.Vector.data(), length);
    }
    uint8_t stored[2];
    if (!ReadFully(stream, stored, sizeof stored))
        throw EProtection(kErrStreamFormat, {name});
    // The check comes before the classes are looked up, so that a damaged
    // identity is reported as damage.
    if (LoadLE16(stored) != crc)
        throw EProtection(kErrChecksum, {name});
    for (TChainRecord& record : records) {
        record.Class = FindClassByIdentity(record.Identity, TProtection::StaticClass());
        // A class without a factory cannot be constructed below, so it counts as unregistered.
        if (!record.Class || !record.Class->Factory)
            throw EProtection(kErrNotRegistered, {name});
    }

    if (ChainMatches(given, records)) {
        std::size_t i = 0;
        for (TProtection* p = given; p; p = p->ChainedProtection())
            p->SetVectorText(records[i++].Vector.view());
        // A failed check throws here only when the manager reports an abort; otherwise the given
        // chain is returned.
        if (PasswordCheck(given, salt) != check && manager.Aborted())
            throw EProtection(kErrAborted, {name});
        return TRef<TProtection>(given);
    }

    // Set before anything new is made, so only failures from here on can be retried by
    // LoadFromStream.
    building = true;
    SecureBuffer password;
    bool havePassword = false;
    SecureBuffer key; // the previous keyed object's raw key
    TRef<TProtection> chain;
    // Goes from the last record to the first; each new object is created with the chain built so
    // far, and the first record's object ends up at the head.
    for (std::size_t i = count; i-- > 0;) {
        if (manager.Aborted())
            throw EProtection(kErrAborted, {name});
        const TChainRecord& record = records[i];
        TRef<TProtection> object = NewProtection(record.Class, {}, chain.get());
        if (NeedsKey(record.Class)) {
            // The password is fetched once per load, at the first keyed object met, and never for
            // a chain without keyed objects.
            if (!havePassword) {
                password = FetchPassword(manager, name, passwordTaken);
                havePassword = true;
            }
            SecureBuffer material(key);
            material.append(password.data(), password.size());
            // Key = digest(previous key + password). Example with keyed records 2 and 0: record 2
            // gets digest(password), and record 0 gets digest(that key + password).
            key = HashDigest(DefaultHashClass(), material.data(), static_cast<int64_t>(material.size()));
            object->InitRawKey(key.view());
        }
        if (!record.Vector.empty())
            object->SetVectorText(record.Vector.view());
        chain = std::move(object);
    }
    // A mismatch here means the keys came from a wrong password; building is set, so the caller
    // may retry.
    if (PasswordCheck(chain.get(), salt) != check)
        throw EProtection(kErrPassword, {name});
    return chain;
}

} // namespace

bool SaveToStream(TProtection* protection, TStream* stream)
{
    if (!stream)
        throw EProtection(kErrBadStream);
    SecureBuffer records;
    const int64_t count = AppendRecords(records, protection, true);
    // Rejected before anything is written, because the count must fit the single head byte.
    if (count > kMaxChainObjects)
        throw EProtection(kErrChainTooLong);

    SecureBuffer out;
    const uint8_t head[2] = {static_cast<uint8_t>(count), static_cast<uint8_t>(~count)};
    out.append(head, sizeof head);
    // An empty chain writes only the two head bytes.
    if (count > 0) {
        uint8_t salt[4];
        FillSystemRandom(salt, sizeof salt);
        out.append(salt, sizeof salt);
        AppendLE32(out, PasswordCheck(protection, salt));
        out.append(records.data(), records.size());
        uint8_t crc[2];
        StoreLE16(crc, Crc16Update(kChainCrcStart, out.data(), static_cast<int64_t>(out.size())));
        out.append(crc, sizeof crc);
    }
    // The whole image goes out in one write after every check, so a throw earlier leaves the
    // stream unwritten.
    stream->WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
    return true;
}

TRef<TProtection> LoadFromStream(TProtection* protection, TStream* stream)
{
    if (!stream)
        throw EProtection(kErrBadStream);
    TRef<TPasswordManager> manager = DefaultPasswordManager();
    // Remembered so that each retry reads from the same place.
    const int64_t start = stream->Position();
    bool passwordTaken = false;
    for (;;) {
        bool building = false;
        try {
            return LoadChain(protection, *stream, *manager, passwordTaken, building);
        } catch (const std::exception& error) {
            // A password taken from the manager is gone from it: a second
            // attempt could only ask for another.
            if (!building || passwordTaken || !manager->AskRetry(error, stream, manager->LoadingObject()))
                throw;
        }
        manager->SetRetryCount(manager->RetryCount() + 1);
        stream->SetPosition(start);
    }
}

std::string GetIV(TProtection* protection, int32_t format)
{
    SecureBuffer records;
    bool any = false;
    AppendRecords(records, protection, false, &any);
    // When every vector is empty, the result is empty text rather than records with zero lengths.
    if (!any)
        return {};
    return EncodeToFormat(records.view(), format);
}

std::string SetIV(TProtection* protection, std::string_view text, int32_t format)
{
    std::string old = GetIV(protection, format);
    std::string decoded = DecodeFromFormat(text, format);
    const SecureBuffer data(decoded);
    WipeString(decoded);
    // Empty decoded input clears the vector of every object in the chain.
    if (data.empty()) {
        for (TProtection* p = protection; p; p = p->ChainedProtection())
            p->SetVectorText({});
        return old;
    }
    // Every record is checked before any object changes.
    std::vector<SecureBuffer> vectors;
    std::size_t pos = 0;
    for (TProtection* p = protection; p; p = p->ChainedProtection()) {
        // Every object needs its own record; pos never passes data.size(), so the subtraction
        // cannot wrap. Bytes after the last object's record are not examined.
        if (data.size() - pos < 8)
            throw EProtection(kErrVectorData);
        const uint32_t identity = LoadLE32(data.data() + pos);
        const uint32_t length = LoadLE32(data.data() + pos + 4);
        pos += 8;
        // Each record must carry the identity of the object at the same position in the chain.
        if (identity != ClassIdentity(p->ClassType()) || length > data.size() - pos)
            throw EProtection(kErrVectorData);
        vectors.emplace_back(data.data() + pos, length);
        pos += length;
    }
    std::size_t i = 0;
    for (TProtection* p = protection; p; p = p->ChainedProtection()) {
        SecureBuffer& vector = vectors[i++];
        p->SetVectorText(vector.view());
        // The copy is overwritten with random bytes once the object has taken it.
        FillRandom(vector.data(), static_cast<int64_t>(vector.size()));
    }
    return old;
}

std::string RandomizeIV(TProtection* protection, int32_t format)
{
    std::string old = GetIV(protection, format);
    // The returned text holds the vectors from before randomizing.
    for (TProtection* p = protection; p; p = p->ChainedProtection())
        p->RandomizeVector();
    return old;
}

} // namespace morvel
