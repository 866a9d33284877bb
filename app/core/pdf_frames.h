#pragma once
// What the program and its PDF helper say to each other over their socket:
// frames of a kind, a payload size and the payload. The document itself
// never travels here; it lies in a sealed memory file the helper inherits.

#include "crypto/secure_buffer.h"
#include "components/base/file_utils.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace morvel {

enum class TPdfFrameKind : uint32_t {
    // Program to helper.
    Open = 1,   // empty: load the document of the inherited memory file
    Render = 2, // page, width, height (int32 each)
    Text = 3,   // page (int32)
    // Helper to program.
    Opened = 11,   // page count (int32), then width and height in points (float) of each page
    Page = 12,     // page, width, height (int32 each), then ARGB32 premultiplied rows
    PageText = 13, // page (int32), then the text as UTF-8
    Failed = 14,   // a reason as UTF-8
    Locked = 15,   // empty: the document asks for a password of its own
};

struct TPdfFrame {
    TPdfFrameKind kind{};
    SecureBuffer payload; // a page's pixels or text are a decrypted file's
};

// The largest payload either side accepts: a page of 16384 x 16384 pixels.
inline constexpr uint32_t kMaxPdfPayload = 16384u * 16384u * 4u + 16u;

// Kind and payload as they go over the socket.
SecureBuffer EncodePdfFrame(TPdfFrameKind kind, const void* payload, std::size_t size);

// Takes the first whole frame out of Pending; nothing while it is not whole.
// Raises std::runtime_error on a frame larger than kMaxPdfPayload.
std::optional<TPdfFrame> TakePdfFrame(SecureBuffer& pending);

// Int32 values at the start of a payload, and the rest after them.
std::vector<int32_t> PdfFrameInts(const SecureBuffer& payload, std::size_t count);

} // namespace morvel
