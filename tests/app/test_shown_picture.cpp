// The shown picture's zoom: the stretch at once, the filtered picture from a
// worker, and never a picture that a newer zoom, picture or file replaced.
#include "tests/app/view_fixture.h"

#include "app/core/cancellable_stream.h"
#include "app/core/off_gui_thread.h"
#include "app/core/shown_picture.h"
#include "crypto/scope_exit.h"
#include "imaging/limited_image_reader.h"
#include "imaging/resample.h"
#include "tests/common/test_pictures.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImageWriter>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>

namespace morvel::test {
namespace {

constexpr int kLanczos3 = 9; // the slowest row of the filter menu

SecureBuffer bmp(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return SecureBuffer(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// What the filter row makes of Source, as the pane shows it.
QImage filteredBy(QImage source, QSize size, int row)
{
    QImage target(size, QImage::Format_RGB32);
    target.fill(Qt::black);
    const ResamplingFilter& filter = ResamplingFilterTable[static_cast<std::size_t>(row)];
    ResampleBitmap(source, target, filter.kernel, filter.support);
    return target;
}

// Every worker has ended and every result has been delivered (or dropped).
void drainWorkers()
{
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class ShownPictureZoom : public ::testing::Test {
protected:
    TShownPicture picture;
    std::vector<QSize> shown; // each picture shown, by its size

    void SetUp() override
    {
        QObject::connect(&picture, &TShownPicture::ZoomedChanged, [this] { shown.push_back(picture.Zoomed().size()); });
    }
};

TEST_F(ShownPictureZoom, TheStretchShowsAtOnceAndTheFilteredPictureReplacesIt)
{
    ASSERT_TRUE(picture.Load(bmp(1200, 800, Qt::red), "bmp"));
    ASSERT_TRUE(picture.Zoom(300, 200, kLanczos3, false));
    EXPECT_EQ(picture.Zoomed().size(), QSize(300, 200)) << "the stand-in is there before the filter ends";
    EXPECT_TRUE(picture.Resampling());
    drainWorkers();
    EXPECT_FALSE(picture.Resampling());
    EXPECT_EQ(shown, (std::vector<QSize>{{1200, 800}, {300, 200}, {300, 200}}));
    EXPECT_EQ(picture.Zoomed(), filteredBy(picture.Original(), {300, 200}, kLanczos3));
    EXPECT_NE(picture.Zoomed(), filteredBy(picture.Original(), {300, 200}, 0)) << "still the stand-in";
    // The same zoom again is shown already: no second worker.
    ASSERT_TRUE(picture.Zoom(300, 200, kLanczos3, false));
    EXPECT_FALSE(picture.Resampling());
}

TEST_F(ShownPictureZoom, TheFirstRowNeedsNoWorker)
{
    ASSERT_TRUE(picture.Load(bmp(120, 80, Qt::red), "bmp"));
    ASSERT_TRUE(picture.Zoom(30, 20, 0, false));
    EXPECT_FALSE(picture.Resampling());
    EXPECT_EQ(picture.Zoomed().size(), QSize(30, 20));
}

// A picture that takes long to decode (here a big progressive JPEG) is
// decoded on a thread of its own while the window's timers keep firing.
TEST_F(ShownPictureZoom, APictureIsDecodedWhileTheWindowTurns)
{
    QImage image(1600, 1600, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7 + y * 13) & 255, (x * y) & 255, (x ^ y) & 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    ASSERT_TRUE(writer.write(image));

    int ticksWhileWaiting = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ticksWhileWaiting += WaitingOffGuiThread() ? 1 : 0; });
    tick.start(1);
    ASSERT_TRUE(picture.Load(SecureBuffer(bytes.constData(), static_cast<std::size_t>(bytes.size())), ".jpg"));
    tick.stop();
    EXPECT_GT(ticksWhileWaiting, 0);
    EXPECT_EQ(picture.Original().size(), QSize(1600, 1600));
}

// The pane decodes from a stream of its own, fed to a JPEG decoder in small
// pieces: every picture comes out as Qt's reader makes it of the bytes.
TEST_F(ShownPictureZoom, EveryPictureShowsAsTheReaderDecodesIt)
{
    QImage image(120, 80, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 2, y * 3, (x * y) & 255));
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* extension;
        const char* format;
    };
    const Case cases[] = {
        {"baseline JPEG", testing::detail::Encoded(image, "jpeg"), "jpg", "jpeg"},
        {"progressive JPEG", testing::ProgressiveJpeg(image), ".jpeg", "jpeg"},
        {"JPEG turned by its tag", testing::JpegWithOrientation(testing::QuadrantPicture(), 6), ".JPG", "jpeg"},
        {"PNG", testing::detail::Encoded(image, "png"), "png", "png"},
        {"BMP", testing::detail::Encoded(image, "bmp"), ".bmp", "bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QBuffer buffer;
        buffer.setData(c.bytes);
        buffer.open(QIODevice::ReadOnly);
        const QImage expected = ReadLimitedImage(buffer, c.format).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(expected.isNull());
        ASSERT_TRUE(
            picture.Load(SecureBuffer(c.bytes.constData(), static_cast<std::size_t>(c.bytes.size())), c.extension));
        EXPECT_FALSE(picture.Abandoned());
        EXPECT_EQ(picture.Original(), expected);
    }
}

// The program ends during a decode (of a thousand scans, held here until
// then): the decode is abandoned, nothing of it shows, and the picture shown
// before stays.
TEST_F(ShownPictureZoom, ADecodeTheEndingProgramAbandonsShowsNothing)
{
    ASSERT_TRUE(picture.Load(bmp(50, 40, Qt::blue), "bmp"));
    const QImage before = picture.Original();
    shown.clear();
    QImage flat(600, 600, QImage::Format_RGB32);
    flat.fill(qRgb(90, 140, 200));
    const QByteArray jpeg = testing::JpegWithScans(testing::ProgressiveJpeg(flat), kMaxJpegScans);
    const SecureBuffer bytes(jpeg.constData(), static_cast<std::size_t>(jpeg.size()));
    bool held = false;
    picture.SetDecodeGate([&held](const TCancellableStream& stream) {
        held = true;
        // Not for ever: a decode nobody abandons fails the test by its end.
        const QDeadlineTimer bound(20000);
        while (!stream.Cancelled() && !bound.hasExpired())
            QThread::msleep(1);
    });
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    EXPECT_FALSE(picture.Load(bytes, "jpg"));
    EXPECT_TRUE(held);
    EXPECT_TRUE(picture.Abandoned());
    EXPECT_EQ(picture.Original(), before);
    EXPECT_TRUE(shown.empty());

    // A main loop run to its end lets event loops run again, and the same
    // picture decodes when nobody ends the program.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    picture.SetDecodeGate({});
    ASSERT_TRUE(picture.Load(bytes, "jpg"));
    EXPECT_FALSE(picture.Abandoned());
    EXPECT_EQ(picture.Original().size(), flat.size());
}

TEST_F(ShownPictureZoom, WhatReplacedAZoomIsNeverCoveredByItsResult)
{
    struct Case {
        const char* why;
        std::function<void(TShownPicture&)> replace;
        QSize last; // of the picture shown at the end
    };
    const Case cases[] = {
        {"a newer zoom", [](TShownPicture& p) { p.Zoom(600, 400, kLanczos3, false); }, {600, 400}},
        {"the picture at its own size", [](TShownPicture& p) { p.ShowOriginal(); }, {1200, 800}},
        {"another picture", [](TShownPicture& p) { p.Load(bmp(50, 40, Qt::blue), "bmp"); }, {50, 40}},
        {"another file's pane", [](TShownPicture& p) { p.Clear(); }, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        picture.Clear();
        ASSERT_TRUE(picture.Load(bmp(1200, 800, Qt::red), "bmp"));
        shown.clear();
        ASSERT_TRUE(picture.Zoom(300, 200, kLanczos3, false));
        c.replace(picture);
        drainWorkers(); // the superseded worker has ended and been dropped
        drainWorkers(); // and one waiting behind it has run
        EXPECT_FALSE(picture.Resampling());
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.front(), QSize(300, 200));
        EXPECT_EQ(picture.Zoomed().size(), c.last);
        // Another picture is decoded while the window turns, and the old
        // picture, still shown then, may get its filtered zoom meanwhile;
        // nothing of it comes once its replacement shows.
        const auto replaced = std::find(shown.begin() + 1, shown.end(), c.last);
        EXPECT_EQ(std::count(replaced, shown.end(), QSize(300, 200)), 0) << "the old result came";
        if (c.last.isEmpty()) {
            EXPECT_EQ(std::count(shown.begin(), shown.end(), QSize(300, 200)), 1) << "the old result came";
        }
    }
}

using PictureZoomInTheWindow = ViewFixture;

TEST_F(PictureZoomInTheWindow, TheWindowTurnsItsEventLoopWhileABigPictureIsFiltered)
{
    writeFile(plain("big.bmp"), pictureBytes("BMP", 6000, 4000));
    form->Options().ZoomOutToFit = true;
    form->Options().ResampleFilterIndex = kLanczos3;
    TShownPicture& picture = form->Core().Picture();
    // The filter waits for the window's first tick, so that a busy machine
    // cannot end it before the window turns at all.
    std::atomic<bool> ticked = false;
    picture.SetResampleGate([&ticked] {
        const QDeadlineTimer bound(20000);
        while (!ticked && !bound.hasExpired())
            QThread::msleep(1);
    });
    const TScopeExit open([&] {
        ticked = true;
        QThreadPool::globalInstance()->waitForDone();
        picture.SetResampleGate({});
    });
    form->ViewFile(plain("big.bmp"));
    ASSERT_TRUE(picture.Resampling()) << "the filter ran on the window's thread";
    const QSize fitted = picture.Zoomed().size();
    EXPECT_LT(fitted.width(), 6000);
    EXPECT_EQ(form->PicturePane()->Image1()->size(), fitted);
    EXPECT_EQ(form->StatusText(1), QStringLiteral("6000x4000( %1x%2)").arg(fitted.width()).arg(fitted.height()));

    int ticks = 0;
    int ticksWhenFiltered = -1;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        ticked = true;
    });
    timer.start(1);
    QObject::connect(&picture, &TShownPicture::Resampled, [&] { ticksWhenFiltered = ticks; });
    ASSERT_TRUE(waitForZoom());
    EXPECT_GT(ticksWhenFiltered, 0) << "the timer waited for the filter";
    EXPECT_EQ(picture.Zoomed().size(), fitted);
    EXPECT_EQ(picture.Zoomed(), filteredBy(picture.Original(), fitted, kLanczos3));
}

// Whatever the options, every pixel of a picture larger than the screen can
// be seen: it is fitted to what shows of the pane, or the scroll bars reach
// all of it.
TEST_F(PictureZoomInTheWindow, APictureLargerThanTheScreenIsFittedOrScrollable)
{
    const QSize screen = form->screen()->availableGeometry().size();
    const QSize big = screen * 2;
    writeFile(plain("big.bmp"), pictureBytes("BMP", big.width(), big.height()));
    struct Case {
        const char* why;
        TViewOptions options;
        bool fitted;
    };
    const Case cases[] = {
        {"AutoSize and zoom out", {.AutoSize = true, .ZoomOutToFit = true}, true},
        {"AutoSize alone", {.AutoSize = true}, false},
        {"zoom in alone", {.ZoomInToFit = true}, false},
        {"zoom out alone", {.ZoomOutToFit = true}, true},
        {"no option", {}, false},
    };
    auto* area = form->findChild<QScrollArea*>(QStringLiteral("PictureArea"));
    ASSERT_NE(area, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        form->showNormal();
        form->resize(640, 480);
        form->Options() = c.options;
        form->ViewFile(plain("big.bmp"));
        QCoreApplication::processEvents();
        const QLabel* image = form->PicturePane()->Image1();
        const QRect sight = area->viewport()->rect();
        ASSERT_TRUE(image->isVisible());
        if (c.fitted) {
            EXPECT_LT(image->width(), big.width());
            EXPECT_TRUE(sight.contains(QRect(image->mapTo(area->viewport(), QPoint(0, 0)), image->size())))
                << image->width() << "x" << image->height() << " in " << sight.width() << "x" << sight.height();
            continue;
        }
        EXPECT_EQ(image->size(), big);
        // The scroll range plus what shows covers the picture.
        const QPoint origin = image->mapTo(area->widget(), QPoint(0, 0));
        EXPECT_GE(area->horizontalScrollBar()->maximum() + sight.width(), origin.x() + image->width());
        EXPECT_GE(area->verticalScrollBar()->maximum() + sight.height(), origin.y() + image->height());
        EXPECT_TRUE(area->horizontalScrollBar()->isVisible());
        EXPECT_TRUE(area->verticalScrollBar()->isVisible());
    }
}

TEST_F(PictureZoomInTheWindow, AnotherFileOrClosingWhileAPictureIsFilteredShowsNothingStale)
{
    writeFile(plain("big.bmp"), pictureBytes("BMP", 3000, 2000));
    form->Options().ZoomOutToFit = true;
    form->Options().ResampleFilterIndex = kLanczos3;
    form->ViewFile(plain("big.bmp"));
    ASSERT_TRUE(form->Core().Picture().Resampling());
    form->ViewFile(plain("a.txt"));
    drainWorkers();
    EXPECT_EQ(form->ShownPane(), TForm1::TPane::Text);
    EXPECT_TRUE(form->Core().Picture().Zoomed().isNull());
    EXPECT_FALSE(form->PicturePane()->Image1()->isVisibleTo(form));

    form->ViewFile(plain("big.bmp"));
    ASSERT_TRUE(form->Core().Picture().Resampling());
    form->close();
    delete form; // while the worker runs
    form = nullptr;
    drainWorkers();
}

} // namespace
} // namespace morvel::test
