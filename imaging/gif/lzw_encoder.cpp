#include "imaging/gif/lzw_encoder.h"

#include <algorithm>

namespace morvel::gifcodec {

namespace {

constexpr int kLastCode = 4094;  // after this entry the table is cleared
constexpr int kMaxCodeSize = 12;

}  // namespace

void THashTable::Clear()
{
    std::fill(m_slots.begin(), m_slots.end(), kEmpty);
}

int THashTable::Lookup(uint32_t key, int* slot) const
{
    int s = static_cast<int>((key ^ (key >> 4)) % kSize);
    // The probe steps through s * 2^k, a cycle of only 4004 slots; a bound
    // keeps a crowded cycle from looping for ever.
    for (int probes = 0; probes < kSize; ++probes) {
        const uint32_t value = m_slots[s];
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
    if (m_clearFlag) {
        m_codeSize = m_initialCodeSize;
        m_highestCode = (1 << m_codeSize) - 1;
        m_clearFlag = false;
    } else if (m_nextFree > m_highestCode) {
        ++m_codeSize;
        m_highestCode = m_codeSize == kMaxCodeSize ? 4096 : (1 << m_codeSize) - 1;
    }
}

void TLZWEncoder::ClearTable()
{
    m_clearFlag = true;
    EmitCode(m_clearCode);
    m_table.Clear();
    m_nextFree = m_baseCode;
}

void TLZWEncoder::ScanPixels()
{
    m_nextFree = m_baseCode;
    ClearTable();
    int prefix = NextPixel();
    while (PixelsLeft()) {
        const int pixel = NextPixel();
        const uint32_t key = static_cast<uint32_t>(prefix) << 8 | static_cast<uint32_t>(pixel);
        int slot;
        const int code = m_table.Lookup(key, &slot);
        if (code >= 0) {
            prefix = code;
            continue;
        }
        EmitCode(prefix);
        prefix = pixel;
        if (m_nextFree > kLastCode || slot < 0)
            ClearTable();
        else
            m_table.Insert(slot, key, m_nextFree++);
    }
    EmitCode(prefix);
}

}  // namespace morvel::gifcodec
