#pragma once
// How many scans a JPEG holds, told from its markers before it is decoded:
// a progressive picture is decoded scan by scan, and a file of a few
// kilobytes can hold tens of thousands of them. Plain bytes in and no Qt:
// it sits below every reader of pictures (the picture registry, the page
// engine, the RTF reader), so that all share one count and one limit.
// Header only.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace morvel {

// More scans than any camera or program writes (they write ten or so);
// common decoders refuse more than this as well.
inline constexpr int kMaxJpegScans = 1000;

// Counts the start-of-scan markers of the bytes it is fed, in pieces.
class TJpegScanCounter {
public:
    void Feed(const char* data, std::ptrdiff_t size)
    {
        const auto* byte = reinterpret_cast<const unsigned char*>(data);
        const auto* end = byte + size;
        while (byte < end) {
            switch (state_) {
            case kMarker:
                state_ = *byte++ == 0xFF ? kCode : kMarker;
                break;
            case kCode:
                code(*byte++);
                break;
            case kLengthHigh:
                length_ = *byte++ << 8;
                state_ = kLengthLow;
                break;
            case kLengthLow:
                length_ = (length_ | *byte++) - 2;
                if (marker_ == 0xDA)
                    ++scans_;
                state_ = kSkip;
                break;
            case kSkip: {
                const std::ptrdiff_t skipped = std::min<std::ptrdiff_t>(length_ > 0 ? length_ : 0, end - byte);
                byte += skipped;
                length_ -= static_cast<int>(skipped);
                if (length_ <= 0)
                    state_ = marker_ == 0xDA ? kEntropy : kMarker;
                break;
            }
            case kEntropy: {
                // The coded data of a scan ends at a marker: 0xFF and a byte
                // that is neither a stuffed zero nor a restart.
                const void* mark = std::memchr(byte, 0xFF, static_cast<std::size_t>(end - byte));
                byte = mark ? static_cast<const unsigned char*>(mark) + 1 : end;
                if (mark)
                    state_ = kEntropyMark;
                break;
            }
            case kEntropyMark: {
                const unsigned char next = *byte++;
                if (next == 0x00 || (next >= 0xD0 && next <= 0xD7))
                    state_ = kEntropy;
                else if (next != 0xFF)
                    code(next);
                break;
            }
            }
        }
    }

    int Scans() const { return scans_; }

private:
    enum TState { kMarker, kCode, kLengthHigh, kLengthLow, kSkip, kEntropy, kEntropyMark };

    void code(unsigned char marker)
    {
        marker_ = marker;
        if (marker == 0xFF)
            state_ = kCode; // a fill byte
        else if (marker == 0xD8 || marker == 0xD9 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            state_ = kMarker; // a marker without a segment
        else
            state_ = kLengthHigh;
    }

    TState state_ = kMarker;
    unsigned char marker_ = 0;
    int length_ = 0;
    int scans_ = 0;
};

// The scans of the JPEG held whole in Bytes.
inline int CountJpegScans(std::string_view bytes)
{
    TJpegScanCounter counter;
    counter.Feed(bytes.data(), static_cast<std::ptrdiff_t>(bytes.size()));
    return counter.Scans();
}

} // namespace morvel
