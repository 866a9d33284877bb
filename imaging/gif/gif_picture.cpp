/*
 * Holds a GIF as a header (logical screen size and global colour table) plus a list of frames. It
 * loads and saves them in stream order with progress reports, and caches a rendered bitmap and
 * palette under cacheLock_. The global colour table (through the header) and each local one
 * (through its frame) count and remap the pixel indices of the frames that use them, then tell the
 * picture or the frame that colours changed. Edits that change the frame list first stop every
 * painter, then drop the cached bitmap and raise Changed. Events reach handlers only when called
 * on the thread that created the picture.
 */
#include "imaging/gif/gif_picture.h"

#include "imaging/graphic_errors.h"
#include "imaging/palettes.h"
#include "imaging/picture_limits.h"
#include "imaging/gif/gif_painter.h"
#include "crypto/scope_exit.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QMimeData>
#include <QMutexLocker>
#include <QPainter>
#include <QScreen>
#include <atomic>

namespace morvel::gifcodec {

namespace {

// Atomic so that SetGIFPixelLimit on one thread and a frame load reading GIFPixelLimit on another
// need no lock; the value read at each frame's load is the one that applies.
std::atomic<int64_t> g_pixelLimit{MaxPicturePixels};

// Palette of the image and of its first frame ask each other; a second
// visit on the same thread means neither has a table.
thread_local int t_paletteDepth = 0;

bool IsPaletteScreen()
{
    // Worked out once, on the first call, and kept for the process. Without a QGuiApplication the
    // answer is false, so auto-dither never turns dithering on. A depth below 9 means 8 bits or
    // fewer per pixel.
    static const bool paletteScreen = [] {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return false;
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen && screen->depth() < 9;
    }();
    return paletteScreen;
}

} // namespace

TGIFPictureSettings& GIFPictureDefaults()
{
    // Built on first use; each TGIFPicture constructor copies it, so editing it affects only
    // pictures created afterwards.
    static TGIFPictureSettings defaults;
    return defaults;
}

int64_t GIFPixelLimit()
{
    return g_pixelLimit;
}

void SetGIFPixelLimit(int64_t pixels)
{
    g_pixelLimit = pixels;
}

// ---- colour map owners

void TGIFGlobalColorMap::ReportWarning(GIFMessage message)
{
    header_->ReportWarning(message);
}

void TGIFGlobalColorMap::CountUses(std::array<int64_t, kMaxColors>& uses)
{
    // A header not attached to a picture has no frames to look at, so uses stays as passed.
    TGIFPicture* image = header_->Image();
    if (!image)
        return;
    // Only frames whose active table is this global one are counted, so a frame with its own local
    // table is skipped; empty frames are skipped as well.
    for (const auto& frame : image->Images())
        if (&frame->ActiveColorMap() == this && !frame->Empty())
            for (size_t i = 0; i < frame->DataSize(); ++i)
                ++uses[frame->Data()[i]];
}

void TGIFGlobalColorMap::RemapPixels(const std::array<uint8_t, kMaxColors>& newIndex)
{
    TGIFPicture* image = header_->Image();
    if (!image)
        return;
    for (const auto& frame : image->Images()) {
        if (&frame->ActiveColorMap() != this)
            continue;
        // Each pixel becomes newIndex of its old value, e.g. a pixel 5 with newIndex[5] == 2
        // becomes 2; the transparent index is mapped the same way so it keeps pointing at the same
        // colour.
        for (size_t i = 0; i < frame->DataSize(); ++i)
            frame->Data()[i] = newIndex[frame->Data()[i]];
        if (TGIFGraphicControlExtension* gce = frame->GraphicControlExtension())
            if (gce->Transparent())
                gce->SetTransparentColorIndex(newIndex[gce->TransparentColorIndex()]);
        // The frame's cached bitmap was built from the old indices, so it is dropped and rebuilt
        // on next use.
        frame->FreeBitmap();
    }
}

void TGIFGlobalColorMap::NotifyChanged()
{
    // Clearing the picture's cached palette makes the next Palette() rebuild it from this table.
    if (TGIFPicture* image = header_->Image())
        image->NotifyPaletteChanged();
}

void TGIFLocalColorMap::ReportWarning(GIFMessage message)
{
    frame_->ReportWarning(message);
}

void TGIFLocalColorMap::CountUses(std::array<int64_t, kMaxColors>& uses)
{
    // A local table serves only its own frame, so only that frame's pixels are counted.
    for (size_t i = 0; i < frame_->DataSize(); ++i)
        ++uses[frame_->Data()[i]];
}

void TGIFLocalColorMap::RemapPixels(const std::array<uint8_t, kMaxColors>& newIndex)
{
    for (size_t i = 0; i < frame_->DataSize(); ++i)
        frame_->Data()[i] = newIndex[frame_->Data()[i]];
    if (TGIFGraphicControlExtension* gce = frame_->GraphicControlExtension())
        if (gce->Transparent())
            gce->SetTransparentColorIndex(newIndex[gce->TransparentColorIndex()]);
}

void TGIFLocalColorMap::NotifyChanged()
{
    // Only the frame's palette depends on its local table; the picture's cache is left alone.
    frame_->DropPalette();
}

// ---- the picture

TGIFPicture::TGIFPicture() : settings_(GIFPictureDefaults())
{
    header_ = std::make_unique<TGIFHeader>(this);
    images_ = std::make_unique<TGIFImageList>(this);
    // The defaults' background is cleared so that each new picture takes its background from the
    // file, whatever the defaults hold.
    settings_.BackgroundColor = QColor();
}

TGIFPicture::~TGIFPicture()
{
    // The owner is going away: it hears nothing more from this picture.
    OnChange = nullptr;
    OnProgress = nullptr;
    OnGIFWarning = nullptr;
    // Painters are stopped before ClearImage destroys the frames they read.
    StopAllPainters();
    ClearImage();
}

void TGIFPicture::ClearImage()
{
    // Painters walk the frame list and header, so they stop before either is cleared; the palette
    // cache goes last, under its lock.
    StopAllPainters();
    FreeBitmap();
    images_->Clear();
    header_->Clear();
    QMutexLocker lock(&cacheLock_);
    palette_.clear();
}

void TGIFPicture::FreeBitmap()
{
    QMutexLocker lock(&cacheLock_);
    bitmap_ = QImage();
    bitmapPalette_.clear();
}

void TGIFPicture::NotifyPaletteChanged()
{
    QMutexLocker lock(&cacheLock_);
    palette_.clear();
}

void TGIFPicture::FireChangedIfPaletteModified()
{
    // paletteModified_ is set by SetPalette and SetPaletteModified; Changed is raised only on the
    // owner thread.
    if (paletteModified_ && OnOwnerThread())
        Changed();
}

void TGIFPicture::ReportWarning(TGIFItem* sender, GIFMessage message)
{
    // Every warning goes out with the one fixed severity and GIFMessageText read as Latin-1.
    if (OnGIFWarning && OnOwnerThread())
        OnGIFWarning(sender, kGIFWarningSeverity, QString::fromLatin1(GIFMessageText(message)));
}

int TGIFPicture::BitsPerPixel() const
{
    // Starts from the global table and keeps the largest of all local tables, e.g. a 4-bit global
    // table and one frame with an 8-bit local table gives 8.
    int bits = header_->ColorMap().IndexBits();
    for (const auto& frame : *images_)
        bits = std::max(bits, frame->ColorMap().IndexBits());
    return bits;
}

int TGIFPicture::ColorResolution() const
{
    // Same scan as BitsPerPixel but one less per table, e.g. 8 index bits give 7.
    int resolution = header_->ColorMap().IndexBits() - 1;
    for (const auto& frame : *images_)
        resolution = std::max(resolution, frame->ColorMap().IndexBits() - 1);
    return resolution;
}

int TGIFPicture::Version() const
{
    // RequiredVersion answers only 1 or 2, so the scan may stop at the first 2; with no frames the
    // result is 0.
    int version = 0;
    for (const auto& frame : *images_) {
        version = std::max(version, frame->RequiredVersion());
        if (version >= 2)
            break;
    }
    return version;
}

bool TGIFPicture::IsDithering() const
{
    const uint16_t options = settings_.PaintOptions;
    // Dithers when the Dither bit is set and either AutoDither is clear or the screen is
    // palette-based, e.g. Dither|AutoDither on a 24-bit screen gives false.
    return (options & kPaintDither) && (!(options & kPaintAutoDither) || IsPaletteScreen());
}

int64_t TGIFPicture::PixelCount() const
{
    // Summed in 64 bits, since one 65535 x 65535 frame alone exceeds int.
    int64_t pixels = 0;
    for (const auto& frame : *images_)
        pixels += int64_t(frame->Width()) * frame->Height();
    return pixels;
}

void TGIFPicture::LoadFromStream(QIODevice& stream)
{
    ReportProgress(TProgressStage::Starting, 0, "Loading...");
    // Cleared before reading, so a failed load leaves the picture empty rather than half the old
    // image.
    ClearImage();
    const qint64 start = stream.pos();
    try {
        header_->LoadFromStream(stream);
        images_->LoadFromStream(stream);
        TGIFTrailer trailer(this);
        trailer.LoadFromStream(stream);
    } catch (...) {
        // On any failure the stream goes back to where the GIF began, the progress is closed at 0
        // and the exception passes on; Changed is raised only on success.
        stream.seek(start);
        ReportProgress(TProgressStage::Ending, 0, "Loading...");
        throw;
    }
    ReportProgress(TProgressStage::Ending, 100, "Loading...");
    Changed();
}

void TGIFPicture::SaveToStream(QIODevice& stream)
{
    ReportProgress(TProgressStage::Starting, 0, "Saving...");
    try {
        const int version = Version();
        // Version 0 means there are no frames, so an empty picture cannot be saved.
        if (version == 0)
            RaiseGIFError(GIFMessage::UnsupportedVersion);
        // The header gets the highest version any frame needs before it is written.
        header_->SetVersion(version);
        header_->SaveToStream(stream);
        const int count = images_->Count();
        for (int i = 0; i < count; ++i) {
            (*images_)[i]->SaveToStream(stream);
            // Integer percent after each frame, e.g. 3 frames report 33, 66 and 100.
            ReportProgress(TProgressStage::Running, (i + 1) * 100 / count, "Saving...");
        }
        TGIFTrailer(this).SaveToStream(stream);
    } catch (...) {
        ReportProgress(TProgressStage::Ending, 0, "Saving...");
        throw;
    }
    ReportProgress(TProgressStage::Ending, 100, "Saving...");
}

int TGIFPicture::AddFrame(std::unique_ptr<TGIFSubImage> frame)
{
    // Painters walk the frame list; it must not change under them.
    StopAllPainters();
    // The cached bitmap is dropped so the next Bitmap or Draw renders from the new list.
    const int index = images_->Add(std::move(frame));
    FreeBitmap();
    Changed();
    return index;
}

int TGIFPicture::AddFrame(const QImage& image)
{
    StopAllPainters();
    auto frame = std::make_unique<TGIFSubImage>(this);
    frame->AssignImage(image);
    return AddFrame(std::move(frame));
}

void TGIFPicture::AssignImage(const QImage& image)
{
    // Replaces everything with one frame made from the QImage; ClearImage has already stopped the
    // painters, so the frame is added directly.
    ClearImage();
    auto frame = std::make_unique<TGIFSubImage>(this);
    frame->AssignImage(image);
    images_->Add(std::move(frame));
    FreeBitmap();
    Changed();
}

void TGIFPicture::Assign(const TGIFPicture* source)
{
    // Copying onto itself would clear the source first, so it does nothing; a null source just
    // empties the picture.
    if (source == this)
        return;
    if (!source) {
        ClearImage();
        return;
    }
    ClearImage();
    // The source's handlers hear of the copy while it runs.
    const auto ownProgress = OnProgress;
    const auto ownWarning = OnGIFWarning;
    OnProgress = source->OnProgress;
    OnGIFWarning = source->OnGIFWarning;
    // Both paths below put the picture's own handlers back before returning or rethrowing.
    try {
        ReportProgress(TProgressStage::Starting, 0, "Copying...");
        // Screen size, global table and five settings are copied; PaletteBits, EncoderKind and
        // PlaybackSpeed keep this picture's values.
        header_->SetWidth(source->header_->Width());
        header_->SetHeight(source->header_->Height());
        header_->ColorMap().Assign(source->header_->ColorMap());
        settings_.PainterPriority = source->settings_.PainterPriority;
        settings_.BackgroundColor = source->settings_.BackgroundColor;
        settings_.PaintOptions = source->settings_.PaintOptions;
        settings_.ReductionMethod = source->settings_.ReductionMethod;
        settings_.DitherMethod = source->settings_.DitherMethod;
        const int count = source->images_->Count();
        for (int i = 0; i < count; ++i) {
            auto frame = std::make_unique<TGIFSubImage>(this);
            // Each frame is copied in full by TGIFSubImage::Assign into a new frame owned by this
            // picture.
            frame->Assign(*(*source->images_)[i]);
            images_->Add(std::move(frame));
            ReportProgress(TProgressStage::Running, (i + 1) * 100 / count, "Copying...");
        }
        ReportProgress(TProgressStage::Ending, 100, "Copying...");
    } catch (...) {
        ReportProgress(TProgressStage::Ending, 0, "Copying...");
        OnProgress = ownProgress;
        OnGIFWarning = ownWarning;
        throw;
    }
    OnProgress = ownProgress;
    OnGIFWarning = ownWarning;
    Changed();
}

QImage TGIFPicture::Bitmap()
{
    // The cache is checked under the lock, but rendering happens outside it.
    if (Empty())
        return QImage();
    {
        QMutexLocker lock(&cacheLock_);
        if (!bitmap_.isNull())
            return bitmap_;
    }
    TGIFSubImage* first = (*images_)[0];
    QImage bitmap;
    QList<QRgb> palette;
    // When frame 0 covers the whole screen, a copy of its own bitmap and palette is used;
    // otherwise it is drawn onto a black canvas of screen size. With a zero-size screen and a
    // smaller frame the result stays null and nothing is cached.
    if (first->Width() == Width() && first->Height() == Height()) {
        bitmap = first->Bitmap().copy();
        palette = first->Palette();
    } else if (Width() > 0 && Height() > 0) {
        bitmap = QImage(Width(), Height(), QImage::Format_ARGB32_Premultiplied);
        bitmap.fill(Qt::black);
        QPainter canvas(&bitmap);
        first->Draw(canvas, bitmap.rect(), false, false);
    }
    QMutexLocker lock(&cacheLock_);
    // If another thread cached a bitmap meanwhile, that one is kept and returned, so all callers
    // get the same image.
    if (bitmap_.isNull()) {
        bitmap_ = bitmap;
        bitmapPalette_ = palette;
    }
    return bitmap_;
}

QList<QRgb> TGIFPicture::Palette()
{
    // A nested call on this thread means frame 0 came back here for want of a local table, so
    // neither side has colours.
    if (t_paletteDepth > 0)
        RaiseGIFError(GIFMessage::NoColorTable);
    {
        QMutexLocker lock(&cacheLock_);
        // The palette that came with the cached bitmap wins over one set or built before.
        if (!bitmapPalette_.isEmpty())
            return bitmapPalette_;
        if (!palette_.isEmpty())
            return palette_;
    }
    if (IsDithering())
        return MakeCubePalette();
    if (header_->ColorMap().Count() > 0) {
        const QList<QRgb> palette = header_->ColorMap().ToPalette();
        QMutexLocker lock(&cacheLock_);
        palette_ = palette;
        return palette;
    }
    if (Empty())
        return {};
    ++t_paletteDepth;
    // The depth is restored even when frame 0 throws.
    const TScopeExit leave([] { --t_paletteDepth; });
    return (*images_)[0]->Palette();
}

void TGIFPicture::SetPalette(const QList<QRgb>& palette)
{
    bool changed = false;
    {
        QMutexLocker lock(&cacheLock_);
        // The palette is always stored; only a cached bitmap built with a different palette is
        // dropped, which marks the palette modified and raises Changed.
        palette_ = palette;
        if (!bitmap_.isNull() && bitmapPalette_ != palette) {
            bitmap_ = QImage();
            bitmapPalette_.clear();
            paletteModified_ = true;
            changed = true;
        }
    }
    // Changed runs after the lock is released, so handlers may call Bitmap or Palette again.
    if (changed)
        Changed();
}

void TGIFPicture::SetWidth(int width)
{
    // Width may not cut off any frame, e.g. a frame at left 30 that is 50 wide needs at least 80;
    // this check runs even when the width is unchanged.
    for (const auto& frame : *images_)
        if (width < frame->Left() + frame->Width())
            RaiseGIFError(GIFMessage::WidthTooSmall);
    if (width == Width())
        return;
    header_->SetWidth(width);
    FreeBitmap();
    Changed();
}

void TGIFPicture::SetHeight(int height)
{
    for (const auto& frame : *images_)
        if (height < frame->Top() + frame->Height())
            RaiseGIFError(GIFMessage::HeightTooSmall);
    if (height == Height())
        return;
    header_->SetHeight(height);
    FreeBitmap();
    Changed();
}

void TGIFPicture::SaveToClipboardFormat(QMimeData& data)
{
    if (Empty())
        return;
    // Both a rendered image and the raw GIF bytes go on the clipboard; an empty picture adds
    // nothing, and SaveToStream may throw here.
    data.setImageData(Bitmap());
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    SaveToStream(buffer);
    data.setData(QString::fromLatin1(kGIFMimeType), buffer.data());
}

void TGIFPicture::LoadFromClipboardFormat(const QMimeData& data)
{
    const QString gifType = QString::fromLatin1(kGIFMimeType);
    // GIF bytes are preferred so frames and colour tables survive; otherwise a plain image becomes
    // a single frame; anything else is refused.
    if (data.hasFormat(gifType)) {
        QByteArray bytes = data.data(gifType);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        LoadFromStream(buffer);
        return;
    }
    if (data.hasImage()) {
        AssignImage(qvariant_cast<QImage>(data.imageData()));
        return;
    }
    throw EInvalidGraphic("Unsupported clipboard format");
}

} // namespace morvel::gifcodec
