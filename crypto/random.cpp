/*
 * Implements the two generators declared beside this file. TRandom keeps a 32-bit seed that
 * LcgFill advances; TRandom_LFSR keeps a register of up to 256 bytes, stepped through a table
 * built from its tap byte. The subclass replaces the virtual SetSeed, Fill, WriteState and
 * ReadState, and inherits the coding, saving and loading built around them. A coding run restores
 * the raw fields that KeepStartState captured, so encoding and decoding XOR the same keystream. A
 * busy counter keeps the chained protection from scrambling seeds and drawn bytes while it is
 * raised, and most operations run under the optional shared recursive mutex through TLocked.
 */
#include "crypto/random.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "crypto/bit_ops.h"
#include "crypto/buffer_utils.h"
#include "crypto/chain_stream.h"
#include "crypto/crc.h"
#include "crypto/exceptions.h"
#include "crypto/password_manager.h"
#include "crypto/random_fill.h"
#include "crypto/registry.h"
#include "crypto/scope_exit.h"
#include "crypto/secure_buffer.h"
#include "crypto/stream.h"
#include "crypto/system_random.h"

namespace morvel {

namespace {

// Error code 1 of ERandom is the only one used here; the state flags are the base value 512 plus
// bit 1 when the state text carries a coded chain.
constexpr uint32_t kErrInvalidRandomData = 1;
constexpr uint16_t kStateFlags = 512;
constexpr uint16_t kStateFlagChained = 1;
constexpr int64_t kDrawPiece = 4096;
constexpr int32_t kDefaultLfsrBits = 128;

// Reads one little-endian 32-bit field; a short stream is invalid data.
uint32_t ReadField(TStream& stream)
{
    // Fields are little-endian whatever the host order, so a state text written on one machine
    // reads back the same on another.
    uint8_t bytes[4];
    if (stream.Read(bytes, sizeof bytes) != static_cast<int64_t>(sizeof bytes))
        throw ERandom(kErrInvalidRandomData);
    return LoadLE32(bytes);
}

void WriteField(TStream& stream, uint32_t value)
{
    uint8_t bytes[4];
    StoreLE32(bytes, value);
    stream.WriteBuffer(bytes, sizeof bytes);
}

// Only an exact size from the table matches; anything else returns null, which ReadState turns
// into an invalid-data error.
const TLfsrSize* FindLfsrRow(int32_t bits) noexcept
{
    for (const TLfsrSize& row : kLfsrSizes)
        if (row.Bits == bits)
            return &row;
    return nullptr;
}

} // namespace

std::recursive_mutex& RandomCriticalSection()
{
    // A function-local static, so it is constructed on first use and that construction is
    // thread-safe under the language rules.
    static std::recursive_mutex section;
    return section;
}

// --- TRandom ----------------------------------------------------------------

TRandom::TLocked::TLocked(const TRandom& random) : section_(random.criticalSection_)
{
    // With no section assigned, locking does nothing; a recursive mutex lets nested calls on one
    // thread, such as RandomInt calling Fill, take it again.
    if (section_)
        section_->lock();
}

TRandom::TLocked::~TLocked()
{
    if (section_)
        section_->unlock();
}

TRandom::~TRandom()
{
    WipeString(stateText_);
}

void TRandom::Create(std::string_view password, TProtection* protection)
{
    // Size 0 skips seeding in the other Create, so the generator is seeded once, from the
    // password, inside InitRawKey.
    Create(0, protection, true);
    InitRawKey(password);
}

void TRandom::Create(int32_t size, TProtection* protection, bool randomize)
{
    TLocked lock(*this);
    TProtection::Create({}, protection);
    baseSeed_ = kDefaultRandomSeed;
    registerBits_ = -1; // so that SetSize never takes the size as unchanged
    // For TRandom_LFSR a size of 0 becomes the 128-bit default; for TRandom the size is always 32.
    SetSize(size);
    if (size != 0) {
        SetSeed(nullptr, randomize ? -1 : 0);
        KeepStartState();
    }
}

void TRandom::KeepStartState()
{
    // While busy, SaveState clears the chain's vectors instead of randomizing them, and SetSeed
    // and Fill skip the chain's scrambling.
    ++busyCount_;
    const TScopeExit busy([this] { --busyCount_; });
    std::string text = SaveState(fmtCopy);
    TMemoryStream fields;
    WriteState(fields);
    WipeString(stateText_);
    stateText_ = std::move(text);
    // Restart replays these raw fields, not the text, so it does not run the chain on every coding
    // run.
    startState_.assign(fields.Memory(), static_cast<std::size_t>(fields.Size()));
}

void TRandom::SetSize(int32_t)
{
    TLocked lock(*this);
    registerBits_ = 32;
}

void TRandom::WriteState(TStream& stream)
{
    TLocked lock(*this);
    WriteField(stream, static_cast<uint32_t>(registerBits_));
    WriteField(stream, baseSeed_);
    WriteField(stream, drawCount_);
    WriteField(stream, seed_);
}

void TRandom::ReadState(TStream& stream)
{
    TLocked lock(*this);
    // All four fields are read before any check, so a short or refused state leaves the generator
    // unchanged.
    const auto bits = static_cast<int32_t>(ReadField(stream));
    const uint32_t baseSeed = ReadField(stream);
    const uint32_t drawCount = ReadField(stream);
    const uint32_t seed = ReadField(stream);
    if (bits != 32)
        throw ERandom(kErrInvalidRandomData);
    registerBits_ = bits;
    baseSeed_ = baseSeed;
    drawCount_ = drawCount;
    seed_ = seed;
}

void TRandom::SetSeed(const void* data, int64_t length)
{
    TLocked lock(*this);
    // Each data byte is added onto the base seed's bytes in turn, modulo 4: with 5 data bytes,
    // bytes 0 to 3 get p[0] to p[3] and byte 0 also gets p[4].
    if (data && length > 0) {
        uint8_t bytes[4];
        StoreLE32(bytes, baseSeed_);
        const auto* p = static_cast<const uint8_t*>(data);
        for (int64_t k = 0; k < length; ++k)
            bytes[k % 4] = static_cast<uint8_t>(bytes[k % 4] + p[k]);
        seed_ = LoadLE32(bytes);
    } else if (length < 0) {
        // The draw count is added, so two random seedings on the same generator differ even if the
        // kernel source repeats.
        seed_ = SystemRandom32() + drawCount_ + 1;
    } else {
        seed_ = baseSeed_;
    }
    if (!Busy()) {
        uint8_t bytes[4];
        StoreLE32(bytes, seed_);
        ScrambleByChain(bytes, sizeof bytes);
        seed_ = LoadLE32(bytes);
    }
}

void TRandom::Fill(void* buffer, int64_t length)
{
    if (!buffer || length < 1)
        return;
    TLocked lock(*this);
    // The buffer is zeroed first, so LcgFill's output does not depend on what the buffer held
    // before.
    std::memset(buffer, 0, static_cast<std::size_t>(length));
    seed_ = LcgFill(seed_, buffer, length);
    AddDrawn(length);
    // The chain scrambles the drawn bytes only when the generator is not busy, which it is during
    // CodeChunk.
    ScrambleByChain(buffer, length);
}

int32_t TRandom::RandomInt(int32_t range)
{
    TLocked lock(*this);
    uint8_t bytes[4];
    Fill(bytes, sizeof bytes);
    const auto raw = static_cast<int32_t>(LoadLE32(bytes));
    if (range == 0 || raw == 0)
        return raw;
    // In 64 bits, so that neither the smallest value nor the widest range
    // overflows: the result always lies within the range.
    int64_t value = raw;
    int64_t bound = range;
    // For a positive range a negative draw is negated, so the result lies in 0..Range: range 10
    // and raw -37 give 37 % 11 = 4. For a negative range the sign of the draw is kept: range -10
    // and raw -37 give -37 % 11 = -4.
    if (bound > 0 && value < 0)
        value = -value;
    if (bound < 0)
        bound = -bound;
    value %= bound + 1;
    AddDrawn(4);
    return static_cast<int32_t>(value);
}

void TRandom::SaveStateToStream(TStream& stream)
{
    TLocked lock(*this);
    std::string text = SaveState(fmtCopy);
    try {
        // A 32-bit length goes in front, so LoadStateFromStream knows how many bytes to read.
        WriteField(stream, static_cast<uint32_t>(text.size()));
        stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
    } catch (...) {
        WipeString(text);
        throw;
    }
    WipeString(text);
}

void TRandom::LoadStateFromStream(TStream& stream)
{
    TLocked lock(*this);
    const auto length = static_cast<int32_t>(ReadField(stream));
    // The length comes from the stream: bounded by what the stream holds
    // before anything is allocated for it.
    if (length < 0 || length > stream.Size() - stream.Position())
        throw ERandom(kErrInvalidRandomData);
    std::string text(static_cast<std::size_t>(length), '\0');
    try {
        if (stream.Read(text.data(), length) != length)
            throw ERandom(kErrInvalidRandomData);
        LoadState(text, fmtCopy);
    } catch (...) {
        WipeString(text);
        throw;
    }
    WipeString(text);
}

std::string TRandom::SaveState(int32_t format)
{
    TLocked lock(*this);
    TProtection* chain = ChainedProtection();
    // The chain's vectors are set aside; the saved chain stream carries
    // random ones (the saved ones while the generator is being set up), and
    // the chain gets its own back afterwards.
    const std::string vectors = GetIV(chain, fmtCopy);
    TMemoryStream stream;
    {
        // This runs on every exit path, exceptions included, so the chain always gets its own
        // vectors back.
        const TScopeExit restore([&] { SetIV(chain, vectors, fmtCopy); });
        if (Busy())
            SetIV(chain, {}, fmtCopy);
        else
            RandomizeIV(chain, fmtCopy);
        SaveToStream(chain, &stream);
        // The CRC and the chain's coding both cover only what follows the saved chain stream: the
        // salt, the state fields and the CRC itself.
        const int64_t start = stream.Position();
        uint8_t salt[2];
        FillSystemRandom(salt, sizeof salt);
        stream.WriteBuffer(salt, sizeof salt);
        WriteState(stream);
        uint8_t check[2];
        StoreLE16(check, static_cast<uint16_t>(~Crc16Update(0xFFFF, stream.Memory() + start, stream.Size() - start)));
        stream.WriteBuffer(check, sizeof check);
        if (chain) {
            stream.SetPosition(start);
            chain->ProcessStream(&stream, &stream, actEncode, stream.Size() - start);
        }
        uint8_t flags[2];
        StoreLE16(flags, static_cast<uint16_t>(kStateFlags | (chain ? kStateFlagChained : 0)));
        // The chain may change the length of what it codes, so the flags are appended at the true
        // end, uncoded.
        stream.Seek(0, TSeekOrigin::End);
        stream.WriteBuffer(flags, sizeof flags);
    }
    return EncodeToFormat(stream.View(), format);
}

void TRandom::LoadState(std::string_view text, int32_t format)
{
    TLocked lock(*this);
    TRef<TProtection> current(ChainedProtection());
    const std::string vectors = GetIV(current.get(), fmtCopy);
    TRef<TPasswordManager> manager = DefaultPasswordManager();
    bool named = false;
    TRef<TProtection> loaded;
    bool installed = false;

    // The vectors set aside go back to the chain they came from; a chain
    // built anew returns to its own saved vectors.
    auto finish = [&] {
        if (installed && loaded.get() != current.get())
            SetIV(loaded.get(), {}, fmtCopy);
        else
            SetIV(current.get(), vectors, fmtCopy);
    };
    auto release = [&] {
        manager->SetLoadingObject(nullptr);
        if (named)
            manager->SetPassword(kPasswordNameIndex, {});
    };

    try {
        std::string decoded = DecodeFromFormat(text, format);
        TMemoryStream stream(decoded);
        WipeString(decoded);
        const int64_t size = stream.Size();
        if (size < 2)
            throw ERandom(kErrInvalidRandomData);
        // The flags are read before the chain is loaded because they alone say whether the part
        // after the chain is coded.
        const uint16_t flags = LoadLE16(stream.Memory() + size - 2);

        manager->SetLoadingObject(this);
        // Only when no name is set is the class name supplied for the password prompt, and release
        // clears it again.
        if (manager->GetPassword(kPasswordNameIndex).empty()) {
            const TFormatArg name[] = {RegisteredName(ClassType())};
            manager->SetPassword(kPasswordNameIndex, FormatText("%s Random Generator", name));
            named = true;
        }
        loaded = LoadFromStream(current.get(), &stream);
        const int64_t chainEnd = stream.Position();
        if (chainEnd > size - 2)
            throw ERandom(kErrInvalidRandomData); // the chain ran into the flags
        if ((flags & kStateFlagChained) && loaded) {
            stream.SetPosition(chainEnd);
            // Decoded in place, up to but not including the trailing flags.
            loaded->ProcessStream(&stream, &stream, actDecode, size - 2 - chainEnd);
        }
        // A compressing chain changes the length of what it decodes.
        const int64_t partEnd = stream.Size() - 2;
        // At least 2 salt bytes and 2 CRC bytes must remain. For a TRandom state the part is
        // 2+16+2 = 20 bytes, so checked is 18 and the state is 16.
        if (partEnd - chainEnd < 4)
            throw ERandom(kErrInvalidRandomData);
        const uint8_t* part = stream.Memory() + chainEnd;
        const int64_t checked = partEnd - 2 - chainEnd;
        const auto crc = static_cast<uint16_t>(~Crc16Update(0xFFFF, part, checked));
        if (crc != LoadLE16(part + checked))
            throw ERandom(kErrInvalidRandomData);

        // ReadState sees only the state itself, and a state it refuses
        // leaves the generator as it was.
        TMemoryStream state(std::string_view(reinterpret_cast<const char*>(part) + 2, std::size_t(checked - 2)));
        TMemoryStream backup;
        // The current fields are captured first, so a refused state is rolled back to them.
        WriteState(backup);
        try {
            ReadState(state);
        } catch (const EStreamError&) {
            backup.SetPosition(0);
            ReadState(backup);
            throw ERandom(kErrInvalidRandomData);
        } catch (...) {
            backup.SetPosition(0);
            CleanupQuietly([&] { ReadState(backup); });
            throw;
        }
        // The loaded chain is installed only after the state has been accepted.
        SetProtection(loaded.get());
        installed = true;
    } catch (const EStreamError&) {
        CleanupQuietly(finish);
        CleanupQuietly(release);
        throw ERandom(kErrInvalidRandomData);
    } catch (...) {
        CleanupQuietly(finish);
        CleanupQuietly(release);
        throw;
    }
    finish();
    release();
}

void TRandom::Assign(TRandom* source)
{
    TLocked lock(*this);
    if (!source) {
        SetSeed(nullptr, 0);
        return;
    }
    if (source->ClassType() != ClassType())
        throw std::invalid_argument("Cannot assign a " + std::string(source->ClassName()) + " to a " +
                                    std::string(ClassName()) + ".");
    // The source's chain is taken first, so LoadState can reuse it as the current chain when the
    // classes match.
    SetProtection(source->ChainedProtection());
    std::string text = source->SaveState(fmtCopy);
    try {
        LoadState(text, fmtCopy);
    } catch (...) {
        WipeString(text);
        throw;
    }
    WipeString(text);
}

void TRandom::InitRawKey(std::string_view key)
{
    TLocked lock(*this);
    {
        ++busyCount_;
        const TScopeExit busy([this] { --busyCount_; });
        // Busy while seeding, so the chain does not scramble the key seed; the start state then
        // depends only on the key and the base seed.
        SetSeed(key.data(), static_cast<int64_t>(key.size()));
    }
    KeepStartState();
}

void TRandom::RandomizeVector()
{
    TLocked lock(*this);
    keyWord_ = SystemRandom32();
}

void TRandom::SetVectorText(std::string_view text)
{
    TLocked lock(*this);
    keyWord_ = 0;
    if (text.empty())
        return;
    uint8_t bytes[4] = {};
    // Text of any length is folded into 4 bytes; empty text leaves the key word at 0, which means
    // no key word is mixed in.
    FoldIntoBuffer(bytes, sizeof bytes, text.data(), static_cast<int64_t>(text.size()));
    keyWord_ = LoadLE32(bytes);
}

std::string TRandom::VectorText() const
{
    // A key word of 0 reads back as empty text, matching SetVectorText's handling of empty text.
    if (keyWord_ == 0)
        return {};
    char bytes[4];
    StoreLE32(bytes, keyWord_);
    return std::string(bytes, sizeof bytes);
}

void TRandom::Restart(TAction action)
{
    // A wipe does not use the saved start state: it seeds from the kernel's random source.
    if (action == actWipe) {
        SetSeed(nullptr, -1);
        return;
    }
    if (!startState_.empty()) {
        TMemoryStream fields(startState_.view());
        ReadState(fields);
    }
    // Four bytes are drawn from the restored state and XORed with the key word to reseed, so each
    // run's keystream depends on the vector as well as the key; the busy scope covers both the
    // draw and SetSeed, so the chain does not scramble either.
    if (keyWord_ != 0) {
        ++busyCount_;
        const TScopeExit busy([this] { --busyCount_; });
        uint8_t bytes[4];
        Fill(bytes, sizeof bytes);
        StoreLE32(bytes, LoadLE32(bytes) ^ keyWord_);
        SetSeed(bytes, sizeof bytes);
    }
}

void TRandom::BeginCoding(TAction action)
{
    TLocked lock(*this);
    // The chain begins first, then the generator restores its start state.
    TProtection::BeginCoding(action);
    Restart(action);
}

void TRandom::EndCoding(TAction action)
{
    TLocked lock(*this);
    // The chain's EndCoding runs even when Restart throws; restarting leaves the generator at its
    // start state after the run.
    const TScopeExit end([&] { TProtection::EndCoding(action); });
    Restart(action);
}

void TRandom::CodeChunk(void* buffer, int64_t size, TAction action)
{
    TLocked lock(*this);
    // For a decode the chain decodes first and the keystream comes off afterwards, the reverse of
    // encoding, where the XOR comes before the chain.
    if (action == actDecode)
        TProtection::CodeChunk(buffer, size, action);
    if (HasAction(action) && buffer && size > 0) {
        auto* p = static_cast<uint8_t*>(buffer);
        SecureBuffer piece(static_cast<std::size_t>(std::min(size, kDrawPiece)));
        ++busyCount_;
        const TScopeExit busy([this] { --busyCount_; });
        for (int64_t left = size; left > 0;) {
            const int64_t n = std::min(left, kDrawPiece);
            Fill(piece.data(), n);
            // actCalculate draws without changing the data, so the generator stays in step for
            // later chunks.
            if (action != actCalculate)
                XorInto(p, piece.data(), n, p);
            p += n;
            left -= n;
        }
    }
    // When the action is not in the action set, the data passes through only the chain.
    if (action != actDecode)
        TProtection::CodeChunk(buffer, size, action);
}

void TRandom::ScrambleByChain(void* data, int64_t size)
{
    if (Busy())
        return;
    if (TProtection* chain = ChainedProtection())
        chain->ProcessBuffer(data, size, actScramble);
}

// --- TRandom_LFSR -----------------------------------------------------------

std::array<uint16_t, 256> MakeLfsrStepTable(uint8_t tap) noexcept
{
    // Each table entry is the carry-less product of i with the tap byte's bits reversed, built bit
    // by bit from the high bit down with shifts and XORs; the result fits in 15 bits.
    const auto m = static_cast<uint16_t>(ReverseBits(tap, 8));
    std::array<uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t entry = 0;
        for (int bit = 7; bit >= 0; --bit) {
            entry = static_cast<uint16_t>(entry << 1);
            if ((i >> bit) & 1u)
                entry ^= m;
        }
        table[i] = entry;
    }
    return table;
}

TRandom_LFSR::TRandom_LFSR() noexcept
{
    TakeRow(*FindLfsrRow(kDefaultLfsrBits));
}

void TRandom_LFSR::TakeRow(const TLfsrSize& row) noexcept
{
    registerBits_ = row.Bits;
    // The register uses only Bits/8 bytes of its 256: 128 bits give indexes 0 to 15, and 2032 bits
    // give 0 to 253.
    lastIndex_ = row.Bits / 8 - 1;
    registerPos_ = 0;
    stepTable_ = MakeLfsrStepTable(row.Tap);
}

void TRandom_LFSR::SetSize(int32_t bits)
{
    TLocked lock(*this);
    // The search starts from the 128-bit row, so sizes below the smallest entry also get 128.
    // Examples: 100 gives 96, 20 gives 128, 5000 gives 2032.
    if (bits < 1)
        bits = kDefaultLfsrBits;
    if (bits == registerBits_)
        return;
    const TLfsrSize* row = FindLfsrRow(kDefaultLfsrBits);
    if (bits >= kLfsrSizes.front().Bits)
        for (const TLfsrSize& candidate : kLfsrSizes)
            if (candidate.Bits <= bits)
                row = &candidate;
    TakeRow(*row);
    SetSeed(nullptr, 0);
}

void TRandom_LFSR::WriteState(TStream& stream)
{
    TLocked lock(*this);
    WriteField(stream, static_cast<uint32_t>(registerBits_));
    stream.WriteBuffer(register_.data(), static_cast<int64_t>(register_.size()));
    WriteField(stream, baseSeed_);
    WriteField(stream, drawCount_);
    WriteField(stream, static_cast<uint32_t>(registerPos_));
    WriteField(stream, static_cast<uint32_t>(lastIndex_));
}

void TRandom_LFSR::ReadState(TStream& stream)
{
    TLocked lock(*this);
    const auto bits = static_cast<int32_t>(ReadField(stream));
    const TLfsrSize* row = FindLfsrRow(bits);
    if (!row)
        throw ERandom(kErrInvalidRandomData);
    // The whole 256-byte register is read, whatever the size, to match what WriteState writes.
    SecureBuffer reg(register_.size());
    if (stream.Read(reg.data(), static_cast<int64_t>(reg.size())) != static_cast<int64_t>(reg.size()))
        throw ERandom(kErrInvalidRandomData);
    const uint32_t baseSeed = ReadField(stream);
    const uint32_t drawCount = ReadField(stream);
    const uint32_t pos = ReadField(stream);
    const uint32_t last = ReadField(stream);
    // Fill indexes the register with these: they must stay inside the size.
    if (last != static_cast<uint32_t>(bits / 8 - 1) || pos > last)
        throw ERandom(kErrInvalidRandomData);
    // The table is rebuilt only when the size changes; everything has been validated before any
    // field is assigned.
    if (bits != registerBits_)
        TakeRow(*row);
    std::memcpy(register_.data(), reg.data(), register_.size());
    baseSeed_ = baseSeed;
    drawCount_ = drawCount;
    registerPos_ = static_cast<int32_t>(pos);
    lastIndex_ = static_cast<int32_t>(last);
}

void TRandom_LFSR::SetSeed(const void* data, int64_t length)
{
    TLocked lock(*this);
    registerPos_ = 0;
    // The register and its position are reset before seeding; only the bytes in use take folded
    // data, but random seeding and LcgFill cover all 256 bytes.
    register_.fill(0);
    if (data && length > 0)
        FoldIntoBuffer(register_.data(), registerBits_ / 8, data, length);
    else if (length < 0)
        FillSystemRandom(register_.data(), static_cast<int64_t>(register_.size()));
    LcgFill(baseSeed_, register_.data(), static_cast<int64_t>(register_.size()));
    ScrambleByChain(register_.data(), static_cast<int64_t>(register_.size()));
}

void TRandom_LFSR::Fill(void* buffer, int64_t length)
{
    if (!buffer || length < 1)
        return;
    TLocked lock(*this);
    auto* out = static_cast<uint8_t*>(buffer);
    int32_t pos = registerPos_;
    const int32_t last = lastIndex_;
    for (int64_t k = length - 1; k >= 0; --k) {
        // Each step outputs the current byte and replaces it with the low byte of its table entry.
        // The high byte is XORed into the previous byte, which wraps to the last byte when the
        // position is 0, and the position then cycles through 0..last.
        const uint8_t b = register_[static_cast<std::size_t>(pos)];
        out[k] = b;
        const uint16_t c = stepTable_[b];
        register_[static_cast<std::size_t>(pos)] = static_cast<uint8_t>(c);
        register_[static_cast<std::size_t>(pos == 0 ? last : pos - 1)] ^= static_cast<uint8_t>(c >> 8);
        pos = pos == last ? 0 : pos + 1;
    }
    registerPos_ = pos;
    ScrambleByChain(buffer, length);
    AddDrawn(length);
}

} // namespace morvel
