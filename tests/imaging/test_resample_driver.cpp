// The morvel-resample driver: PPM in, the library's resize, PPM out.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "imaging/resample.h"
#include "imaging_fixtures.h"

namespace morvel {
namespace {

// MORVEL_BIN_DIR is a string literal, joined at compile time with the driver's name.
const QString kDriver = QStringLiteral(MORVEL_BIN_DIR "/morvel-resample");

QByteArray Ppm(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    // This is a binary P6 header with a comment line, so the driver's reader has to pass over
    // comments.
    QByteArray bytes =
        "P6\n# made by a test\n" + QByteArray::number(rgb.width()) + " " + QByteArray::number(rgb.height()) + "\n255\n";
    for (int y = 0; y < rgb.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3);
    return bytes;
}

int RunDriver(const QStringList& arguments, QByteArray* errors = nullptr, const QByteArray& input = {})
{
    QProcess process;
    process.start(kDriver, arguments);
    // The input is written and the write channel closed, so the driver sees end of file.
    if (!input.isEmpty()) {
        process.write(input);
        process.closeWriteChannel();
    }
    process.waitForFinished(30000);
    if (errors)
        *errors = process.readAllStandardError();
    // An abnormal exit becomes -1, distinct from the 0 and 1 the tests expect.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

class ResampleDriver : public testing::Test {
protected:
    void SetUp() override
    {
        // The tests are skipped, not failed, when the driver binary is absent.
        if (!QFile::exists(kDriver))
            GTEST_SKIP() << "morvel-resample not built";
        ASSERT_TRUE(dir_.isValid());
    }
    QString Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
    void Write(const char* name, const QByteArray& bytes) const
    {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // gtest builds a new fixture for each test, so every test starts with its own empty directory.
    QTemporaryDir dir_;
};

TEST_F(ResampleDriver, ResizesLikeTheLibrary)
{
    const QImage picture = test::NoisePicture(31, 17, 5);
    Write("in.ppm", Ppm(picture));
    // Enlarging and shrinking; 13 pixels make rows that Qt pads, 12 do not.
    const QSize sizes[] = {{12, 40}, {13, 9}};
    for (const QSize size : sizes)
        for (int row = 0; row < int(ResamplingFilterTable.size()); ++row) {
            SCOPED_TRACE(std::to_string(size.width()) + " wide, row " + std::to_string(row));
            const QString w = QString::number(size.width()), h = QString::number(size.height());
            // The arguments are input, output, width, height and filter row.
            ASSERT_EQ(0, RunDriver({Path("in.ppm"), Path("out.ppm"), w, h, QString::number(row)}));
            QImage source = picture;
            QImage expected(size, QImage::Format_BGR888);
            expected.fill(Qt::black);
            const ResamplingFilter& filter = ResamplingFilterTable[size_t(row)];
            ResampleBitmap(source, expected, filter.kernel, filter.support);
            // The comparison starts at the size text, skipping the test's own "P6" and comment
            // line. The driver's file is read from offset 3, past "P6" and one separator, so it
            // must write the same size line, 255 and pixels, with no comment.
            const QByteArray pixels = Ppm(expected).mid(Ppm(expected).indexOf(w.toLatin1() + ' ' + h.toLatin1()));
            QFile out(Path("out.ppm"));
            ASSERT_TRUE(out.open(QIODevice::ReadOnly));
            EXPECT_EQ(pixels, out.readAll().mid(3));
        }
}

TEST_F(ResampleDriver, ReadsAPipe)
{
    const QImage picture = test::NoisePicture(31, 17, 5);
    // The picture arrives through a pipe on /dev/stdin. Filter row 9 is compared against
    // Lanczos3Kernel with support 3.
    ASSERT_EQ(0, RunDriver({"/dev/stdin", Path("out.ppm"), "12", "40", "9"}, nullptr, Ppm(picture)));
    QImage source = picture;
    QImage expected(12, 40, QImage::Format_BGR888);
    ResampleBitmap(source, expected, Lanczos3Kernel, 3.0f);
    QFile out(Path("out.ppm"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(Ppm(expected).mid(Ppm(expected).indexOf("12 40")), out.readAll().mid(3));
}

TEST_F(ResampleDriver, RejectsBadInput)
{
    Write("in.ppm", Ppm(test::NoisePicture(4, 4, 1)));
    // A 4 × 4 P6 needs 48 pixel bytes, but only 10 are given.
    Write("short.ppm", QByteArray("P6 4 4 255\n") + QByteArray(10, 'x'));
    Write("text.ppm", "P3 1 1 255\n0 0 0\n");
    const QStringList cases[] = {
        {Path("in.ppm"), Path("out.ppm"), "4", "4", "11"},     // no such filter row
        {Path("in.ppm"), Path("out.ppm"), "0", "4", "3"},      // no pixels to write
        {Path("in.ppm"), Path("out.ppm"), "4x", "4", "3"},     // not a number
        {Path("short.ppm"), Path("out.ppm"), "4", "4", "3"},   // pixel data cut short
        {Path("text.ppm"), Path("out.ppm"), "4", "4", "3"},    // plain-text PPM
        {Path("missing.ppm"), Path("out.ppm"), "4", "4", "3"}, // no such file
        {Path("in.ppm"), Path("out.ppm"), "4", "4"},           // too few arguments
    };
    // Each case must exit with 1, print to stderr and leave no output file. No earlier step in
    // this test writes out.ppm, so any file found would come from that case.
    for (const QStringList& arguments : cases) {
        QByteArray errors;
        EXPECT_EQ(1, RunDriver(arguments, &errors)) << arguments.join(' ').toStdString();
        EXPECT_FALSE(errors.isEmpty());
        EXPECT_FALSE(QFile::exists(Path("out.ppm")));
    }
}

TEST_F(ResampleDriver, RefusesASizePastThePictureLimit)
{
    Write("in.ppm", Ppm(test::NoisePicture(4, 4, 1)));
    QByteArray errors;
    // 65536 × 65536 is past the shared limit, as in CheckNamesTheSizeAndTheLimit. The driver must
    // report the library's message and write nothing.
    EXPECT_EQ(1, RunDriver({Path("in.ppm"), Path("out.ppm"), "65536", "65536", "3"}, &errors));
    EXPECT_TRUE(errors.contains("Picture of 65536 x 65536 pixels is larger than the limit of")) << errors.toStdString();
    EXPECT_FALSE(QFile::exists(Path("out.ppm")));
}

} // namespace
} // namespace morvel
