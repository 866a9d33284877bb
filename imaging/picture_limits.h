#pragma once
// The most pixels one picture may hold, all frames of an animation together.
// A few bytes of a file (or a size typed by the user) can claim gigapixels;
// every reader and the resampler refuse such a picture before allocating.
// Header only: the viewer's own GIF decoder shares it without linking the
// imaging library.

#include <cstdint>

namespace morvel {

inline constexpr int64_t MaxPicturePixels = int64_t(1) << 25;

// Whether a picture of width x height pixels (sizes of 0 and less hold none)
// stays within MaxPicturePixels.
constexpr bool WithinPictureLimit(int64_t width, int64_t height) noexcept
{
    return width <= 0 || height <= 0 || (width <= MaxPicturePixels && height <= MaxPicturePixels / width);
}

} // namespace morvel
