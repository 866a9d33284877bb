// The real program given a photo within the pixel limit that its memory
// cannot hold: it says the photo's size and why, never that the file has the
// wrong format, and never crashes.

#include "tests/app/instance_fixture.h"
#include "tests/common/quadrant_jpeg.h"

#include <sys/resource.h>

namespace morvel::test {
namespace {

using PhotosInTheProgram = Instances;

TEST_F(PhotosInTheProgram, APhotoMemoryCannotHoldIsRefusedWithItsSize)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer reserves terabytes of address space";
#endif
    const std::string photo = dir / "files/photo.jpg";
    ASSERT_TRUE(testing::WriteQuadrantJpeg(photo, 16320, 12240));
    // Less than the photo's pixels alone take (800 MB), more than the
    // program needs to start.
    const auto limitAddressSpace = [] {
        const rlimit limit{rlim_t(640) << 20, rlim_t(640) << 20};
        ::setrlimit(RLIMIT_AS, &limit);
    };
    auto shown = start({QString::fromStdString(photo)}, {"MORVEL_EXIT_AFTER_START", "MORVEL_PRINT_MESSAGES"}, {},
                       limitAddressSpace);
    EXPECT_EQ(shown->WaitForExit(), 0) << shown->Output();
    EXPECT_NE(shown->Output().find("message=photo.jpg is 16320 \u00D7 12240 pixels, more than memory can hold\n"),
              std::string::npos)
        << shown->Output();
}

} // namespace
} // namespace morvel::test
