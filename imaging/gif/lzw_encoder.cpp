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
        if (value >= 0xFFFFF000u) {
            *slot = s;
            return -1;
        }
        if ((value >> 12) == key)
            return static_cast<int>(value & 0xFFF);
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
        highestCode_ = codeSize_ == kMaxCodeSize ? 4096 : (1 << codeSize_) - 1;
    }
}

void TLZWEncoder::ClearTable()
{
    clearFlag_ = true;
    EmitCode(clearCode_);
    table_.Clear();
    nextFree_ = baseCode_;
}

void TLZWEncoder::ScanPixels()
{
    nextFree_ = baseCode_;
    ClearTable();
    int prefix = NextPixel();
    while (PixelsLeft()) {
        const int pixel = NextPixel();
        const uint32_t key = static_cast<uint32_t>(prefix) << 8 | static_cast<uint32_t>(pixel);
        int slot;
        const int code = table_.Lookup(key, &slot);
        if (code >= 0) {
            prefix = code;
            continue;
        }
        EmitCode(prefix);
        prefix = pixel;
        if (nextFree_ > kLastCode || slot < 0)
            ClearTable();
        else
            table_.Insert(slot, key, nextFree_++);
    }
    EmitCode(prefix);
}

} // namespace morvel::gifcodec
