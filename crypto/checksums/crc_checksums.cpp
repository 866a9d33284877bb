// The table-driven CRC and the parameter records of its classes.

#include "crypto/bit_ops.h"
#include "crypto/checksum.h"

namespace morvel {

namespace {

// clang-format off
//                                      Polynomial  Initial     FinalXor    Width Reflected
constexpr TCrcParameters kCrc10       = {0x00000233, 0x00000000, 0x00000000, 10, true};
constexpr TCrcParameters kCrc12       = {0x0000080F, 0x00000000, 0x00000000, 12, true};
constexpr TCrcParameters kCrc16       = {0x00008005, 0x00000000, 0x00000000, 16, true};
constexpr TCrcParameters kCrc16Ccitt  = {0x00001021, 0x0000FFFF, 0x00000000, 16, false};
constexpr TCrcParameters kCrc16ZModem = {0x00001021, 0x00000000, 0x00000000, 16, false};
constexpr TCrcParameters kCrc24       = {0x00864CFB, 0x00B704CE, 0x00000000, 24, false};
// The base TChecksum_CRC and TChecksum_CRC32 both return this record, so they build the same
// table.
constexpr TCrcParameters kCrc32       = {0x9DB11213, 0xFFFFFFFF, 0xFFFFFFFF, 32, true};
constexpr TCrcParameters kCrc32Ccitt  = {0x04C11DB7, 0xFFFFFFFF, 0xFFFFFFFF, 32, true};
constexpr TCrcParameters kCrc32ZModem = {0x04C11DB7, 0xFFFFFFFF, 0x00000000, 32, true};
// clang-format on

constexpr uint32_t WidthMask(unsigned width) noexcept
{
    // A shift by 32 is undefined for a 32-bit value, so width 32 takes the full mask directly;
    // width 12, for example, gives (1 << 12) - 1 = 0xFFF.
    return width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1;
}

} // namespace

// clang-format off
const TCrcParameters& TChecksum_CRC::CrcParameters() noexcept { return kCrc32; }
const TCrcParameters& TChecksum_CRC10::CrcParameters() noexcept { return kCrc10; }
const TCrcParameters& TChecksum_CRC12::CrcParameters() noexcept { return kCrc12; }
const TCrcParameters& TChecksum_CRC16::CrcParameters() noexcept { return kCrc16; }
const TCrcParameters& TChecksum_CRC16_CCITT::CrcParameters() noexcept { return kCrc16Ccitt; }
const TCrcParameters& TChecksum_CRC16_ZModem::CrcParameters() noexcept { return kCrc16ZModem; }
const TCrcParameters& TChecksum_CRC24::CrcParameters() noexcept { return kCrc24; }
const TCrcParameters& TChecksum_CRC32::CrcParameters() noexcept { return kCrc32; }
const TCrcParameters& TChecksum_CRC32_CCITT::CrcParameters() noexcept { return kCrc32Ccitt; }
const TCrcParameters& TChecksum_CRC32_ZModem::CrcParameters() noexcept { return kCrc32ZModem; }
// clang-format on

TChecksum_CRC::TChecksum_CRC(const TCrcParameters& parameters) noexcept
    : parameters_(&parameters), mask_(WidthMask(parameters.Width)), shift_(parameters.Width - 8u)
{
    // top is the highest bit within the width, the one whose shifting out triggers the polynomial
    // XOR; for width 10 it is 0x200. A width below 8 would make shift_ wrap, so records must keep
    // the 8-to-32 range.
    const uint32_t top = 1u << (parameters.Width - 1);
    for (uint32_t i = 0; i < 256; ++i) {
        // The index byte is placed in the top 8 bits of the width. Reflected classes reverse it
        // first, so the table is built most significant bit first like a normal CRC, and the whole
        // width is reversed back afterwards.
        uint32_t c = (parameters.Reflected ? ReverseBits(i, 8) : i) << shift_;
        for (int k = 0; k < 8; ++k)
            c = (c & top) ? (c << 1) ^ parameters.Polynomial : c << 1;
        if (parameters.Reflected)
            c = ReverseBits(c, parameters.Width);
        // Bits shifted above the width are dropped here, so table entries never carry them.
        table_[i] = c & mask_;
    }
}

void TChecksum_CRC::ResetDigest()
{
    // Value starts from the record's initial value rather than the zero of the TChecksum reset.
    SetValue(parameters_->InitialValue);
    THash::ResetDigest();
}

void TChecksum_CRC::HashData(const void* data, int64_t size)
{
    // Empty or null input leaves Value untouched.
    if (size <= 0 || !data)
        return;
    const auto* p = static_cast<const uint8_t*>(data);
    const uint8_t* const end = p + size;
    uint32_t v = Value();
    // Bits above the width are left to the finish: they never reach the
    // table index.
    if (parameters_->Reflected) {
        // Reflected order shifts the register right, and the next byte meets its low byte.
        for (; p != end; ++p)
            v = (v >> 8) ^ table_[(v ^ *p) & 0xFF];
    } else {
        const unsigned shift = shift_;
        // Normal order takes the register's top byte within the width (bits shift_ and up), XORs
        // it with the input byte to index the table, and shifts left. Higher bits pile up until
        // FinishDigest masks them.
        for (; p != end; ++p)
            v = (v << 8) ^ table_[((v >> shift) & 0xFF) ^ *p];
    }
    SetValue(v);
}

void TChecksum_CRC::FinishDigest()
{
    // The mask also clears the bits above the width that the normal-order loop leaves behind.
    SetValue((Value() ^ parameters_->FinalXor) & mask_);
    THash::FinishDigest();
}

const TCrcParameters* CrcParametersOf(TCryptClass crcClass) noexcept
{
    if (!ClassInheritsFrom(crcClass, TChecksum_CRC::StaticClass()))
        return nullptr;
    // The cast needs the class to be described by a TCrcClassInfo, as TChecksum_CRC's
    // ClassInfoType declares.
    return static_cast<const TCrcClassInfo*>(crcClass)->Parameters;
}

} // namespace morvel
