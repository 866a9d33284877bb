#pragma once
// Pseudo-random generators as coding objects. TRandom draws bytes from a
// 32-bit linear congruential generator, TRandom_LFSR from a byte-wise linear
// feedback shift register of 32 to 2032 bits. As coding objects they XOR
// their output into the data, restarting from the same state for every run,
// so decoding repeats the keystream of encoding.
//
// The state text (SaveState/LoadState) holds the chained protection's chain
// stream (crypto/chain_stream.h) followed by
//   2 random bytes, the raw state (WriteState), a CRC-16 of both
//   (Crc16Update from 0xFFFF, inverted), all coded by the chain when there
//   is one, then 16-bit flags: 512, plus 1 when there is a chain.
// Integers are little-endian throughout.
//
// The output for a given seed is fixed; what randomises (SetSeed with a
// negative length, RandomizeVector, the salt of the state text) reads the
// kernel's random source.

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "crypto/protection.h"
#include "crypto/secure_buffer.h"
#include "crypto/string_format.h"

namespace morvel {

class TStream;

inline constexpr uint32_t kDefaultRandomSeed = 0x6B1D3E57;

// The register sizes of TRandom_LFSR and their tap bytes, ascending.
struct TLfsrSize {
    int32_t Bits;
    uint8_t Tap;
};
// clang-format off
inline constexpr std::array<TLfsrSize, 34> kLfsrSizes = {{
    {32, 245},   {40, 156},   {48, 237},   {56, 169},   {64, 216},   {72, 250},
    {80, 245},   {96, 187},   {120, 231},  {128, 225},  {144, 169},  {152, 178},
    {160, 180},  {176, 189},  {200, 180},  {216, 209},  {304, 252},  {320, 216},
    {336, 201},  {352, 189},  {400, 180},  {408, 250},  {440, 216},  {480, 187},
    {488, 216},  {504, 250},  {536, 149},  {672, 246},  {712, 156},  {728, 184},
    {824, 252},  {1128, 209}, {1232, 243}, {2032, 163},
}};
// clang-format on

// The process-wide critical section that generators may share. None of them
// uses it unless it is assigned (SetCriticalSection).
std::recursive_mutex& RandomCriticalSection();

class TRandom : public TProtection {
    MORVEL_CRYPT_CLASS(TRandom, TProtection)

public:
    TRandom() noexcept = default;
    ~TRandom() override; // wipes the saved state

    // Create(0, Protection, true), then InitRawKey(Password).
    void Create(std::string_view password, TProtection* protection) override;
    // Chains Protection, sets the default base seed and the size; a Size
    // other than 0 also seeds (randomly when Randomize) and saves the state
    // that every coding run restarts from.
    virtual void Create(int32_t size, TProtection* protection, bool randomize);

    // The register size in bits; TRandom is always 32.
    virtual void SetSize(int32_t bits);
    // The raw state fields.
    virtual void WriteState(TStream& stream);
    // ERandom code 1 for a state that cannot be this generator's.
    virtual void ReadState(TStream& stream);
    // Data with a Length above 0 is added onto the base seed; a Length below 0
    // seeds randomly; otherwise the base seed. The chain then scrambles the
    // seed unless the generator is busy.
    virtual void SetSeed(const void* data, int64_t length);
    // Length random bytes; nothing for a Length below 1.
    virtual void Fill(void* buffer, int64_t length);
    // Range 0: the raw 32-bit value. Range above 0: 0..Range. Range below 0:
    // -|Range|..|Range|.
    virtual int32_t RandomInt(int32_t range);
    // The state text in raw form with a 32-bit length in front.
    virtual void SaveStateToStream(TStream& stream);
    // ERandom code 1 for a negative or oversized length or a short stream.
    virtual void LoadStateFromStream(TStream& stream);

    // The state text in string format Format.
    std::string SaveState(int32_t format = fmtDefault);
    // Restores a state text: the chain comes back from it (the current one is
    // kept when its classes match) and becomes the chained protection.
    // ERandom code 1 for a text whose check fails or that cannot be read;
    // nothing changes then.
    void LoadState(std::string_view text, int32_t format = fmtDefault);
    // From a generator of the same class: its chain and its state; from none:
    // SetSeed(none, 0). std::invalid_argument for another class.
    void Assign(TRandom* source);

    // Seeds from the raw key and saves the state for coding runs.
    void InitRawKey(std::string_view key) override;
    // The vector is a 32-bit key word mixed into the seed of every run.
    void RandomizeVector() override;
    void SetVectorText(std::string_view text) override;
    std::string VectorText() const override;
    // actWipe seeds randomly; other actions restore the saved state.
    void BeginCoding(TAction action) override;
    void EndCoding(TAction action) override;
    void CodeChunk(void* buffer, int64_t size, TAction action) override;

    uint32_t Seed() const noexcept { return seed_; }
    int32_t RegisterBits() const noexcept { return registerBits_; }
    uint32_t BaseSeed() const noexcept { return baseSeed_; }
    void SetBaseSeed(uint32_t seed) noexcept { baseSeed_ = seed; }
    uint32_t DrawCount() const noexcept { return drawCount_; }
    uint32_t KeyWord() const noexcept { return keyWord_; }
    // The raw state every coding run restarts from.
    const std::string& StateText() const noexcept { return stateText_; }

    // When set, every operation runs inside it.
    std::recursive_mutex* CriticalSection() const noexcept { return criticalSection_; }
    void SetCriticalSection(std::recursive_mutex* section) noexcept { criticalSection_ = section; }

protected:
    // Holds the critical section, when there is one, for its lifetime.
    class TLocked {
    public:
        explicit TLocked(const TRandom& random);
        ~TLocked();
        TLocked(const TLocked&) = delete;
        TLocked& operator=(const TLocked&) = delete;

    private:
        std::recursive_mutex* section_;
    };
    bool Busy() const noexcept { return busyCount_ > 0; }
    // The chained protection scrambles Data (actScramble) unless busy.
    void ScrambleByChain(void* data, int64_t size);
    void AddDrawn(int64_t count) noexcept { drawCount_ += static_cast<uint32_t>(count); }

    uint32_t seed_ = 0;
    int32_t registerBits_ = 0;
    uint32_t baseSeed_ = kDefaultRandomSeed;
    uint32_t drawCount_ = 0;

private:
    // Before and after each coding run.
    void Restart(TAction action);
    // Saves the state text that coding runs restart from.
    void KeepStartState();

    std::string stateText_;
    // The raw fields of the state text. A run restores them directly:
    // reloading the text would run the chain, and every generator inside it
    // would reload its own, which grows exponentially with nested generators.
    SecureBuffer startState_;
    // Above 0, drawn bytes do not pass through the chain.
    int32_t busyCount_ = 0;
    uint32_t keyWord_ = 0;
    std::recursive_mutex* criticalSection_ = nullptr;
};

class TRandom_LFSR : public TRandom {
    MORVEL_CRYPT_CLASS(TRandom_LFSR, TRandom)

public:
    TRandom_LFSR() noexcept; // 128 bits, register zero

    // Below 1: 128. Otherwise the largest size of the table that is at most
    // Bits (below 32: 128), then SetSeed(none, 0). The same size again does
    // nothing.
    void SetSize(int32_t bits) override;
    void WriteState(TStream& stream) override;
    void ReadState(TStream& stream) override;
    // Data is folded into the register bytes, a Length below 0 fills the
    // register randomly, otherwise it is zeroed; then all 256 bytes pass
    // through LcgFill with the base seed.
    void SetSeed(const void* data, int64_t length) override;
    // Filled from the last byte towards the first.
    void Fill(void* buffer, int64_t length) override;

    const uint8_t* Register() const noexcept { return register_.data(); }
    int32_t RegisterPos() const noexcept { return registerPos_; }
    int32_t LastIndex() const noexcept { return lastIndex_; }
    const std::array<uint16_t, 256>& StepTable() const noexcept { return stepTable_; }

private:
    void TakeRow(const TLfsrSize& row) noexcept;

    std::array<uint8_t, 256> register_{};
    int32_t registerPos_ = 0;
    int32_t lastIndex_ = 0;
    std::array<uint16_t, 256> stepTable_{};
};

// Entry i: the carry-less product of i and the tap byte's bits reversed.
std::array<uint16_t, 256> MakeLfsrStepTable(uint8_t tap) noexcept;

// A new generator: MakeCrypt, then Create(Size, Protection, Randomize).
template <class T>
TRef<T> NewRandom(int32_t size, TProtection* protection, bool randomize)
{
    TRef<T> random = MakeCrypt<T>();
    random->Create(size, protection, randomize);
    return random;
}

} // namespace morvel
