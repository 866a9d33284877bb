#include "imaging/gif/gif_picture.h"

#include "imaging/graphic_errors.h"
#include "imaging/palettes.h"
#include "imaging/picture_limits.h"
#include "imaging/gif/gif_painter.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QMimeData>
#include <QMutexLocker>
#include <QPainter>
#include <QScreen>
#include <atomic>

namespace morvel::gifcodec {

namespace {

std::atomic<int64_t> g_pixelLimit{MaxPicturePixels};

// Palette of the image and of its first frame ask each other; a second
// visit on the same thread means neither has a table.
thread_local int t_paletteDepth = 0;

bool IsPaletteScreen()
{
    static const bool paletteScreen = [] {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return false;
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen && screen->depth() < 9;
    }();
    return paletteScreen;
}

}  // namespace

TGIFPictureSettings& GIFPictureDefaults()
{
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
    m_header->ReportWarning(message);
}

void TGIFGlobalColorMap::CountUses(std::array<int64_t, kMaxColors>& uses)
{
    TGIFPicture* image = m_header->Image();
    if (!image)
        return;
    for (const auto& frame : image->Images())
        if (&frame->ActiveColorMap() == this && !frame->Empty())
            for (size_t i = 0; i < frame->DataSize(); ++i)
                ++uses[frame->Data()[i]];
}

void TGIFGlobalColorMap::RemapPixels(const std::array<uint8_t, kMaxColors>& newIndex)
{
    TGIFPicture* image = m_header->Image();
    if (!image)
        return;
    for (const auto& frame : image->Images()) {
        if (&frame->ActiveColorMap() != this)
            continue;
        for (size_t i = 0; i < frame->DataSize(); ++i)
            frame->Data()[i] = newIndex[frame->Data()[i]];
        if (TGIFGraphicControlExtension* gce = frame->GraphicControlExtension())
            if (gce->Transparent())
                gce->SetTransparentColorIndex(newIndex[gce->TransparentColorIndex()]);
        frame->FreeBitmap();
    }
}

void TGIFGlobalColorMap::NotifyChanged()
{
    if (TGIFPicture* image = m_header->Image())
        image->NotifyPaletteChanged();
}

void TGIFLocalColorMap::ReportWarning(GIFMessage message)
{
    m_frame->ReportWarning(message);
}

void TGIFLocalColorMap::CountUses(std::array<int64_t, kMaxColors>& uses)
{
    for (size_t i = 0; i < m_frame->DataSize(); ++i)
        ++uses[m_frame->Data()[i]];
}

void TGIFLocalColorMap::RemapPixels(const std::array<uint8_t, kMaxColors>& newIndex)
{
    for (size_t i = 0; i < m_frame->DataSize(); ++i)
        m_frame->Data()[i] = newIndex[m_frame->Data()[i]];
    if (TGIFGraphicControlExtension* gce = m_frame->GraphicControlExtension())
        if (gce->Transparent())
            gce->SetTransparentColorIndex(newIndex[gce->TransparentColorIndex()]);
}

void TGIFLocalColorMap::NotifyChanged()
{
    m_frame->DropPalette();
}

// ---- the picture

TGIFPicture::TGIFPicture() : m_settings(GIFPictureDefaults())
{
    m_header = std::make_unique<TGIFHeader>(this);
    m_images = std::make_unique<TGIFImageList>(this);
    m_settings.BackgroundColor = QColor();
}

TGIFPicture::~TGIFPicture()
{
    // The owner is going away: it hears nothing more from this picture.
    OnChange = nullptr;
    OnProgress = nullptr;
    OnGIFWarning = nullptr;
    StopAllPainters();
    ClearImage();
}

void TGIFPicture::ClearImage()
{
    StopAllPainters();
    FreeBitmap();
    m_images->Clear();
    m_header->Clear();
    QMutexLocker lock(&m_cacheLock);
    m_palette.clear();
}

void TGIFPicture::FreeBitmap()
{
    QMutexLocker lock(&m_cacheLock);
    m_bitmap = QImage();
    m_bitmapPalette.clear();
}

void TGIFPicture::NotifyPaletteChanged()
{
    QMutexLocker lock(&m_cacheLock);
    m_palette.clear();
}

void TGIFPicture::FireChangedIfPaletteModified()
{
    if (m_paletteModified && OnOwnerThread())
        Changed();
}

void TGIFPicture::ReportWarning(TGIFItem* sender, GIFMessage message)
{
    if (OnGIFWarning && OnOwnerThread())
        OnGIFWarning(sender, kGIFWarningSeverity, QString::fromLatin1(GIFMessageText(message)));
}

int TGIFPicture::BitsPerPixel() const
{
    int bits = m_header->ColorMap().IndexBits();
    for (const auto& frame : *m_images)
        bits = std::max(bits, frame->ColorMap().IndexBits());
    return bits;
}

int TGIFPicture::ColorResolution() const
{
    int resolution = m_header->ColorMap().IndexBits() - 1;
    for (const auto& frame : *m_images)
        resolution = std::max(resolution, frame->ColorMap().IndexBits() - 1);
    return resolution;
}

int TGIFPicture::Version() const
{
    int version = 0;
    for (const auto& frame : *m_images) {
        version = std::max(version, frame->RequiredVersion());
        if (version >= 2)
            break;
    }
    return version;
}

bool TGIFPicture::IsDithering() const
{
    const uint16_t options = m_settings.PaintOptions;
    return (options & kPaintDither) && (!(options & kPaintAutoDither) || IsPaletteScreen());
}

int64_t TGIFPicture::PixelCount() const
{
    int64_t pixels = 0;
    for (const auto& frame : *m_images)
        pixels += int64_t(frame->Width()) * frame->Height();
    return pixels;
}

void TGIFPicture::LoadFromStream(QIODevice& stream)
{
    ReportProgress(TProgressStage::Starting, 0, "Loading...");
    ClearImage();
    const qint64 start = stream.pos();
    try {
        m_header->LoadFromStream(stream);
        m_images->LoadFromStream(stream);
        TGIFTrailer trailer(this);
        trailer.LoadFromStream(stream);
    } catch (...) {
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
        if (version == 0)
            RaiseGIFError(GIFMessage::UnsupportedVersion);
        m_header->SetVersion(version);
        m_header->SaveToStream(stream);
        const int count = m_images->Count();
        for (int i = 0; i < count; ++i) {
            (*m_images)[i]->SaveToStream(stream);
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
    const int index = m_images->Add(std::move(frame));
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
    ClearImage();
    auto frame = std::make_unique<TGIFSubImage>(this);
    frame->AssignImage(image);
    m_images->Add(std::move(frame));
    FreeBitmap();
    Changed();
}

void TGIFPicture::Assign(const TGIFPicture* source)
{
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
    try {
        ReportProgress(TProgressStage::Starting, 0, "Copying...");
        m_header->SetWidth(source->m_header->Width());
        m_header->SetHeight(source->m_header->Height());
        m_header->ColorMap().Assign(source->m_header->ColorMap());
        m_settings.PainterPriority = source->m_settings.PainterPriority;
        m_settings.BackgroundColor = source->m_settings.BackgroundColor;
        m_settings.PaintOptions = source->m_settings.PaintOptions;
        m_settings.ReductionMethod = source->m_settings.ReductionMethod;
        m_settings.DitherMethod = source->m_settings.DitherMethod;
        const int count = source->m_images->Count();
        for (int i = 0; i < count; ++i) {
            auto frame = std::make_unique<TGIFSubImage>(this);
            frame->Assign(*(*source->m_images)[i]);
            m_images->Add(std::move(frame));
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
    if (Empty())
        return QImage();
    {
        QMutexLocker lock(&m_cacheLock);
        if (!m_bitmap.isNull())
            return m_bitmap;
    }
    TGIFSubImage* first = (*m_images)[0];
    QImage bitmap;
    QList<QRgb> palette;
    if (first->Width() == Width() && first->Height() == Height()) {
        bitmap = first->Bitmap().copy();
        palette = first->Palette();
    } else if (Width() > 0 && Height() > 0) {
        bitmap = QImage(Width(), Height(), QImage::Format_ARGB32_Premultiplied);
        bitmap.fill(Qt::black);
        QPainter canvas(&bitmap);
        first->Draw(canvas, bitmap.rect(), false, false);
    }
    QMutexLocker lock(&m_cacheLock);
    if (m_bitmap.isNull()) {
        m_bitmap = bitmap;
        m_bitmapPalette = palette;
    }
    return m_bitmap;
}

QList<QRgb> TGIFPicture::Palette()
{
    if (t_paletteDepth > 0)
        RaiseGIFError(GIFMessage::NoColorTable);
    {
        QMutexLocker lock(&m_cacheLock);
        if (!m_bitmapPalette.isEmpty())
            return m_bitmapPalette;
        if (!m_palette.isEmpty())
            return m_palette;
    }
    if (IsDithering())
        return MakeCubePalette();
    if (m_header->ColorMap().Count() > 0) {
        const QList<QRgb> palette = m_header->ColorMap().ToPalette();
        QMutexLocker lock(&m_cacheLock);
        m_palette = palette;
        return palette;
    }
    if (Empty())
        return {};
    ++t_paletteDepth;
    struct Leave {
        ~Leave() { --t_paletteDepth; }
    } leave;
    return (*m_images)[0]->Palette();
}

void TGIFPicture::SetPalette(const QList<QRgb>& palette)
{
    bool changed = false;
    {
        QMutexLocker lock(&m_cacheLock);
        m_palette = palette;
        if (!m_bitmap.isNull() && m_bitmapPalette != palette) {
            m_bitmap = QImage();
            m_bitmapPalette.clear();
            m_paletteModified = true;
            changed = true;
        }
    }
    if (changed)
        Changed();
}

void TGIFPicture::SetWidth(int width)
{
    for (const auto& frame : *m_images)
        if (width < frame->Left() + frame->Width())
            RaiseGIFError(GIFMessage::WidthTooSmall);
    if (width == Width())
        return;
    m_header->SetWidth(width);
    FreeBitmap();
    Changed();
}

void TGIFPicture::SetHeight(int height)
{
    for (const auto& frame : *m_images)
        if (height < frame->Top() + frame->Height())
            RaiseGIFError(GIFMessage::HeightTooSmall);
    if (height == Height())
        return;
    m_header->SetHeight(height);
    FreeBitmap();
    Changed();
}

void TGIFPicture::SaveToClipboardFormat(QMimeData& data)
{
    if (Empty())
        return;
    data.setImageData(Bitmap());
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    SaveToStream(buffer);
    data.setData(QString::fromLatin1(kGIFMimeType), buffer.data());
}

void TGIFPicture::LoadFromClipboardFormat(const QMimeData& data)
{
    const QString gifType = QString::fromLatin1(kGIFMimeType);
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

}  // namespace morvel::gifcodec
