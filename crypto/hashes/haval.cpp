// HAVAL (Zheng, Pieprzyk, Seberry, 1992), VERSION 1, with 3, 4 or 5 passes.

#include "crypto/hashes/haval.h"

#include <cstring>

#include "crypto/bit_ops.h"
#include "crypto/hashes/block_buffering.h"
#include "crypto/secure_buffer.h"

namespace morvel {

namespace {

// The fraction of pi: the initial state, then one constant per step of passes
// 2 to 5 (pass 1 adds none).
// clang-format off
constexpr uint32_t kInitialState[8] = {
    0x243F6A88, 0x85A308D3, 0x13198A2E, 0x03707344, 0xA4093822, 0x299F31D0, 0x082EFA98, 0xEC4E6C89,
};

// Row 0 is empty, so pass 1 adds zero to every message word; rows 1 to 4 serve passes 2 to 5 and
// share their row index with kWordOrder.
constexpr uint32_t kConstants[5][32] = {
    {},
    {
        0x452821E6, 0x38D01377, 0xBE5466CF, 0x34E90C6C, 0xC0AC29B7, 0xC97C50DD, 0x3F84D5B5, 0xB5470917,
        0x9216D5D9, 0x8979FB1B, 0xD1310BA6, 0x98DFB5AC, 0x2FFD72DB, 0xD01ADFB7, 0xB8E1AFED, 0x6A267E96,
        0xBA7C9045, 0xF12C7F99, 0x24A19947, 0xB3916CF7, 0x0801F2E2, 0x858EFC16, 0x636920D8, 0x71574E69,
        0xA458FEA3, 0xF4933D7E, 0x0D95748F, 0x728EB658, 0x718BCD58, 0x82154AEE, 0x7B54A41D, 0xC25A59B5,
    },
    {
        0x9C30D539, 0x2AF26013, 0xC5D1B023, 0x286085F0, 0xCA417918, 0xB8DB38EF, 0x8E79DCB0, 0x603A180E,
        0x6C9E0E8B, 0xB01E8A3E, 0xD71577C1, 0xBD314B27, 0x78AF2FDA, 0x55605C60, 0xE65525F3, 0xAA55AB94,
        0x57489862, 0x63E81440, 0x55CA396A, 0x2AAB10B6, 0xB4CC5C34, 0x1141E8CE, 0xA15486AF, 0x7C72E993,
        0xB3EE1411, 0x636FBC2A, 0x2BA9C55D, 0x741831F6, 0xCE5C3E16, 0x9B87931E, 0xAFD6BA33, 0x6C24CF5C,
    },
    {
        0x7A325381, 0x28958677, 0x3B8F4898, 0x6B4BB9AF, 0xC4BFE81B, 0x66282193, 0x61D809CC, 0xFB21A991,
        0x487CAC60, 0x5DEC8032, 0xEF845D5D, 0xE98575B1, 0xDC262302, 0xEB651B88, 0x23893E81, 0xD396ACC5,
        0x0F6D6FF3, 0x83F44239, 0x2E0B4482, 0xA4842004, 0x69C8F04A, 0x9E1F9B5E, 0x21C66842, 0xF6E96C9A,
        0x670C9C61, 0xABD388F0, 0x6A51A0D2, 0xD8542F68, 0x960FA728, 0xAB5133A3, 0x6EEF0B6C, 0x137A3BE4,
    },
    {
        0xBA3BF050, 0x7EFB2A98, 0xA1F1651D, 0x39AF0176, 0x66CA593E, 0x82430E88, 0x8CEE8619, 0x456F9FB4,
        0x7D84A5C3, 0x3B8B5EBE, 0xE06F75D8, 0x85C12073, 0x401A449F, 0x56C16AA6, 0x4ED3AA62, 0x363F7706,
        0x1BFEDF72, 0x429B023D, 0x37D0D724, 0xD00A1248, 0xDB0FEAD3, 0x49F1C09B, 0x075372C9, 0x80991B7B,
        0x25D479D8, 0xF6E8DEF7, 0xE3FE501A, 0xB6794C3B, 0x976CE0BD, 0x04C006BA, 0xC1A94FB6, 0x409F60C4,
    },
};

// The order in which each pass reads the 32 message words.
constexpr uint8_t kWordOrder[5][32] = {
    { 0,  1,  2,  3,  4,  5,  6,  7,  8,  9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31},
    { 5, 14, 26, 18, 11, 28,  7, 16,  0, 23, 20, 22,  1, 10,  4,  8, 30,  3, 21,  9, 17, 24, 29,  6, 19, 12, 15, 13,  2, 25, 31, 27},
    {19,  9,  4, 20, 28, 17,  8, 22, 29, 14, 25, 12, 24, 30, 16, 26, 31, 15,  7,  3,  1,  0, 18, 27, 13,  6, 21, 10, 23, 11,  5,  2},
    {24,  4,  0, 14,  2,  7, 28, 23, 26,  6, 30, 20, 18, 25, 19,  3, 22, 11, 31, 21,  8, 27, 12,  9,  1, 29,  5, 15, 17, 10, 16, 13},
    {27,  3, 21, 26, 17, 11, 20, 29, 19,  0, 12,  7, 13,  8, 31, 10,  5,  9, 14, 30, 18,  6, 28, 24,  2, 23, 16, 22,  4,  1, 25, 15},
};
// clang-format on

using Word = uint32_t;

// The five Boolean functions, arguments in the published order x6 .. x0.
inline Word F1(Word x6, Word x5, Word x4, Word x3, Word x2, Word x1, Word x0)
{
    return (x1 & (x0 ^ x4)) ^ (x2 & x5) ^ (x3 & x6) ^ x0;
}
inline Word F2(Word x6, Word x5, Word x4, Word x3, Word x2, Word x1, Word x0)
{
    return (x2 & ((x1 & ~x3) ^ (x4 & x5) ^ x6 ^ x0)) ^ (x4 & (x1 ^ x5)) ^ (x3 & x5) ^ x0;
}
inline Word F3(Word x6, Word x5, Word x4, Word x3, Word x2, Word x1, Word x0)
{
    return (x3 & ((x1 & x2) ^ x6 ^ x0)) ^ (x1 & x4) ^ (x2 & x5) ^ x0;
}
inline Word F4(Word x6, Word x5, Word x4, Word x3, Word x2, Word x1, Word x0)
{
    return (x4 & ((x5 & ~x2) ^ (x3 & ~x6) ^ x1 ^ x6 ^ x0)) ^ (x3 & ((x1 & x2) ^ x5 ^ x6)) ^ (x2 & x6) ^ x0;
}
inline Word F5(Word x6, Word x5, Word x4, Word x3, Word x2, Word x1, Word x0)
{
    return (x0 & ((x1 & x2 & x3) ^ ~x5)) ^ (x1 & x4) ^ (x2 & x5) ^ (x3 & x6);
}

// Each pass count permutes the arguments of each function its own way.
template <int Passes>
inline Word Phi1(Word x6, Word x5, Word x4, Word x3, Word x2, Word x1, Word x0)
{
    // Passes is fixed at compile time, so each Compress instantiation contains one permutation;
    // the final branch serves 5 passes.
    if constexpr (Passes == 3)
        return F1(x1, x0, x3, x5, x6, x2, x4);
    else if constexpr (Passes == 4)
        return F1(x2, x6, x1, x4, x5, x3, x0);
    else
        return F1(x3, x4, x1, x0, x5, x2, x6);
}
template <int Passes>
inline Word Phi2(Word x6, Word x5, Word x4, Word x3, Word x2, Word x1, Word x0)
{
    if constexpr (Passes == 3)
        return F2(x4, x2, x1, x0, x5, x3, x6);
    else if constexpr (Passes == 4)
        return F2(x3, x5, x2, x0, x1, x6, x4);
    else
        return F2(x6, x2, x1, x0, x3, x4, x5);
}
template <int Passes>
inline Word Phi3(Word x6, Word x5, Word x4, Word x3, Word x2, Word x1, Word x0)
{
    if constexpr (Passes == 3)
        return F3(x6, x1, x2, x3, x4, x5, x0);
    else if constexpr (Passes == 4)
        return F3(x1, x4, x3, x6, x0, x2, x5);
    else
        return F3(x2, x6, x0, x4, x3, x1, x5);
}
template <int Passes>
inline Word Phi4(Word x6, Word x5, Word x4, Word x3, Word x2, Word x1, Word x0)
{
    // Compress calls Phi4 only when Passes is 4 or 5, so the else branch is the 5-pass
    // permutation.
    if constexpr (Passes == 4)
        return F4(x6, x4, x0, x5, x2, x1, x3);
    else
        return F4(x1, x5, x3, x2, x0, x4, x6);
}
inline Word Phi5(Word x6, Word x5, Word x4, Word x3, Word x2, Word x1, Word x0)
{
    return F5(x2, x5, x0, x6, x4, x3, x1);
}

using PhiFunction = Word (*)(Word, Word, Word, Word, Word, Word, Word);

// Only x7 is changed; Input arrives as the message word already summed with the pass constant, and
// every addition wraps modulo 2^32.
template <PhiFunction Phi>
inline void Step(Word& x7, Word x6, Word x5, Word x4, Word x3, Word x2, Word x1, Word x0, Word input)
{
    x7 = RotateRight(Phi(x6, x5, x4, x3, x2, x1, x0), 7) + RotateRight(x7, 11) + input;
}

// One pass of 32 steps; the word written moves down by one each step.
template <PhiFunction Phi>
inline void Pass(Word (&t)[8], const Word (&w)[32], int pass)
{
    // Row pass of each table: the word order and, from pass 2 on, the constants for that pass's 32
    // steps.
    const uint8_t* order = kWordOrder[pass];
    const uint32_t* k = kConstants[pass];
    // Four rounds of eight steps make 32; eight steps write t[7] down to t[0] once each, so the
    // register roles return to their start and the same eight lines repeat.
    for (int j = 0; j < 32; j += 8) {
        // clang-format off
        Step<Phi>(t[7], t[6], t[5], t[4], t[3], t[2], t[1], t[0], w[order[j    ]] + k[j    ]);
        // The argument list shifts by one: the word just written becomes x0 of this step, and the
        // word written here was x6 of the step before.
        Step<Phi>(t[6], t[5], t[4], t[3], t[2], t[1], t[0], t[7], w[order[j + 1]] + k[j + 1]);
        Step<Phi>(t[5], t[4], t[3], t[2], t[1], t[0], t[7], t[6], w[order[j + 2]] + k[j + 2]);
        Step<Phi>(t[4], t[3], t[2], t[1], t[0], t[7], t[6], t[5], w[order[j + 3]] + k[j + 3]);
        Step<Phi>(t[3], t[2], t[1], t[0], t[7], t[6], t[5], t[4], w[order[j + 4]] + k[j + 4]);
        Step<Phi>(t[2], t[1], t[0], t[7], t[6], t[5], t[4], t[3], w[order[j + 5]] + k[j + 5]);
        Step<Phi>(t[1], t[0], t[7], t[6], t[5], t[4], t[3], t[2], w[order[j + 6]] + k[j + 6]);
        Step<Phi>(t[0], t[7], t[6], t[5], t[4], t[3], t[2], t[1], w[order[j + 7]] + k[j + 7]);
        // clang-format on
    }
}

// The state is read before and written after the block, so Block may lie
// in the state's own bytes.
template <int Passes>
void Compress(uint8_t* state, const uint8_t* block)
{
    Word w[32];
    for (int i = 0; i < 32; ++i)
        w[i] = LoadLE32(block + 4 * i);
    Word t[8];
    for (int i = 0; i < 8; ++i)
        t[i] = LoadLE32(state + 4 * i);

    Pass<Phi1<Passes>>(t, w, 0);
    Pass<Phi2<Passes>>(t, w, 1);
    Pass<Phi3<Passes>>(t, w, 2);
    if constexpr (Passes >= 4)
        Pass<Phi4<Passes>>(t, w, 3);
    if constexpr (Passes == 5)
        Pass<Phi5>(t, w, 4);

    // Feed-forward: each state word gains its pass result modulo 2^32. The message words were all
    // loaded into w first, so overwriting State cannot alter them.
    for (int i = 0; i < 8; ++i)
        StoreLE32(state + 4 * i, LoadLE32(state + 4 * i) + t[i]);
}

} // namespace

// Wipes the chaining state and any buffered message bytes before the object's memory is released.
THash_Haval256::~THash_Haval256()
{
    SecureWipe(state_, sizeof state_);
    SecureWipe(block_, sizeof block_);
}

// The base hook runs last: with a TMAC chained it keys the starting state, which the loop just
// above would otherwise overwrite.
void THash_Haval256::ResetDigest()
{
    std::memset(block_, 0, sizeof block_);
    SelectRoutine();
    byteCount_ = 0;
    for (int i = 0; i < 8; ++i)
        StoreLE32(state_ + 4 * i, kInitialState[i]);
    THash::ResetDigest();
}

void THash_Haval256::SelectRoutine() noexcept
{
    // 0 before the first reset, or any value outside 3 to 5, is replaced from the digest size in
    // bytes: 32 gives 5 passes, 28 and 24 give 4, 20 and 16 give 3; Haval192's 24 is not above 28
    // but is above 20, so 4.
    if (passes_ < 3 || passes_ > 5) {
        const int32_t size = DigestSize();
        passes_ = size > 28 ? 5 : size > 20 ? 4 : 3;
    }
    compress_ = passes_ == 5 ? Compress<5> : passes_ == 4 ? Compress<4> : Compress<3>;
}

void THash_Haval256::HashData(const void* data, int64_t size)
{
    if (!compress_) // used before its first reset
        SelectRoutine();
    // Every completed 128-byte block, whether buffered or read straight from Data, is compressed
    // into state_; a partial tail waits in block_.
    AbsorbInBlocks(byteCount_, block_, data, size, [this](const uint8_t* block) { compress_(state_, block); });
}

void THash_Haval256::FinishDigest()
{
    if (!compress_)
        SelectRoutine();
    // Digest length in bits, e.g. 160 for Haval160's 20 bytes, recorded in the trailer.
    const int32_t digestBits = 8 * DigestSize();
    // Offset of the next free byte in block_; the count already includes every absorbed byte.
    unsigned i = static_cast<unsigned>(byteCount_ % 128);
    block_[i++] = 0x01;
    // Bytes 118 to 127 hold the trailer. If the 0x01 landed at 118 or later, this block is
    // zero-filled and compressed and the trailer goes in a fresh one: 118 buffered bytes make i
    // 119 and need a second block; with 117, i is 118 and the trailer fits.
    if (i > 118) {
        std::memset(block_ + i, 0, 128 - i);
        compress_(state_, block_);
        i = 0;
    }
    std::memset(block_ + i, 0, 118 - i);
    // VERSION 1, the pass count and the digest length, packed into two bytes.
    block_[118] = static_cast<uint8_t>((digestBits % 4) * 64 + passes_ * 8 + 1);
    // For 256 bits and 5 passes, byte 118 is 0 * 64 + 40 + 1 = 41 and byte 119 is 64; for 160 bits
    // and 3 passes they are 25 and 40.
    block_[119] = static_cast<uint8_t>(digestBits / 4);
    // The message length in bits, little-endian in the last eight bytes; the product wraps modulo
    // 2^64.
    StoreLE64(block_ + 120, byteCount_ * 8);
    compress_(state_, block_);
    // Clears padding and trailer from block_ while byteCount_ stays, so a later HashData continues
    // at offset byteCount_ % 128 in a zeroed block.
    std::memset(block_, 0, sizeof block_);
    // Folding comes before the base hook, so a seal or scramble acts on the folded digest bytes,
    // not the unfolded state.
    Fold();
    THash::FinishDigest();
}

// The published tailoring, except the mask of word 8 for the fifth word of
// 160 bits (0x6E000000) and of word 8 for the first word of 192 bits
// (0x0000003F): files keyed through these sizes depend on them.
void THash_Haval256::Fold() noexcept
{
    // Works on a copy of all eight words; the digest is the first DigestSize / 4 of them after the
    // fold.
    Word w[8];
    for (int i = 0; i < 8; ++i)
        w[i] = LoadLE32(state_ + 4 * i);
    switch (DigestSize()) {
    case 16:
        // 128 bits: each of w[0] to w[3] gains one byte from each of w[4] to w[7], each word
        // giving a different byte position, the gathered word rotated right by 8, 16, 24 or 0.
        w[0] += RotateRight((w[7] & 0x000000FF) | (w[6] & 0xFF000000) | (w[5] & 0x00FF0000) | (w[4] & 0x0000FF00), 8);
        w[1] += RotateRight((w[7] & 0x0000FF00) | (w[6] & 0x000000FF) | (w[5] & 0xFF000000) | (w[4] & 0x00FF0000), 16);
        w[2] += RotateRight((w[7] & 0x00FF0000) | (w[6] & 0x0000FF00) | (w[5] & 0x000000FF) | (w[4] & 0xFF000000), 24);
        w[3] += (w[7] & 0xFF000000) | (w[6] & 0x00FF0000) | (w[5] & 0x0000FF00) | (w[4] & 0x000000FF);
        break;
    case 20:
        // 160 bits: pieces of w[5], w[6] and w[7] are added into w[0] to w[4].
        w[0] += RotateRight((w[7] & 0x0000003F) | (w[6] & 0xFE000000) | (w[5] & 0x01F80000), 19);
        w[1] += RotateRight((w[7] & 0x00000FC0) | (w[6] & 0x0000003F) | (w[5] & 0xFE000000), 25);
        w[2] += (w[7] & 0x0007F000) | (w[6] & 0x00000FC0) | (w[5] & 0x0000003F);
        w[3] += ((w[7] & 0x01F80000) | (w[6] & 0x0007F000) | (w[5] & 0x00000FC0)) >> 6;
        w[4] += ((w[7] & 0x6E000000) | (w[6] & 0x01F80000) | (w[5] & 0x0007F000)) >> 12;
        break;
    case 24:
        // 192 bits: only w[6] and w[7] feed w[0] to w[5], in pieces of 5 or 6 bits.
        w[0] += RotateRight((w[7] & 0x0000003F) | (w[6] & 0xFC000000), 26);
        w[1] += (w[7] & 0x000003E0) | (w[6] & 0x0000001F);
        w[2] += ((w[7] & 0x0000FC00) | (w[6] & 0x000003E0)) >> 5;
        w[3] += ((w[7] & 0x001F0000) | (w[6] & 0x0000FC00)) >> 10;
        w[4] += ((w[7] & 0x03E00000) | (w[6] & 0x001F0000)) >> 16;
        w[5] += ((w[7] & 0xFC000000) | (w[6] & 0x03E00000)) >> 21;
        break;
    case 28:
        // 224 bits: w[7] alone is split into pieces of 4 or 5 bits, one added to each of w[0] to
        // w[6].
        w[0] += (w[7] >> 27) & 0x1F;
        w[1] += (w[7] >> 22) & 0x1F;
        w[2] += (w[7] >> 18) & 0x0F;
        w[3] += (w[7] >> 13) & 0x1F;
        w[4] += (w[7] >> 9) & 0x0F;
        w[5] += (w[7] >> 4) & 0x1F;
        w[6] += w[7] & 0x0F;
        break;
    default: // 256 bits: no fold
        return;
    }
    // All eight words are stored back, so the words beyond the digest stay in state_ for any
    // continued hashing.
    for (int i = 0; i < 8; ++i)
        StoreLE32(state_ + 4 * i, w[i]);
}

} // namespace morvel
