#include "app/core/shown_picture.h"

#include "app/core/cancellable_stream.h"
#include "app/core/off_gui_thread.h"
#include "app/core/picture_refusal.h"

#include "components/widgets/encoding/qt_file_names.h"
#include "imaging/gif/gif_painter.h"
#include "imaging/gif/gif_picture.h"
#include "imaging/limited_image_reader.h"
#include "imaging/picture_limits.h"
#include "imaging/picture_registry.h"
#include "imaging/resample.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstdint>
#include <new>

namespace morvel {

namespace {

// A JPEG decoder may go over the whole picture for every dozen bytes (a
// scan), so it is fed in pieces small enough that a cancel stops it within a
// few scans. The other readers are handed what they ask for at once: Qt's
// PNG and BMP readers take a short read for the end of the data.
constexpr qint64 kJpegPiece = 64;

// What lies under a picture's transparent parts: the pane's black.
constexpr QRgb kPaneBackground = qRgb(0, 0, 0);

// The source is only read: a picture of hundreds of megabytes is never
// copied for a zoom, which writes a picture of the window's size alone.
QImage resampledBy(const QImage& source, QSize size, int filterRow)
{
    QImage target(size, QImage::Format_RGB32);
    if (target.isNull())
        throw std::bad_alloc();
    target.fill(Qt::black);
    const ResamplingFilter& filter = ResamplingFilterTable[static_cast<std::size_t>(filterRow)];
    ResampleFromBitmap(source, target, filter.kernel, filter.support);
    return target;
}

// A channel of a premultiplied pixel with the background's showing through
// what Alpha leaves.
inline uint blendChannel(uint premultiplied, uint background, uint alpha)
{
    return premultiplied + (background * (255 - alpha) + 127) / 255;
}

// Picture as the pane shows it: 32 bits, opaque, its transparent parts
// blended over Background as a page blends its pictures. Converted in place
// where Qt can (the reader's 32-bit pictures), so that a big photo is held
// once; null when memory cannot hold the conversion.
QImage opaqueOver(QImage picture, QRgb background)
{
    if (!picture.hasAlphaChannel())
        return std::move(picture).convertToFormat(QImage::Format_RGB32);
    picture = std::move(picture).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return {};
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = row[x];
            const uint a = qAlpha(p);
            row[x] = qRgb(int(blendChannel(qRed(p), qRed(background), a)),
                          int(blendChannel(qGreen(p), qGreen(background), a)),
                          int(blendChannel(qBlue(p), qBlue(background), a)));
        }
    }
    picture.reinterpretAsFormat(QImage::Format_RGB32);
    return picture;
}

// On the worker. None when the filter fails: the stretched picture shown
// meanwhile stays, as the fast mode that stands in when enlarging would.
QImage filtered(const QImage& source, QSize size, int filterRow)
{
    try {
        return resampledBy(source, size, filterRow);
    } catch (...) {
        return {};
    }
}

// How an animation is painted in the pane: never by a synchronous painter,
// which would hold the window for the whole animation.
uint16_t painterOptions(const gifcodec::TGIFPicture& gif)
{
    return (gif.PaintOptions() | gifcodec::kPaintAsync) & static_cast<uint16_t>(~gifcodec::kPaintDirect);
}

bool animates(gifcodec::TGIFPicture& gif)
{
    return gif.Images().Count() >= 2 && (gif.PaintOptions() & gifcodec::kPaintAnimate);
}

// The pictures of its screen's size an animation takes beside the one shown:
// the target painted on, the first picture the codec keeps, the frame taken
// while the last is shown, and its painter's own.
int animationScreens(gifcodec::TGIFPicture& gif)
{
    return animates(gif) ? 3 + gifcodec::TGIFPainter::ScreenBuffers(gif, painterOptions(gif)) : 0;
}

} // namespace

TShownPicture::TShownPicture(QObject* parent) : QObject(parent)
{}

TShownPicture::~TShownPicture()
{
    // A worker still running keeps its own copies; its result is dropped
    // with the future when it ends.
    StopAnimation();
}

bool TShownPicture::Load(const SecureBuffer& bytes, const std::string& extension)
{
    abandoned_ = false;
    refusal_ = {};
    QImage picture;
    const QString qtExtension = ToQtFileName(extension);
    // Two big photos side by side would take more than one picture may, or
    // the one shown beside the reading of the next (its decoder's memory
    // too) more than a reading may: the one shown goes before the next is
    // decoded (and so is not there to stay when the next fails).
    const QSize coming = ClaimedPictureSize(bytes, qtExtension);
    const std::int64_t shownPixels = std::int64_t(original_.width()) * original_.height();
    if (std::int64_t(std::max(coming.width(), 0)) * std::max(coming.height(), 0) + shownPixels > MaxPicturePixels ||
        (shownPixels > 0 && ClaimedReadingBytes(bytes, qtExtension) + shownPixels * 4 > MaxReadingBytes))
        Clear();
    try {
        const bool jpeg = qtExtension.endsWith(QLatin1String("jpg"), Qt::CaseInsensitive) ||
                          qtExtension.endsWith(QLatin1String("jpeg"), Qt::CaseInsensitive);
        // The stream reads the bytes where they lie; they stay the buffer's.
        TCancellableStream stream(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()),
                                  jpeg ? kJpegPiece : 0);
        std::unique_ptr<TGraphic> graphic;
        const auto decode = [&] { graphic = LoadPictureFromStream(stream, qtExtension); };
        // A picture can take long to decode (a JPEG of many scans): the
        // window goes on answering meanwhile, and an end of the program stops
        // the reads, so the decoder gives up. Our GIF pictures are made on
        // the thread that shows them, where their painters report.
        if (qtExtension.endsWith(QLatin1String("gif"), Qt::CaseInsensitive)) {
            decode();
            // Frames of a pixel can stand on a screen of a gigabyte: nothing
            // of the screen's size is made before it is judged.
            if (auto* gif = dynamic_cast<gifcodec::TGIFPicture*>(graphic.get())) {
                refusal_ = GifRefusal(*gif, animationScreens(*gif));
                if (refusal_.kind != TPictureRefusal::None)
                    return false;
            }
        } else if (!RunOffGuiThread(
                       [&] {
                           if (decodeGate_)
                               decodeGate_(stream);
                           decode();
                       },
                       [&stream] { stream.Cancel(); })) {
            // Whatever the decoder made of the bytes up to the cancel goes
            // with Graphic, unseen.
            abandoned_ = true;
            return false;
        }
        picture = startAnimation(std::move(graphic));
    } catch (const EThreadStart& failure) {
        refusal_.kind = TPictureRefusal::NoThread;
        refusal_.reason = QString::fromLocal8Bit(failure.what());
        return false;
    } catch (...) {
        picture = QImage();
    }
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0) {
        refusal_ = RefusalByClaimedSize(bytes, qtExtension);
        return false;
    }
    const QSize size = picture.size();
    QImage shown = opaqueOver(std::move(picture), kPaneBackground);
    if (shown.isNull()) {
        refusal_ = MemoryRefusal(size.width(), size.height());
        return false;
    }
    supersede();
    original_ = std::move(shown);
    zoomedFilterRow_ = -1;
    showZoomed(original_);
    return true;
}

bool TShownPicture::Zoom(int width, int height, int filterRow, bool enlarging)
{
    if (filterRow < 0 || filterRow >= static_cast<int>(ResamplingFilterTable.size()))
        filterRow = 0;
    const QSize size(width, height);
    if (zoomedFilterRow_ == filterRow && shownSize_ == size)
        return true; // already shown like this
    // The stretch costs no more than the pixels it writes, so it is shown
    // at once; it is also exactly what the first row ("No Filter") makes.
    QImage stretched;
    try {
        stretched = resampledBy(original_, size, 0);
    } catch (...) {
        // What stops the stretch (the picture limit) stops every row.
        if (!enlarging)
            return false;
        throw;
    }
    int row = filterRow;
    if (ResamplingFilterTable[static_cast<std::size_t>(row)].kernel && !WithinPictureLimit(width, original_.height())) {
        // The filtered resize's work bitmap would pass the limit.
        if (!enlarging)
            return false;
        row = 0;
    }
    supersede();
    showZoomed(stretched);
    zoomedFilterRow_ = filterRow;
    if (row != 0)
        start({original_, size, row, enlarging, ++lastId_});
    return true;
}

void TShownPicture::ShowOriginal()
{
    if (shownSize_ == original_.size() || original_.isNull())
        return;
    supersede();
    showZoomed(original_);
}

void TShownPicture::Clear()
{
    StopAnimation();
    supersede();
    original_ = QImage();
    zoomed_ = QImage();
    shownSize_ = QSize();
    zoomedFilterRow_ = -1;
}

void TShownPicture::showZoomed(const QImage& image)
{
    zoomed_ = image;
    shownSize_ = image.size();
    emit ZoomedChanged();
}

void TShownPicture::supersede()
{
    awaited_ = 0;
    pending_.reset();
}

void TShownPicture::start(TResampleJob job)
{
    awaited_ = job.id;
    // Zooms asked for while a worker runs wait, and only the newest of
    // them: a window dragged to another size starts one worker at a time.
    if (running_) {
        pending_ = std::move(job);
        return;
    }
    running_ = true;
    auto* watcher = new QFutureWatcher<QImage>(this);
    const std::uint64_t id = job.id;
    const bool enlarging = job.enlarging;
    connect(watcher, &QFutureWatcherBase::finished, this,
            [this, watcher, id, enlarging] { resampled(watcher, id, enlarging); });
    watcher->setFuture(QtConcurrent::run(
        [gate = resampleGate_](QImage source, QSize size, int filterRow) {
            if (gate)
                gate();
            return filtered(source, size, filterRow);
        },
        std::move(job.source), job.size, job.filterRow));
}

void TShownPicture::resampled(QFutureWatcher<QImage>* watcher, std::uint64_t id, bool enlarging)
{
    running_ = false;
    // Taken out of the future, so that a dropped result goes now.
    QImage result = watcher->future().takeResult();
    watcher->deleteLater();
    if (id == awaited_) {
        awaited_ = 0;
        if (result.size() == shownSize_)
            showZoomed(result);
        else if (!enlarging)
            zoomedFilterRow_ = -1; // the next fit tries again
        emit Resampled();
    }
    result = QImage();
    if (pending_) {
        TResampleJob next = std::move(*pending_);
        pending_.reset();
        start(std::move(next));
    }
}

QImage TShownPicture::startAnimation(std::unique_ptr<TGraphic> picture)
{
    StopAnimation();
    if (!picture)
        return {};
    QImage first = picture->ToImage();
    auto* gif = dynamic_cast<gifcodec::TGIFPicture*>(picture.get());
    if (!gif || !animates(*gif) || first.isNull())
        return first;

    picture.release();
    animation_.reset(gif);
    animation_->SetPainterClock(animationClock_);
    // What lies under the picture is the pane's black, so transparent parts
    // and frames cleared to the background show black as a still picture does.
    animationTarget_ = QImage(first.size(), QImage::Format_ARGB32_Premultiplied);
    animationTarget_.fill(Qt::black);
    animation_->OnChange = [this] { emit FrameChanged(); };
    if (gifcodec::TGIFPainter* painter =
            animation_->StartPainter(&animationTarget_, animationTarget_.rect(), painterOptions(*animation_), nullptr))
        painter->Resume(animation_->Settings().PainterPriority);
    return first;
}

void TShownPicture::StopAnimation()
{
    if (!animation_)
        return;
    animation_->OnChange = {};
    // A running painter waits on its event between frames; stopping sets it,
    // so the wait for its end is no longer than one frame's composition.
    animation_->StopAllPainters();
    animation_.reset();
    animationTarget_ = QImage();
}

bool TShownPicture::Animating() const
{
    return animation_ && animation_->PainterCount() > 0;
}

bool TShownPicture::TakeFrame()
{
    if (animationTarget_.isNull())
        return true;
    supersede();
    original_ = animationTarget_.convertToFormat(QImage::Format_RGB32);
    zoomedFilterRow_ = -1; // the same size, but a new picture to resample
    if (shownSize_ != original_.size())
        return false;
    showZoomed(original_);
    return true;
}

} // namespace morvel
