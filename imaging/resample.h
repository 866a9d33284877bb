#pragma once
// Resizing bitmaps for the image pane's zoom: the eleven rows of the "Filter"
// menu, the two-pass filtered resize and the three fast fixed-point modes.
// Every resize writes into a destination whose size the caller has set.

#include <QImage>
#include <array>
#include <cstdint>

#include "imaging/graphic_errors.h"
#include "imaging/pixel_format.h"

namespace morvel {

// Filter kernels, single precision throughout (the library is compiled
// without floating-point contraction so that weights are reproducible).
using ResamplingKernel = float (*)(float x);

float BoxKernel(float x);
float TriangleKernel(float x);
float HermiteKernel(float x);
float BellKernel(float x);
float BellKernelAsm(float x);
float BSplineKernel(float x);
float NormalizedSinc(float x);
float Lanczos3Kernel(float x);
float MitchellKernel(float x);

struct ResamplingFilter {
    const char* name;
    ResamplingKernel kernel; // nullptr: a fast mode chosen by the support
    float support;
};

// The row number is what the settings store under "Filter".
// clang-format off
inline constexpr std::array<ResamplingFilter, 11> ResamplingFilterTable{{
    {"No Filter",       nullptr,        0.0f},
    {"BiCubic",         nullptr,        1.0f},
    {"Mitchell (opt.)", nullptr,        2.0f},
    {"Box",             BoxKernel,      0.5f},
    {"Triangle",        TriangleKernel, 1.0f},
    {"Hermite",         HermiteKernel,  1.0f},
    {"Bell",            BellKernel,     1.5f},
    {"Bell (ASM)",      BellKernelAsm,  1.5f},
    {"B-Spline",        BSplineKernel,  2.0f},
    {"Lanczos3",        Lanczos3Kernel, 3.0f},
    {"Mitchell",        MitchellKernel, 2.0f},
}};
// clang-format on

// Raises EGraphicError when a picture of width x height pixels would pass
// MaxPicturePixels. Both resizes check their source, destination and work
// bitmap with it before allocating anything.
void CheckPictureSize(int64_t width, int64_t height);

// Resizes src into dst (dst keeps its size). With a kernel: the two-pass
// filtered resize; src and dst end up 24-bit; a source without pixels raises
// EGraphicError "Source bitmap too small" and changes nothing. Without a
// kernel, a support of exactly 0, 1 or 2 selects FastResampleBitmap's mode
// 0, 1 or 2; any other support leaves dst alone.
void ResampleBitmap(QImage& src, QImage& dst, ResamplingKernel kernel, float support);
// The same pixels into dst, with src left as it is: a 32-bit screen source
// (a picture of hundreds of megabytes) is read in place, never copied to
// 24 bits; another is converted in a copy of its own.
void ResampleFromBitmap(const QImage& src, QImage& dst, ResamplingKernel kernel, float support);

// Mode 0: nearest-pixel stretch; mode 1: fixed-point 2 x 2 interpolation;
// mode 2: fixed-point Mitchell with weights cached per pair of sizes. Modes 1
// and 2 bring src to dst's depth (15, 16 or 32 bits; anything else makes both
// 24-bit). An empty source or destination, or another mode, does nothing.
void FastResampleBitmap(QImage& src, QImage& dst, uint8_t mode);

// Bits per pixel of the bitmap's pixels: 1, 8, 15 (x-5-5-5), 16 (5-6-5), 24
// or 32; 0 for a null image or a 16-bit layout with other colour masks.
int GetBitmapDepth(const QImage& bitmap);

// Converts the bitmap to the format unless it has it already, or unless the
// format is 15-bit and GetBitmapDepth already says 15.
void ForcePixelFormat(QImage& bitmap, TPixelFormat format);

} // namespace morvel
