// The real program where no thread can start with the system's default
// stack (its stack limit above its address-space limit): a file is read on
// the window's thread, a GIF (decoded there too) shows and is drawn, a JPEG
// whose decode needs a thread of its own is refused saying why, and the
// window goes on answering keys and ends on SIGTERM.

#include "imaging/gif/gif_picture.h"
#include "tests/app/instance_fixture.h"
#include "tests/common/quadrant_jpeg.h"

#include <sys/resource.h>

namespace morvel::test {
namespace {

using ThreadsThatCannotStart = Instances;

TEST_F(ThreadsThatCannotStart, APictureSaysSoAndTheWindowGoesOnAnswering)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer reserves terabytes of address space";
#endif
    // Big enough that the toolkit draws it on threads of its own.
    QImage halves(800, 600, QImage::Format_RGB32);
    halves.fill(qRgb(200, 40, 40));
    halves.copy(0, 0, 800, 300).fill(qRgb(40, 200, 40));
    gifcodec::TGIFPicture gif;
    gif.AssignImage(halves);
    gif.SaveToFile(QString::fromStdString(dir / "files/a.gif"));
    ASSERT_TRUE(testing::WriteQuadrantJpeg(dir / "files/b.jpg", 800, 600));

    auto shown =
        start({QString::fromStdString(dir / "files/a.gif")}, {"MORVEL_END_ON_INPUT", "MORVEL_PRINT_MESSAGES"}, {}, [] {
            const rlimit stack{rlim_t(4) << 30, rlim_t(4) << 30};
            const rlimit addressSpace{rlim_t(3) << 30, rlim_t(3) << 30};
            ::setrlimit(RLIMIT_STACK, &stack);
            ::setrlimit(RLIMIT_AS, &addressSpace);
        });
    ASSERT_TRUE(shown->WaitForOutput("visible=1\n", 20000)) << shown->Output();
    EXPECT_NE(shown->Output().find("|800x600( 800x600)|"), std::string::npos) << shown->Output();

    shown->Write("space\n");
    ASSERT_TRUE(shown->WaitForOutput(" - b.jpg\n", 20000)) << shown->Output();
    EXPECT_NE(shown->Output().find("message=b.jpg is not shown: no thread could be started ("), std::string::npos)
        << shown->Output();

    shown->Signal(SIGTERM);
    EXPECT_EQ(shown->WaitForExit(20000), 0) << shown->Output();
}

} // namespace
} // namespace morvel::test
