#pragma once
// Whole-block runs of cmCTS and cmCBC for one block size, over a block
// function that codes one block in place. The chaining register stays in
// locals, the xors have a fixed length, and a block function handed in as a
// lambda is inlined: a block waits for the one before only through the
// block function and one xor. The register is kept in 32-bit words because
// every block function here stores its block in 32-bit (or wider) pieces, so
// a word read back right after is forwarded from the store without a stall;
// a block function over words avoids the memory round trip altogether.

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

namespace morvel {

// A block as 32-bit words in memory order. A block function that takes
// these (rather than a block address) keeps the whole chain in registers:
// no store and reload between one block's output and the next one's input.
// Vector: the words are loaded, stored and xored as one wide value, which
// the compiler keeps in a vector register; that frees general registers for
// a block function that needs them all, at the price of moving the words
// across on every block.
template <int Size, bool Vector = false>
struct TChainWords {
    static_assert(Size > 0 && Size % 4 == 0);
    static constexpr int kCount = Size / 4;
    uint32_t W[kCount];

    // Otherwise word by word as straight-line code, so that the words stay in
    // general registers (the cipher sources are built without straight-line
    // vectorization).
    void Load(const uint8_t* p) noexcept
    {
        if constexpr (Vector)
            std::memcpy(W, p, Size);
        else
            EachWord([&](int i) { std::memcpy(&W[i], p + 4 * i, 4); });
    }
    void Store(uint8_t* p) const noexcept
    {
        if constexpr (Vector)
            std::memcpy(p, W, Size);
        else
            EachWord([&](int i) { std::memcpy(p + 4 * i, &W[i], 4); });
    }
    TChainWords& operator^=(const TChainWords& other) noexcept
    {
        if constexpr (Vector) {
            for (int i = 0; i < kCount; ++i)
                W[i] ^= other.W[i];
        } else {
            EachWord([&](int i) { W[i] ^= other.W[i]; });
        }
        return *this;
    }

    // Word I read as the bytes' big- or little-endian value, and set so.
    uint32_t BE(int i) const noexcept { return std::endian::native == std::endian::big ? W[i] : Swap(W[i]); }
    uint32_t LE(int i) const noexcept { return std::endian::native == std::endian::little ? W[i] : Swap(W[i]); }
    void SetBE(int i, uint32_t v) noexcept { W[i] = std::endian::native == std::endian::big ? v : Swap(v); }
    void SetLE(int i, uint32_t v) noexcept { W[i] = std::endian::native == std::endian::little ? v : Swap(v); }

private:
    static uint32_t Swap(uint32_t v) noexcept { return __builtin_bswap32(v); }

    template <class F>
    static void EachWord(F&& f) noexcept
    {
        [&]<int... I>(std::integer_sequence<int, I...>)
        {
            (f(I), ...);
        }
        (std::make_integer_sequence<int, kCount>());
    }
};

// The words a chain run keeps for a block function: the vector kind when
// Code takes those, else the general-register kind.
template <int Size, class Code>
using TChainWordsFor = std::conditional_t<std::is_invocable_v<Code&, TChainWords<Size, true>&>, TChainWords<Size, true>,
                                          TChainWords<Size>>;

// Codes one block: in words when Code takes TChainWords, else in place at
// Block (the words are stored before and loaded after).
template <class Words, class Code>
inline void CodeChainBlock(Words& x, uint8_t* block, Code& code)
{
    if constexpr (std::is_invocable_v<Code&, Words&>) {
        code(x);
    } else {
        x.Store(block);
        code(block);
        x.Load(block);
    }
}

// The runs are flattened: every call in them is inlined, the block function
// included. Called, a block function would hand its words back through
// memory, stored in 32-bit pieces and read as one wide load, which the
// stores cannot forward: a stall on every block of the serial chain.

// C := E(P xor R); R := R xor C (cmCTS) or R := C (cmCBC).
template <int Size, bool Cts, class Encrypt>
[[gnu::flatten]] void EncryptChainRun(uint8_t* data, int64_t count, uint8_t* reg, Encrypt&& encrypt)
{
    TChainWordsFor<Size, Encrypt> r, x;
    r.Load(reg);
    for (int64_t i = 0; i < count; ++i, data += Size) {
        x.Load(data);
        x ^= r;
        CodeChainBlock(x, data, encrypt);
        x.Store(data);
        if constexpr (Cts)
            r ^= x;
        else
            r = x;
    }
    r.Store(reg);
}

// P := D(C) xor R; R := R xor C (cmCTS) or R := C (cmCBC).
template <int Size, bool Cts, class Decrypt>
[[gnu::flatten]] void DecryptChainRun(uint8_t* data, int64_t count, uint8_t* reg, Decrypt&& decrypt)
{
    TChainWordsFor<Size, Decrypt> r, c, x;
    r.Load(reg);
    for (int64_t i = 0; i < count; ++i, data += Size) {
        c.Load(data);
        x = c;
        CodeChainBlock(x, data, decrypt);
        x ^= r;
        x.Store(data);
        if constexpr (Cts)
            r ^= c;
        else
            r = c;
    }
    r.Store(reg);
}

// Decryption of Lanes blocks at a time where the block function can work
// on several blocks side by side (DecryptLanes codes Lanes consecutive
// blocks in place): blocks do not wait for each other in decryption, and a
// block function that interleaves them keeps more of the processor busy
// than one block's dependent steps can. The remainder goes through Decrypt.
template <int Size, int Lanes, bool Cts, class DecryptLanes, class Decrypt>
[[gnu::flatten]] void DecryptChainRunLanes(uint8_t* data, int64_t count, uint8_t* reg, DecryptLanes&& decryptLanes,
                                           Decrypt&& decrypt)
{
    TChainWordsFor<Size, Decrypt> r, x, c[Lanes];
    r.Load(reg);
    int64_t i = 0;
    for (; i + Lanes <= count; i += Lanes, data += Lanes * Size) {
        for (int l = 0; l < Lanes; ++l)
            c[l].Load(data + l * Size);
        decryptLanes(data);
        for (int l = 0; l < Lanes; ++l) {
            x.Load(data + l * Size);
            x ^= r;
            x.Store(data + l * Size);
            if constexpr (Cts)
                r ^= c[l];
            else
                r = c[l];
        }
    }
    r.Store(reg);
    DecryptChainRun<Size, Cts>(data, count - i, reg, decrypt);
}

// Either mode by a run-time flag.
template <int Size, class Encrypt>
void EncryptChainRun(uint8_t* data, int64_t count, bool cts, uint8_t* reg, Encrypt&& encrypt)
{
    if (cts)
        EncryptChainRun<Size, true>(data, count, reg, encrypt);
    else
        EncryptChainRun<Size, false>(data, count, reg, encrypt);
}

template <int Size, class Decrypt>
void DecryptChainRun(uint8_t* data, int64_t count, bool cts, uint8_t* reg, Decrypt&& decrypt)
{
    if (cts)
        DecryptChainRun<Size, true>(data, count, reg, decrypt);
    else
        DecryptChainRun<Size, false>(data, count, reg, decrypt);
}

template <int Size, int Lanes, class DecryptLanes, class Decrypt>
void DecryptChainRunLanes(uint8_t* data, int64_t count, bool cts, uint8_t* reg, DecryptLanes&& decryptLanes,
                          Decrypt&& decrypt)
{
    if (cts)
        DecryptChainRunLanes<Size, Lanes, true>(data, count, reg, decryptLanes, decrypt);
    else
        DecryptChainRunLanes<Size, Lanes, false>(data, count, reg, decryptLanes, decrypt);
}

} // namespace morvel
