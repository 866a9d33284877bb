// SHARK. The block is one little-endian 64-bit value; the cipher works on the
// bytes of that value from the most significant (position 0) down. The
// field is GF(2^8) mod x^8+x^7+x^6+x^5+x^4+x^2+1 and the S-box is Square's.

#include "crypto/ciphers/shark.h"

#include <cstring>

#include "crypto/bit_ops.h"
#include "crypto/chain_run.h"
#include "crypto/ciphers/square_tables.h"
#include "crypto/secure_buffer.h"

namespace morvel {

namespace shark {

namespace {

using square::Times;

// The published diffusion matrix G (output position in rows) and its inverse.
// clang-format off
constexpr uint8_t kG[8][8] = {
    {0xCE, 0x95, 0x57, 0x82, 0x8A, 0x19, 0xB0, 0x01},
    {0xE7, 0xFE, 0x05, 0xD2, 0x52, 0xC1, 0x88, 0xF1},
    {0xB9, 0xDA, 0x4D, 0xD1, 0x9E, 0x17, 0x83, 0x86},
    {0xD0, 0x9D, 0x26, 0x2C, 0x5D, 0x9F, 0x6D, 0x75},
    {0x52, 0xA9, 0x07, 0x6C, 0xB9, 0x8F, 0x70, 0x17},
    {0x87, 0x28, 0x3A, 0x5A, 0xF4, 0x33, 0x0B, 0x6C},
    {0x74, 0x51, 0x15, 0xCF, 0x09, 0xA4, 0x62, 0x09},
    {0x0B, 0x31, 0x7F, 0x86, 0xBE, 0x05, 0x83, 0x34},
};
constexpr uint8_t kInverseG[8][8] = {
    {0xE7, 0x30, 0x90, 0x85, 0xD0, 0x4B, 0x91, 0x41},
    {0x53, 0x95, 0x9B, 0xA5, 0x96, 0xBC, 0xA1, 0x68},
    {0x02, 0x45, 0xF7, 0x65, 0x5C, 0x1F, 0xB6, 0x52},
    {0xA2, 0xCA, 0x22, 0x94, 0x44, 0x63, 0x2A, 0xA2},
    {0xFC, 0x67, 0x8E, 0x10, 0x29, 0x75, 0x85, 0x71},
    {0x24, 0x45, 0xA2, 0xCF, 0x2F, 0x22, 0xC1, 0x0E},
    {0xA1, 0xF1, 0x71, 0x40, 0x91, 0x27, 0x18, 0xA5},
    {0x56, 0xF4, 0xAF, 0x32, 0xD2, 0xA4, 0xDC, 0x71},
};
// clang-format on

constexpr bool IsInverse(const uint8_t (&a)[8][8], const uint8_t (&b)[8][8]) noexcept
{
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            uint8_t sum = 0;
            for (int k = 0; k < 8; ++k)
                sum ^= Times(a[r][k], b[k][c]);
            if (sum != (r == c ? 1 : 0))
                return false;
        }
    return true;
}
static_assert(IsInverse(kG, kInverseG));

constexpr int Shift(int position) noexcept
{
    return 56 - 8 * position;
}

constexpr uint8_t Byte(uint64_t value, int position) noexcept
{
    return static_cast<uint8_t>(value >> Shift(position));
}

// Column P of Matrix times V, as a 64-bit value.
constexpr uint64_t Column(const uint8_t (&m)[8][8], int p, uint8_t v) noexcept
{
    uint64_t result = 0;
    for (int q = 0; q < 8; ++q)
        result |= uint64_t(Times(m[q][p], v)) << Shift(q);
    return result;
}

// Substitution and diffusion folded: Enc[p][x] = column p of G times S[x].
struct Tables {
    uint64_t Enc[8][256];
    uint64_t Dec[8][256];
};

constexpr Tables MakeTables() noexcept
{
    Tables t{};
    for (int p = 0; p < 8; ++p)
        for (int x = 0; x < 256; ++x) {
            t.Enc[p][x] = Column(kG, p, square::kTables.S[x]);
            t.Dec[p][x] = Column(kInverseG, p, square::kTables.InvS[x]);
        }
    return t;
}

constexpr Tables kTables = MakeTables();

static_assert(kTables.Enc[0][0] == 0x060D838F16F3A365);
static_assert(kTables.Dec[7][0xFF] == Column(kInverseG, 7, square::kTables.InvS[0xFF]));

inline uint64_t Round(const uint64_t (*table)[256], uint64_t v) noexcept
{
    uint64_t r = 0;
#pragma GCC unroll 8
    for (int p = 0; p < 8; ++p)
        r ^= table[p][Byte(v, p)];
    return r;
}

inline uint64_t Substitute(const uint8_t* box, uint64_t v) noexcept
{
    uint64_t r = 0;
    for (int p = 0; p < 8; ++p)
        r |= uint64_t(box[Byte(v, p)]) << Shift(p);
    return r;
}

inline uint64_t Code(const uint64_t* keys, const uint64_t (*table)[256], const uint8_t* box, uint64_t v) noexcept
{
    for (int r = 0; r < kRounds - 1; ++r)
        v = Round(table, v ^ keys[r]);
    return Substitute(box, v ^ keys[kRounds - 1]) ^ keys[kRounds];
}

constexpr uint64_t Multiply(const uint8_t (&m)[8][8], uint64_t value) noexcept
{
    uint64_t r = 0;
    for (int p = 0; p < 8; ++p)
        r ^= Column(m, p, Byte(value, p));
    return r;
}

// The schedule under which the round keys are made: the first seven values
// of the first encryption table, the last through the inverse diffusion.
constexpr uint64_t kStartKeys[kRounds + 1] = {
    0x060D838F16F3A365, 0xA68857EE5CAE56F6, 0xEBF516353C2C4D89, 0x652174BE88E85BDC,
    0x0D4E9A8086C17921, 0x27BA7D33CFFA58A1, 0xE700000000000000,
};
static_assert(Multiply(kInverseG, kTables.Enc[0][kRounds]) == kStartKeys[kRounds]);
static_assert(kTables.Enc[0][5] == kStartKeys[5]);

} // namespace

uint64_t InverseDiffusion(uint64_t value) noexcept
{
    return Multiply(kInverseG, value);
}

} // namespace shark

namespace {

// Init with key bytes 0, 1, 2, ... (16) and no vector, then cmCTS encryption
// of the bytes 0..31.
// clang-format off
constexpr uint8_t kSelfTest[32] = {
    0x35, 0xD7, 0xD4, 0x45, 0xB2, 0x32, 0xE0, 0x1E,
    0x28, 0xE4, 0xED, 0x8F, 0x06, 0x48, 0x63, 0xD6,
    0x8C, 0x22, 0x77, 0xC6, 0x4A, 0xD4, 0x42, 0x22,
    0x13, 0x35, 0x1F, 0x1F, 0xEA, 0x3A, 0xF8, 0x08,
};
// clang-format on

} // namespace

const uint8_t* TCipher_Shark::SelfTestData() noexcept
{
    return kSelfTest;
}

void TCipher_Shark::Init(const void* key, int32_t size, const void* iv)
{
    using namespace shark;
    BeginInit(size);
    uint8_t padded[16] = {};
    if (size > 0)
        std::memcpy(padded, key, static_cast<std::size_t>(size));
    auto& keys = ScheduleAs<RoundKeys>();
    // The key from its second byte on, repeated, encrypted in 64-bit CFB mode
    // from a zero vector under the start schedule.
    uint64_t feedback = 0, value = 0;
    for (int i = 0; i <= kRounds; ++i) {
        for (int j = 0; j < 8; ++j)
            value = (value << 8) | padded[(8 * i + j + 1) % 16];
        feedback = value ^ Code(kStartKeys, kTables.Enc, square::kTables.S, feedback);
        keys.Enc[i] = feedback;
    }
    keys.Enc[kRounds] = InverseDiffusion(keys.Enc[kRounds]);
    keys.Dec[0] = keys.Enc[kRounds];
    for (int i = 1; i < kRounds; ++i)
        keys.Dec[i] = InverseDiffusion(keys.Enc[kRounds - i]);
    keys.Dec[kRounds] = keys.Enc[0];
    SecureWipe(&feedback, sizeof feedback);
    SecureWipe(&value, sizeof value);
    SecureWipe(padded, sizeof padded);
    EndInit(iv);
}

void TCipher_Shark::EncryptBlock(void* block)
{
    const auto& keys = ScheduleAs<shark::RoundKeys>();
    StoreLE64(block, shark::Code(keys.Enc, shark::kTables.Enc, square::kTables.S, LoadLE64(block)));
}

void TCipher_Shark::DecryptBlock(void* block)
{
    const auto& keys = ScheduleAs<shark::RoundKeys>();
    StoreLE64(block, shark::Code(keys.Dec, shark::kTables.Dec, square::kTables.InvS, LoadLE64(block)));
}

namespace {

// One direction over the block's words (one little-endian 64-bit value).
struct SharkPass {
    const uint64_t* Keys;
    const uint64_t (*Table)[256];
    const uint8_t* Box;

    void operator()(TChainWords<8>& w) const noexcept
    {
        const uint64_t v = Code(uint64_t(w.LE(1)) << 32 | w.LE(0));
        w.SetLE(0, static_cast<uint32_t>(v));
        w.SetLE(1, static_cast<uint32_t>(v >> 32));
    }
    uint64_t Code(uint64_t v) const noexcept { return shark::Code(Keys, Table, Box, v); }
};

} // namespace

bool TCipher_Shark::EncryptChain(uint8_t* data, int64_t count, bool cts)
{
    const auto& keys = ScheduleAs<shark::RoundKeys>();
    EncryptChainRun<8>(data, count, cts, ChainRegister(), SharkPass{keys.Enc, shark::kTables.Enc, square::kTables.S});
    return true;
}

// Decryption does not chain: four blocks side by side fill the slots one
// block's dependent look-ups leave idle.
bool TCipher_Shark::DecryptChain(uint8_t* data, int64_t count, bool cts)
{
    constexpr int kLanes = 4;
    const auto& keys = ScheduleAs<shark::RoundKeys>();
    const SharkPass pass{keys.Dec, shark::kTables.Dec, square::kTables.InvS};
    const auto lanes = [&pass](uint8_t* b) {
        uint64_t x[kLanes];
        for (int l = 0; l < kLanes; ++l)
            x[l] = LoadLE64(b + 8 * l) ^ pass.Keys[0];
#pragma GCC unroll 8
        for (int r = 1; r < shark::kRounds; ++r)
            for (int l = 0; l < kLanes; ++l)
                x[l] = shark::Round(pass.Table, x[l]) ^ pass.Keys[r];
        for (int l = 0; l < kLanes; ++l)
            StoreLE64(b + 8 * l, shark::Substitute(pass.Box, x[l]) ^ pass.Keys[shark::kRounds]);
    };
    DecryptChainRunLanes<8, kLanes>(data, count, cts, ChainRegister(), lanes, pass);
    return true;
}

} // namespace morvel
