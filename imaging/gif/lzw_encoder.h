#pragma once
// The default encoder: LZW with an open-addressed dictionary.

#include "imaging/gif/gif_encoder.h"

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

class TLZWEncoder : public TGIFEncoder {
protected:
    void EmitCode(int code) override;
    void ClearTable() override;
    void ScanPixels() override;

private:
    THashTable table_;
    int nextFree_ = 0;
};

} // namespace morvel::gifcodec
