#pragma once
// How many scans a JPEG holds, told from its markers before it is decoded:
// a progressive picture is decoded scan by scan, and a file of a few
// kilobytes can hold tens of thousands of them. Its frame header as well:
// a decoder of more than one scan keeps the coefficients of the whole
// picture, which a file of a few hundred bytes can make gigabytes. Plain bytes in and no Qt:
// it sits below every reader of pictures (the picture registry, the page
// engine, the RTF reader), so that all share one count and one limit.
// Header only.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace morvel {

// More scans than any camera or program writes (they write ten or so);
// common decoders refuse more than this as well.
inline constexpr int kMaxJpegScans = 1000;

// The first frame header: the picture's size and how finely each of its
// components is sampled.
struct TJpegFrame {
    static constexpr int kMaxComponents = 10; // as many as a decoder takes
    bool progressive = false;
    int width = 0;
    int height = 0;
    int components = 0;
    std::array<int, kMaxComponents> hSampling{};
    std::array<int, kMaxComponents> vSampling{};
};

// What a decoder that keeps the coefficients of the whole picture (one of
// more than one scan) holds for Frame: 64 coefficients of 2 bytes a block of
// each component, its rows and columns of blocks rounded up to whole units
// of its sampling; 0 for a frame of one scan or no valid frame.
inline std::int64_t JpegCoefficientBytes(const TJpegFrame& frame, int scans)
{
    if ((!frame.progressive && scans <= 1) || frame.components <= 0 || frame.width <= 0 || frame.height <= 0)
        return 0;
    const auto* hEnd = frame.hSampling.begin() + frame.components;
    const auto* vEnd = frame.vSampling.begin() + frame.components;
    const std::int64_t hMax = *std::max_element(frame.hSampling.begin(), hEnd);
    const std::int64_t vMax = *std::max_element(frame.vSampling.begin(), vEnd);
    const auto roundUp = [](std::int64_t value, std::int64_t unit) { return (value + unit - 1) / unit * unit; };
    std::int64_t bytes = 0;
    for (int i = 0; i < frame.components; ++i) {
        const std::int64_t h = frame.hSampling[std::size_t(i)];
        const std::int64_t v = frame.vSampling[std::size_t(i)];
        if (h <= 0 || v <= 0)
            return 0; // a frame no decoder takes
        const std::int64_t columns = roundUp(roundUp(frame.width * h, hMax * 8) / (hMax * 8), h);
        const std::int64_t rows = roundUp(roundUp(frame.height * v, vMax * 8) / (vMax * 8), v);
        bytes += columns * rows * 64 * 2;
    }
    return bytes;
}

// Counts the start-of-scan markers of the bytes it is fed, in pieces, and
// keeps the first frame header.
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
                keepingFrame_ = isFrame(marker_) && !frameSeen_;
                frameSeen_ = frameSeen_ || keepingFrame_;
                if (keepingFrame_)
                    frame_.progressive = marker_ == 0xC2 || marker_ == 0xC6 || marker_ == 0xCA || marker_ == 0xCE;
                state_ = kSkip;
                break;
            case kSkip: {
                const std::ptrdiff_t skipped = std::min<std::ptrdiff_t>(length_ > 0 ? length_ : 0, end - byte);
                if (keepingFrame_)
                    keepFrame(byte, skipped);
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
    // The first frame header; all zero when none came.
    TJpegFrame Frame() const
    {
        TJpegFrame frame = frame_;
        if (frameBytes_ < 6)
            return {};
        frame.height = frameHeader_[1] << 8 | frameHeader_[2];
        frame.width = frameHeader_[3] << 8 | frameHeader_[4];
        frame.components = std::min<int>(frameHeader_[5], TJpegFrame::kMaxComponents);
        frame.components = std::min(frame.components, (frameBytes_ - 6) / 3);
        for (int i = 0; i < frame.components; ++i) {
            const unsigned char sampling = frameHeader_[std::size_t(6 + 3 * i + 1)];
            frame.hSampling[std::size_t(i)] = sampling >> 4;
            frame.vSampling[std::size_t(i)] = sampling & 0x0F;
        }
        return frame;
    }

private:
    enum TState { kMarker, kCode, kLengthHigh, kLengthLow, kSkip, kEntropy, kEntropyMark };

    // The start-of-frame markers: all of 0xC0 to 0xCF but the Huffman table
    // (C4), the reserved one (C8) and the arithmetic conditioning (CC).
    static bool isFrame(unsigned char marker)
    {
        return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    }

    // Precision, height, width, count, then three bytes a component.
    void keepFrame(const unsigned char* bytes, std::ptrdiff_t size)
    {
        const std::ptrdiff_t kept = std::min<std::ptrdiff_t>(size, std::ptrdiff_t(frameHeader_.size()) - frameBytes_);
        if (kept > 0) {
            std::memcpy(frameHeader_.data() + frameBytes_, bytes, std::size_t(kept));
            frameBytes_ += int(kept);
        }
    }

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
    bool keepingFrame_ = false;
    bool frameSeen_ = false;
    TJpegFrame frame_;
    std::array<unsigned char, 6 + 3 * TJpegFrame::kMaxComponents> frameHeader_{};
    int frameBytes_ = 0;
};

// The scans of the JPEG held whole in Bytes.
inline int CountJpegScans(std::string_view bytes)
{
    TJpegScanCounter counter;
    counter.Feed(bytes.data(), static_cast<std::ptrdiff_t>(bytes.size()));
    return counter.Scans();
}

} // namespace morvel
