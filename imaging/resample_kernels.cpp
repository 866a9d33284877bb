// Filter kernels of the resize. Every step is single precision, and the
// library is built without floating-point contraction, so the weights (and
// with them the pixels) come out the same on every build.

#include <cmath>
#include <numbers>

#include "imaging/resample.h"

namespace morvel {

// The half-open interval (-0.5, 0.5] counts a sample lying exactly between two pixels once, not
// twice.
float BoxKernel(float x)
{
    return (x > -0.5f && x <= 0.5f) ? 1.0f : 0.0f;
}

float TriangleKernel(float x)
{
    const float t = std::fabs(x);
    return t < 1.0f ? 1.0f - t : 0.0f;
}

// Smooth cubic step from 1 to 0: at t = 0.5 it gives 0.25 x (1 - 3) + 1 = 0.5.
float HermiteKernel(float x)
{
    const float t = std::fabs(x);
    if (t < 1.0f)
        return t * t * (2.0f * t - 3.0f) + 1.0f;
    return 0.0f;
}

// The two quadratic pieces meet at t = 0.5, where 0.75 - 0.25 and 0.5 x 1 both give 0.5, and the
// curve falls to 0 at t = 1.5.
float BellKernel(float x)
{
    const float t = std::fabs(x);
    if (t < 0.5f)
        return 0.75f - t * t;
    if (t < 1.5f) {
        const float u = t - 1.5f;
        return 0.5f * (u * u);
    }
    return 0.0f;
}

namespace {
// clang-format off
constexpr float kBellConstants[3] = {0.5f, 0.75f, 1.5f};
// clang-format on
} // namespace

// Gives the same values as BellKernel, with its three constants read from a table.
float BellKernelAsm(float x)
{
    const float half = kBellConstants[0];
    const float threeQuarters = kBellConstants[1];
    const float threeHalves = kBellConstants[2];
    const float t = std::fabs(x);
    if (t < half)
        return threeQuarters - t * t;
    if (t < threeHalves) {
        const float u = t - threeHalves;
        return half * (u * u);
    }
    return 0.0f;
}

float BSplineKernel(float x)
{
    const float t = std::fabs(x);
    // The cubic B-spline gives 2/3 at t = 0, and both pieces give 1/6 at t = 1.
    if (t < 1.0f) {
        const float t2 = t * t;
        return 0.5f * (t2 * t) - t2 + 2.0f / 3.0f;
    }
    if (t < 2.0f) {
        const float u = 2.0f - t;
        return (u * u * u) / 6.0f;
    }
    return 0.0f;
}

float NormalizedSinc(float x)
{
    // The zero test avoids 0/0; the limit of sin(px)/px there is 1.
    if (x == 0.0f)
        return 1.0f;
    const float px = std::numbers::pi_v<float> * x;
    return std::sin(px) / px;
}

float Lanczos3Kernel(float x)
{
    const float t = std::fabs(x);
    // sinc(t) x sinc(t/3) is 1 at 0 and 0 at every other whole t, so the weights leave pixel
    // centres unchanged.
    if (t < 3.0f)
        return NormalizedSinc(t) * NormalizedSinc(t / 3.0f);
    return 0.0f;
}

float MitchellKernel(float x)
{
    const float t = std::fabs(x);
    const float t2 = t * t;
    const float t3 = t2 * t;
    // Mitchell-Netravali with B = C = 1/3: 8/9 at t = 0, 1/18 at t = 1, negative lobes between 1
    // and 2.
    if (t < 1.0f)
        return (7.0f * t3 - 12.0f * t2 + 16.0f / 3.0f) / 6.0f;
    if (t < 2.0f)
        return (-7.0f / 3.0f * t3 + 12.0f * t2 - 20.0f * t + 32.0f / 3.0f) / 6.0f;
    return 0.0f;
}

} // namespace morvel
