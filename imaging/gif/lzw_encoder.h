#pragma once
// The default encoder: LZW with an open-addressed dictionary.

#include "imaging/gif/gif_encoder.h"

#include <array>
#include <cstdint>
#include <vector>

namespace morvel::gifcodec {

// 8009 slots of (key << 12 | code); all ones marks an empty slot.
class THashTable {
public:
    static constexpr int kSize = 8009;
    static constexpr uint32_t kEmpty = 0xFFFFFFFFu;

    THashTable() : slots_(kSize, kEmpty) {}
    void Clear();
    // The code stored for key, or -1; then *slot is where key belongs, or -1
    // when its probe sequence holds no free slot.
    int Lookup(uint32_t key, int* slot) const;
    void Insert(int slot, uint32_t key, int code) { slots_[slot] = key << 12 | static_cast<uint32_t>(code); }

private:
    std::vector<uint32_t> slots_;
};

// The same dictionary for frames of 7 or 8 bits per pixel, where it is
// faster: a power-of-two table probed linearly from a multiplicative hash.
// It finds exactly the codes THashTable finds and always has a free slot, as
// THashTable does at these depths: a probe sequence there cycles through
// 4004 slots and such a frame stores at most 3965 codes before the table is
// cleared.
class TLZWDictionary {
public:
    static constexpr int kBits = 13;
    static constexpr uint32_t kEmpty = 0xFFFFFFFFu;

    TLZWDictionary() { Clear(); }
    void Clear() { slots_.fill(kEmpty); }
    int Lookup(uint32_t key, int* slot) const
    {
        uint32_t s = (key * 0x9E3779B1u) >> (32 - kBits);
        for (;;) {
            const uint32_t value = slots_[s];
            if (value == kEmpty) {
                *slot = static_cast<int>(s);
                return -1;
            }
            if ((value >> 12) == key)
                return static_cast<int>(value & 0xFFF);
            s = (s + 1) & (slots_.size() - 1);
        }
    }
    void Insert(int slot, uint32_t key, int code) { slots_[slot] = key << 12 | static_cast<uint32_t>(code); }

private:
    std::array<uint32_t, 1 << kBits> slots_;
};

class TLZWEncoder : public TGIFEncoder {
protected:
    void EmitCode(int code) override;
    void ClearTable() override;
    void ScanPixels() override;

private:
    template <class Dictionary>
    void Scan(Dictionary& dictionary);

    int nextFree_ = 0;
};

} // namespace morvel::gifcodec
