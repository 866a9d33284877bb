// The filter table and the kernels' values at the points that define them.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "imaging/resample.h"

namespace morvel {
namespace {

// The first three rows have no kernel; their supports of 0, 1 and 2 select the fast modes. The
// remaining rows pair a kernel with the reach it is sampled over.
TEST(ResamplingFilterTable, RowsInMenuOrder)
{
    struct Row {
        const char* name;
        ResamplingKernel kernel;
        float support;
    };
    // clang-format off
    const Row expected[] = {
        {"No Filter", nullptr, 0.0f},          {"BiCubic", nullptr, 1.0f},
        {"Mitchell (opt.)", nullptr, 2.0f},    {"Box", BoxKernel, 0.5f},
        {"Triangle", TriangleKernel, 1.0f},    {"Hermite", HermiteKernel, 1.0f},
        {"Bell", BellKernel, 1.5f},            {"Bell (ASM)", BellKernelAsm, 1.5f},
        {"B-Spline", BSplineKernel, 2.0f},     {"Lanczos3", Lanczos3Kernel, 3.0f},
        {"Mitchell", MitchellKernel, 2.0f},
    };
    // clang-format on
    ASSERT_EQ(std::size(expected), ResamplingFilterTable.size());
    // Names are compared as strings, kernels by function address, and supports with exact float
    // equality, since 0.5, 1.5 and the whole numbers are exact in binary.
    for (size_t row = 0; row < std::size(expected); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(std::string(expected[row].name), ResamplingFilterTable[row].name);
        EXPECT_EQ(expected[row].kernel, ResamplingFilterTable[row].kernel);
        EXPECT_EQ(expected[row].support, ResamplingFilterTable[row].support);
    }
}

// One argument at which a kernel's value follows from its definition, with a label for the trace.
struct KernelPoint {
    const char* why;
    ResamplingKernel kernel;
    float x;
    float expected;
};

// Float pi for the expected sinc and Lanczos values, so the expectations are computed at the same
// precision the kernels return.
constexpr float kPi = std::numbers::pi_v<float>;

// clang-format off
const KernelPoint kKernelPoints[] = {
    {"box includes +0.5",            BoxKernel, 0.5f, 1.0f},
    {"box excludes -0.5",            BoxKernel, -0.5f, 0.0f},
    {"box centre",                   BoxKernel, 0.0f, 1.0f},
    {"box outside",                  BoxKernel, 0.51f, 0.0f},
    {"triangle centre",              TriangleKernel, 0.0f, 1.0f},
    {"triangle slope",               TriangleKernel, -0.25f, 0.75f},
    {"triangle end",                 TriangleKernel, 1.0f, 0.0f},
    {"hermite centre",               HermiteKernel, 0.0f, 1.0f},
    {"hermite half",                 HermiteKernel, 0.5f, 0.5f},
    {"hermite end",                  HermiteKernel, -1.0f, 0.0f},
    {"bell centre",                  BellKernel, 0.0f, 0.75f},
    {"bell joint",                   BellKernel, 0.5f, 0.5f},
    {"bell outer",                   BellKernel, -1.0f, 0.125f},
    {"bell end",                     BellKernel, 1.5f, 0.0f},
    {"bell table centre",            BellKernelAsm, 0.0f, 0.75f},
    {"bell table outer",             BellKernelAsm, 1.0f, 0.125f},
    {"b-spline centre",              BSplineKernel, 0.0f, 2.0f / 3.0f},
    {"b-spline joint",               BSplineKernel, 1.0f, 1.0f / 6.0f},
    {"b-spline end",                 BSplineKernel, 2.0f, 0.0f},
    {"sinc at 0",                    NormalizedSinc, 0.0f, 1.0f},
    {"sinc at 1/2",                  NormalizedSinc, 0.5f, 2.0f / kPi},
    {"lanczos centre",               Lanczos3Kernel, 0.0f, 1.0f},
    {"lanczos negative lobe",        Lanczos3Kernel, 1.5f, -4.0f / (3.0f * kPi * kPi)},
    {"lanczos end",                  Lanczos3Kernel, 3.0f, 0.0f},
    {"mitchell centre (8/9)",        MitchellKernel, 0.0f, 8.0f / 9.0f},
    {"mitchell joint (1/18)",        MitchellKernel, -1.0f, 1.0f / 18.0f},
    {"mitchell end",                 MitchellKernel, 2.0f, 0.0f},
};
// clang-format on

TEST(ResampleKernels, ValuesAtKeyPoints)
{
    // 2e-6 covers float rounding in the kernels without hiding a wrong branch.
    for (const KernelPoint& point : kKernelPoints) {
        SCOPED_TRACE(point.why);
        // Box at ±0.5 falls exactly on its boundary, so the listed values pin which side is
        // inclusive.
        EXPECT_NEAR(point.expected, point.kernel(point.x), 2e-6f);
    }
}

// The kernel is checked after truncation to 16.16 rather than for exact zero: a float residue
// smaller than 1/65536 in size still counts as zero.
TEST(ResampleKernels, LanczosZeroAtWholeNumbers)
{
    for (float x : {1.0f, 2.0f, -2.0f})
        EXPECT_EQ(0, int(Lanczos3Kernel(x) * 65536.0f)) << x;
}

// Steps of 1/16 are exact in float and reach past every support. Box is left out because it takes
// +0.5 but not -0.5. The Bell table must equal BellKernel exactly, not just nearly.
TEST(ResampleKernels, SymmetricAndBellTableAgrees)
{
    for (float x = 0.0f; x < 3.5f; x += 0.0625f) {
        for (const ResamplingFilter& filter : ResamplingFilterTable) {
            if (filter.kernel && filter.kernel != BoxKernel) {
                EXPECT_EQ(filter.kernel(x), filter.kernel(-x)) << filter.name << " at " << x;
            }
        }
        EXPECT_EQ(BellKernel(x), BellKernelAsm(x)) << x;
    }
}

} // namespace
} // namespace morvel
