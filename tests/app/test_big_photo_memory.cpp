// The real program given a photo within the pixel limit that its memory
// cannot hold: it says the photo's size and why, never that the file has the
// wrong format, and never crashes; that holds for a progressive photo, whose
// decoder keeps coefficients beside its pixels, too. A photo that memory
// holds once shows although its orientation tag turns it.

#include "tests/app/instance_fixture.h"
#include "tests/common/quadrant_jpeg.h"
#include "tests/common/test_pictures.h"

#include <sys/resource.h>

namespace morvel::test {
namespace {

using PhotosInTheProgram = Instances;

TEST_F(PhotosInTheProgram, APhotoIsShownWhenMemoryHoldsItOnceElseRefusedWithItsSize)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer reserves terabytes of address space";
#endif
    constexpr const char* kRefused = "message=photo.jpg is 16320 \u00D7 12240 pixels, more than memory can hold\n";
    struct Case {
        const char* why;
        int orientation;
        bool progressive;
        rlim_t addressSpaceMB;
        const char* said; // a line of the output
    };
    const Case cases[] = {
        // Less than the photo's pixels alone take (800 MB), more than the
        // program needs to start.
        {"memory cannot hold it", 0, false, 640, kRefused},
        // Room for one copy, not for the band it is turned through.
        {"turned, memory holds it but no band beside it", 6, false, 1056, kRefused},
        // Room for one copy and a band, not for two copies.
        {"turned, memory holds it and a band", 6, false, 1472, "|12240x16320("},
        // Room for one copy and a band, not for the decoder's 600 MB of
        // coefficients beside it: the decoder's failure is no wrong format.
        {"progressive, memory holds it but not its decoder", 0, true, 1344, kRefused},
        // Room for the copy and the coefficients.
        {"progressive, memory holds it and its decoder", 0, true, 1728, "|16320x12240("},
    };
    const Case* written = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string photo = dir / "files/photo.jpg";
        // A photo of 200 megapixels takes seconds to write: once for the cases that share it.
        if (!written || written->orientation != c.orientation || written->progressive != c.progressive) {
            ASSERT_TRUE(testing::WriteQuadrantJpeg(photo, 16320, 12240, c.orientation, c.progressive));
        }
        written = &c;
        const rlim_t bytes = c.addressSpaceMB << 20;
        auto shown =
            start({QString::fromStdString(photo)}, {"MORVEL_EXIT_AFTER_START", "MORVEL_PRINT_MESSAGES"}, {}, [bytes] {
                const rlimit limit{bytes, bytes};
                ::setrlimit(RLIMIT_AS, &limit);
            });
        EXPECT_EQ(shown->WaitForExit(), 0) << shown->Output();
        EXPECT_NE(shown->Output().find(c.said), std::string::npos) << shown->Output();
        EXPECT_EQ(shown->Output().find("message=") != std::string::npos, c.said == kRefused) << shown->Output();
    }
}

TEST_F(PhotosInTheProgram, WidePixelsThatMemoryCannotHoldBesideTheirCopyAreRefusedWithTheirSize)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer reserves terabytes of address space";
#endif
    // 16-bit channels: 512 MB as the reader makes them, beside the 256 MB
    // 32-bit copy shown; room for the copy and half of them. (The file is
    // damaged past its header: with room for both it is a wrong format.)
    const QByteArray deep = testing::PictureClaimingSize("png", 8192, 8192, QImage::Format_RGBA64);
    writeFile(dir / "files/deep.png", deep.toStdString());
    constexpr rlim_t kBytes = rlim_t(800) << 20;
    auto shown = start({QString::fromStdString(dir / "files/deep.png")},
                       {"MORVEL_EXIT_AFTER_START", "MORVEL_PRINT_MESSAGES"}, {}, [] {
                           const rlimit limit{kBytes, kBytes};
                           ::setrlimit(RLIMIT_AS, &limit);
                       });
    EXPECT_EQ(shown->WaitForExit(), 0) << shown->Output();
    EXPECT_NE(shown->Output().find("message=deep.png is 8192 \u00D7 8192 pixels, more than memory can hold\n"),
              std::string::npos)
        << shown->Output();
}

} // namespace
} // namespace morvel::test
