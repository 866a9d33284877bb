// The DES family over the shared DES core. Every class keeps its schedules
// precomputed, so a triple-DES block is three calls of the core per 8-byte
// part.

#include "crypto/ciphers/des.h"

#include <cstring>

#include "crypto/chain_run.h"
#include "crypto/ciphers/des_core.h"

namespace morvel {

namespace {

// Init with key bytes 0, 1, 2, ... (the maximum key size) and no vector, then
// cmCTS encryption of the bytes 0..31.
// clang-format off
constexpr uint8_t kSelfTest[6][32] = {
    { // single DES
        0x35, 0xDA, 0x0B, 0x80, 0x09, 0x2A, 0xD6, 0x59, 0x8B, 0xAA, 0x2F, 0x1A, 0x55, 0x99, 0xBD, 0x95,
        0xC9, 0x00, 0x92, 0x37, 0x58, 0xC1, 0x4D, 0xA6, 0xBB, 0xF0, 0x51, 0x92, 0xB5, 0xCD, 0x2B, 0x38,
    },
    { // two-key triple DES
        0x1E, 0x58, 0x01, 0xFF, 0xCF, 0xFD, 0x6E, 0x6B, 0x20, 0x35, 0x1A, 0x73, 0xE4, 0xF7, 0xAB, 0x75,
        0x61, 0xB8, 0xFC, 0xCF, 0x74, 0x64, 0x59, 0x5C, 0x91, 0x51, 0xC5, 0x38, 0x85, 0x1F, 0xF9, 0x16,
    },
    { // two-key triple DES, 16-byte block
        0xDC, 0xD4, 0x3C, 0xED, 0x64, 0x6A, 0x4E, 0xA2, 0x08, 0x65, 0x40, 0xBA, 0x5D, 0xE2, 0x90, 0x27,
        0x27, 0x0B, 0xE9, 0x69, 0xA0, 0x63, 0x13, 0xD1, 0xB9, 0xC0, 0x82, 0xD0, 0xA0, 0xA0, 0xC4, 0x6A,
    },
    { // three-key triple DES
        0xF3, 0xA0, 0x14, 0xF8, 0x5C, 0xD8, 0xA5, 0x3F, 0x1D, 0xA1, 0x58, 0x07, 0xCA, 0x48, 0x5F, 0xCE,
        0x7E, 0x75, 0xBB, 0x85, 0x4E, 0xC4, 0x2F, 0x58, 0x48, 0xD6, 0x33, 0x5D, 0xDB, 0x2E, 0x8A, 0x20,
    },
    { // three-key triple DES, 16-byte block
        0xD8, 0x5E, 0x94, 0xC1, 0x56, 0x2C, 0x9A, 0xE7, 0xF7, 0x7E, 0x8D, 0x20, 0x5C, 0x2B, 0x7B, 0x91,
        0x81, 0x66, 0x22, 0xC5, 0xE7, 0xDB, 0x00, 0xC4, 0xC9, 0xC9, 0x55, 0x9F, 0x91, 0x4C, 0x89, 0xFE,
    },
    { // three-key triple DES, 24-byte block
        0xD8, 0x5E, 0x94, 0xC1, 0x56, 0x2C, 0x9A, 0xE7, 0xF7, 0x7E, 0x8D, 0x20, 0x5C, 0x2B, 0x7B, 0x91,
        0xF6, 0xC8, 0x78, 0x69, 0x20, 0x5B, 0xE2, 0x02, 0xCA, 0x35, 0x88, 0xB1, 0xE5, 0xBA, 0x80, 0xB4,
    },
};
// clang-format on

// Encryption and decryption stages as schedule indexes.
constexpr int kSingleEncrypt[3] = {0, -1, -1};
// Indexes follow the order in which BuildSchedules stored the schedules. Single DES stores K
// encrypting at 0 and K decrypting at 1, and -1 ends the list of stages.
constexpr int kSingleDecrypt[3] = {1, -1, -1};
// Two-key Init stores E(K1), D(K2), D(K1), E(K2) at 0-3, so decryption walks indexes 2, 3, 2.
constexpr int kDoubleEncrypt[3] = {0, 1, 0}; // E(K1) D(K2) E(K1)
constexpr int kDoubleDecrypt[3] = {2, 3, 2}; // D(K1) E(K2) D(K1)
// Three-key Init stores E(K1), D(K2), E(K3), D(K3), E(K2), D(K1) at 0-5, which makes decryption
// the plain run 3, 4, 5.
constexpr int kTripleEncrypt[3] = {0, 1, 2}; // E(K1) D(K2) E(K3)
constexpr int kTripleDecrypt[3] = {3, 4, 5}; // D(K3) E(K2) D(K1)

// The Stages schedules of Order out of the key schedule.
template <int Stages>
struct StageSchedules {
    // These are pointers into the cipher's key schedule, and they point at the current keys only
    // until the cipher is keyed again.
    const DesSchedule* S[Stages];

    StageSchedules(const uint8_t* keySchedule, const int (&order)[3]) noexcept
    {
        const auto* all = reinterpret_cast<const DesSchedule*>(keySchedule);
        // Only the first Stages entries are read, so the -1 entries of a single-stage order are
        // never used as indexes.
        for (int s = 0; s < Stages; ++s)
            S[s] = &all[order[s]];
    }

    void Code(TChainWords<8>& w) const noexcept
    {
        // The 8-byte block is split into two big-endian words, run through every stage by
        // DesCryptWords and written back in the same positions.
        uint32_t l = w.BE(0), r = w.BE(1);
        DesCryptWords(S, l, r);
        w.SetBE(0, l);
        w.SetBE(1, r);
    }
    void Code(uint8_t* block) const noexcept
    {
        TChainWords<8> w;
        w.Load(block);
        Code(w);
        w.Store(block);
    }
};

// A chain run over 8-byte blocks with every stage inline. The wide forms
// trade words between their parts from stage to stage, so they take the
// block-by-block path (false).
template <int Stages>
bool DesChain(TCipher& cipher, const int (&order)[3], bool encrypt, uint8_t* data, int64_t count, bool cts)
{
    // A block of any size but 8 returns false with the register untouched, and the cipher then
    // codes block by block through EncryptBlock or DecryptBlock.
    if (cipher.BlockSize() != 8)
        return false;
    // The stages are looked up once per run, not once per block.
    const StageSchedules<Stages> stages(cipher.KeySchedule(), order);
    const auto code = [&stages](TChainWords<8>& w) { stages.Code(w); };
    if (encrypt)
        EncryptChainRun<8>(data, count, cts, cipher.ChainRegister(), code);
    else
        DecryptChainRun<8>(data, count, cts, cipher.ChainRegister(), code);
    return true;
}

} // namespace

// TCipher_1DES

const uint8_t* TCipher_1DES::SelfTestData() noexcept
{
    return kSelfTest[0];
}

SecureBuffer TCipher_1DES::PaddedKey(const void* key, int32_t size) const
{
    // BeginInit has clamped Size to 0..KeySize. The key goes at the front of a KeySize-byte
    // buffer, so key part P is read at offset 8 * P.
    SecureBuffer padded(static_cast<std::size_t>(KeySize()));
    if (size > 0)
        std::memcpy(padded.data(), key, static_cast<std::size_t>(size));
    return padded;
}

void TCipher_1DES::BuildSchedules(const SecureBuffer& paddedKey, std::initializer_list<KeyStage> stages)
{
    // Schedules are written one after another in the order given, and those positions are the
    // indexes in the stage tables above. The list must fit in KeyScheduleSize.
    auto* schedules = reinterpret_cast<DesSchedule*>(KeySchedule());
    for (const KeyStage& stage : stages)
        MakeDesSchedule(paddedKey.data() + 8 * stage.Part, stage.Decrypt, *schedules++);
}

void TCipher_1DES::RunStages(uint8_t* block, const int (&stages)[3], int parts)
{
    // A single 8-byte part goes through the inlined path: one stage when stages[1] is -1, else
    // three.
    if (parts == 1) {
        const int count = stages[1] < 0 ? 1 : 3;
        if (count == 1)
            StageSchedules<1>(KeySchedule(), stages).Code(block);
        else
            StageSchedules<3>(KeySchedule(), stages).Code(block);
        return;
    }
    const auto* schedules = reinterpret_cast<const DesSchedule*>(KeySchedule());
    // For wide blocks, each stage codes every 8-byte part with the same schedule; the loop ends
    // after three stages or at the first -1.
    for (int s = 0; s < 3 && stages[s] >= 0; ++s) {
        // Before every stage but the first, bytes 4-7 and 8-11 trade places, so words L0 R0 L1 R1
        // become L0 L1 R0 R1 and the parts mix; bytes 16-23 of a 24-byte block stay put. The trade
        // is its own inverse, so the reversed decryption tables undo it.
        if (s > 0) {
            uint8_t t[4];
            std::memcpy(t, block + 4, 4);
            std::memcpy(block + 4, block + 8, 4);
            std::memcpy(block + 8, t, 4);
        }
        for (int p = 0; p < parts; ++p)
            DesCryptBlock(schedules[stages[s]], block + 8 * p);
    }
}

void TCipher_1DES::Init(const void* key, int32_t size, const void* iv)
{
    BeginInit(size);
    // Slot 0 encrypts and slot 1 decrypts with the same 8-byte key; the padded key is a temporary
    // that lasts only until this statement ends.
    BuildSchedules(PaddedKey(key, size), {{0, false}, {0, true}});
    EndInit(iv);
}

void TCipher_1DES::EncryptBlock(void* block)
{
    RunStages(static_cast<uint8_t*>(block), kSingleEncrypt, 1);
}

void TCipher_1DES::DecryptBlock(void* block)
{
    RunStages(static_cast<uint8_t*>(block), kSingleDecrypt, 1);
}

bool TCipher_1DES::EncryptChain(uint8_t* data, int64_t count, bool cts)
{
    return DesChain<1>(*this, kSingleEncrypt, true, data, count, cts);
}

bool TCipher_1DES::DecryptChain(uint8_t* data, int64_t count, bool cts)
{
    return DesChain<1>(*this, kSingleDecrypt, false, data, count, cts);
}

// TCipher_2DES and TCipher_2DDES

const uint8_t* TCipher_2DES::SelfTestData() noexcept
{
    return kSelfTest[1];
}

void TCipher_2DES::Init(const void* key, int32_t size, const void* iv)
{
    BeginInit(size);
    // Part 0 is K1 and part 1 is K2; the third encryption stage reuses K1's schedule at index 0.
    BuildSchedules(PaddedKey(key, size), {{0, false}, {1, true}, {0, true}, {1, false}});
    EndInit(iv);
}

void TCipher_2DES::EncryptBlock(void* block)
{
    RunStages(static_cast<uint8_t*>(block), kDoubleEncrypt, 1);
}

void TCipher_2DES::DecryptBlock(void* block)
{
    RunStages(static_cast<uint8_t*>(block), kDoubleDecrypt, 1);
}

bool TCipher_2DES::EncryptChain(uint8_t* data, int64_t count, bool cts)
{
    // All three stages run inline per block, and only when the block is 8 bytes.
    return DesChain<3>(*this, kDoubleEncrypt, true, data, count, cts);
}

bool TCipher_2DES::DecryptChain(uint8_t* data, int64_t count, bool cts)
{
    return DesChain<3>(*this, kDoubleDecrypt, false, data, count, cts);
}

const uint8_t* TCipher_2DDES::SelfTestData() noexcept
{
    return kSelfTest[2];
}

void TCipher_2DDES::EncryptBlock(void* block)
{
    // The 16-byte block is coded as two DES parts, with the word trade between the three stages.
    RunStages(static_cast<uint8_t*>(block), kDoubleEncrypt, 2);
}

void TCipher_2DDES::DecryptBlock(void* block)
{
    RunStages(static_cast<uint8_t*>(block), kDoubleDecrypt, 2);
}

// TCipher_3DES, TCipher_3DDES and TCipher_3TDES

const uint8_t* TCipher_3DES::SelfTestData() noexcept
{
    return kSelfTest[3];
}

void TCipher_3DES::Init(const void* key, int32_t size, const void* iv)
{
    BeginInit(size);
    // Parts 0, 1, 2 are K1, K2, K3; the last three entries are the decryption stages in the order
    // they run.
    BuildSchedules(PaddedKey(key, size), {{0, false}, {1, true}, {2, false}, {2, true}, {1, false}, {0, true}});
    EndInit(iv);
}

void TCipher_3DES::EncryptBlock(void* block)
{
    RunStages(static_cast<uint8_t*>(block), kTripleEncrypt, 1);
}

void TCipher_3DES::DecryptBlock(void* block)
{
    RunStages(static_cast<uint8_t*>(block), kTripleDecrypt, 1);
}

bool TCipher_3DES::EncryptChain(uint8_t* data, int64_t count, bool cts)
{
    return DesChain<3>(*this, kTripleEncrypt, true, data, count, cts);
}

bool TCipher_3DES::DecryptChain(uint8_t* data, int64_t count, bool cts)
{
    return DesChain<3>(*this, kTripleDecrypt, false, data, count, cts);
}

const uint8_t* TCipher_3DDES::SelfTestData() noexcept
{
    return kSelfTest[4];
}

void TCipher_3DDES::EncryptBlock(void* block)
{
    // Two 8-byte parts run under the three-key stages.
    RunStages(static_cast<uint8_t*>(block), kTripleEncrypt, 2);
}

void TCipher_3DDES::DecryptBlock(void* block)
{
    RunStages(static_cast<uint8_t*>(block), kTripleDecrypt, 2);
}

const uint8_t* TCipher_3TDES::SelfTestData() noexcept
{
    return kSelfTest[5];
}

void TCipher_3TDES::EncryptBlock(void* block)
{
    // The block is three parts of 8 bytes, and only the first two parts trade words between
    // stages.
    RunStages(static_cast<uint8_t*>(block), kTripleEncrypt, 3);
}

void TCipher_3TDES::DecryptBlock(void* block)
{
    RunStages(static_cast<uint8_t*>(block), kTripleDecrypt, 3);
}

} // namespace morvel
