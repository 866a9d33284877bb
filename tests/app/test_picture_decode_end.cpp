// The program asked to end by a signal (SIGTERM, SIGHUP, SIGINT: as Quit)
// while it decodes a picture of a thousand scans ends then, not when the
// decode would have: the decode gives up, nothing of it shows, and the end
// is the ordinary one. Real processes and signals; the decode is held until
// it is abandoned, as one far longer than the test would be.

#include "imaging/jpeg_scans.h"
#include "tests/app/instance_fixture.h"
#include "tests/common/test_pictures.h"

namespace morvel::test {
namespace {

class PictureDecodeEnd : public Instances {};

TEST_F(PictureDecodeEnd, ASignalDuringADecodeEndsTheProgram)
{
    // Of one colour, so that its many scans take little room.
    QImage flat(4000, 4000, QImage::Format_RGB32);
    flat.fill(qRgb(90, 140, 200));
    const QByteArray jpeg = testing::JpegWithScans(testing::ProgressiveJpeg(flat), kMaxJpegScans);
    writeFile(dir / "scans.jpg", jpeg.toStdString());
    libraryCoding(dir / "scans.jpg", dir / "files/scans.cpg");
    const QString file = QString::fromStdString(dir / "files/scans.cpg");

    const std::pair<const char*, int> endings[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}};
    for (const auto& [name, signalNumber] : endings) {
        SCOPED_TRACE(name);
        QWidget owner;
        std::unique_ptr<TShareMap> map = publishPassword(owner);
        auto viewer = start({file}, {"MORVEL_HOLD_PICTURE_DECODE", "MORVEL_PRINT_MESSAGES"});
        ASSERT_TRUE(viewer->WaitForOutput("decoding=held\n")) << viewer->Output();
        map.reset(); // the viewer holds the block alone now

        viewer->Signal(signalNumber);
        ASSERT_EQ(viewer->WaitForExit(), 0) << viewer->Output();
        EXPECT_EQ(viewer->Output(), "decoding=held\n") << "no message, no window";
        EXPECT_EQ(block().find("PW="), std::string::npos) << block();
    }
}

} // namespace
} // namespace morvel::test
