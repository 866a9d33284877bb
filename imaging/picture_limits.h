#pragma once
// The most pixels one picture may hold, all frames of an animation together:
// room for a camera's 200-megapixel photo, each of whose 32-bit copies takes
// a gigabyte at the limit. A few bytes of a file (or a size typed by the
// user) can claim gigapixels; every reader and the resampler refuse such a
// picture before allocating.
// Header only: the viewer's own GIF decoder shares it without linking the
// imaging library.

#include <cstdint>

namespace morvel {

inline constexpr int64_t MaxPicturePixels = int64_t(1) << 28;
// The limit as people count it: 268 megapixels.
inline constexpr int64_t MaxPictureMegapixels = MaxPicturePixels / 1000000;

// What the pictures of one page may hold together, and so each of them: a
// page's picture past it is refused before it is decoded.
inline constexpr int64_t MaxPagePicturePixels = int64_t(1) << 27;

// Whether a picture of width x height pixels (sizes of 0 and less hold none)
// stays within Limit.
constexpr bool WithinPictureLimit(int64_t width, int64_t height, int64_t limit = MaxPicturePixels) noexcept
{
    return width <= 0 || height <= 0 || (width <= limit && height <= limit / width);
}

} // namespace morvel
