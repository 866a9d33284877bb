/*
 * Packs and unpacks the frames exchanged with the PDF helper. Each frame is an eight-byte header
 * of kind and payload size, both native-order uint32, followed by the payload. TakePdfFrame cuts
 * whole frames off the front of a receive buffer and leaves a partial one there for later reads.
 */
#include "app/core/pdf_frames.h"

#include <cstring>
#include <stdexcept>

namespace morvel {

namespace {

constexpr std::size_t kHeaderSize = 2 * sizeof(uint32_t);

} // namespace

SecureBuffer EncodePdfFrame(TPdfFrameKind kind, const void* payload, std::size_t size)
{
    SecureBuffer frame(kHeaderSize + size);
    const uint32_t header[2] = {static_cast<uint32_t>(kind), static_cast<uint32_t>(size)};
    std::memcpy(frame.data(), header, kHeaderSize);
    if (size != 0)
        std::memcpy(frame.data() + kHeaderSize, payload, size);
    return frame;
}

std::optional<TPdfFrame> TakePdfFrame(SecureBuffer& pending)
{
    if (pending.size() < kHeaderSize)
        return std::nullopt;
    uint32_t header[2];
    std::memcpy(header, pending.data(), kHeaderSize);
    // Checked before waiting for the payload, so an absurd size fails at once rather than
    // buffering without end.
    if (header[1] > kMaxPdfPayload)
        throw std::runtime_error("the PDF helper sent a frame too large to be one");
    // Cannot underflow: the size was checked against kHeaderSize above.
    if (pending.size() - kHeaderSize < header[1])
        return std::nullopt;
    TPdfFrame frame;
    frame.kind = static_cast<TPdfFrameKind>(header[0]);
    frame.payload.assign(pending.data() + kHeaderSize, header[1]);
    const std::size_t used = kHeaderSize + header[1];
    // The remainder is copied to a new buffer. For example, 20 pending bytes holding a 4-byte
    // payload leave 8.
    SecureBuffer rest(pending.data() + used, pending.size() - used);
    pending = std::move(rest);
    return frame;
}

std::vector<int32_t> PdfFrameInts(const SecureBuffer& payload, std::size_t count)
{
    std::vector<int32_t> values(count, 0);
    // A payload too short for Count values gives all zeros, never a partial read.
    if (payload.size() >= count * sizeof(int32_t))
        std::memcpy(values.data(), payload.data(), count * sizeof(int32_t));
    return values;
}

} // namespace morvel
