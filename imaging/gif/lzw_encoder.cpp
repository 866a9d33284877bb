/*
 * Turns a frame's pixels into GIF LZW codes. Scan extends a prefix while the dictionary knows
 * prefix plus pixel; otherwise it emits the prefix and stores the new string under nextFree_.
 * EmitCode keeps the code width in step with nextFree_, and ClearTable uses clearFlag_ to reset
 * the width and nextFree_; inside the loop each clear is followed by clearing the dictionary.
 */
#include "imaging/gif/lzw_encoder.h"

#include <algorithm>

namespace morvel::gifcodec {

namespace {

constexpr int kLastCode = 4094; // after this entry the table is cleared
constexpr int kMaxCodeSize = 12;

} // namespace

void THashTable::Clear()
{
    std::fill(slots_.begin(), slots_.end(), kEmpty);
}

int THashTable::Lookup(uint32_t key, int* slot) const
{
    int s = static_cast<int>((key ^ (key >> 4)) % kSize);
    // The probe steps through s * 2^k, a cycle of only 4004 slots; a bound
    // keeps a crowded cycle from looping for ever.
    for (int probes = 0; probes < kSize; ++probes) {
        const uint32_t value = slots_[s];
        // Any entry whose key bits are all ones counts as empty, and kEmpty is one of them.
        if (value >= 0xFFFFF000u) {
            *slot = s;
            return -1;
        }
        if ((value >> 12) == key)
            return static_cast<int>(value & 0xFFF);
        // The next probe is 2s mod kSize: 2s - kSize, with kSize added back when negative; slot 0
        // moves to kSize - 1.
        s = s == 0 ? -1 : s - (kSize - s);
        if (s < 0)
            s += kSize;
    }
    *slot = -1;
    return -1;
}

void TLZWEncoder::EmitCode(int code)
{
    TGIFEncoder::EmitCode(code);
    if (clearFlag_) {
        codeSize_ = initialCodeSize_;
        highestCode_ = (1 << codeSize_) - 1;
        clearFlag_ = false;
    } else if (nextFree_ > highestCode_) {
        ++codeSize_;
        // At 12 bits the limit becomes 4096, which is above any nextFree_ that Scan reaches (at
        // most 4095), so the width stops at 12.
        highestCode_ = codeSize_ == kMaxCodeSize ? 4096 : (1 << codeSize_) - 1;
    }
}

void TLZWEncoder::ClearTable()
{
    clearFlag_ = true;
    EmitCode(clearCode_);
    nextFree_ = baseCode_;
}

template <class Dictionary>
void TLZWEncoder::Scan(Dictionary& dictionary)
{
    nextFree_ = baseCode_;
    ClearTable();
    std::span<const uint8_t> pixels = NextPixels();
    uint32_t prefix = pixels[0];
    pixels = pixels.subspan(1);
    do {
        for (const uint8_t pixel : pixels) {
            const uint32_t key = prefix << 8 | pixel;
            int slot;
            const int code = dictionary.Lookup(key, &slot);
            if (code >= 0) {
                prefix = static_cast<uint32_t>(code);
                continue;
            }
            // Qualified, so that the hot path needs no virtual call.
            TLZWEncoder::EmitCode(static_cast<int>(prefix));
            prefix = pixel;
            // When the codes are used up or no slot is free, the unmatched key is dropped rather
            // than stored.
            if (nextFree_ > kLastCode || slot < 0) {
                ClearTable();
                dictionary.Clear();
            } else {
                dictionary.Insert(slot, key, nextFree_++);
            }
        }
        pixels = NextPixels();
    } while (!pixels.empty());
    EmitCode(static_cast<int>(prefix));
}

void TLZWEncoder::ScanPixels()
{
    if (bitsPerPixel_ >= 7) {
        // The 8192-slot array (32 KiB) goes on the heap rather than the stack.
        auto dictionary = std::make_unique<TLZWDictionary>();
        Scan(*dictionary);
    } else {
        THashTable dictionary;
        Scan(dictionary);
    }
}

} // namespace morvel::gifcodec
