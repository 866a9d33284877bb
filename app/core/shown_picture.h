#pragma once
// The picture the image pane shows, without the pane: the decoded picture
// (for an animation its latest frame), the zoomed picture made of it, and
// the painter of an animated picture. A filtered zoom is computed on a
// worker thread: the nearest-pixel stretch shows at once and the filtered
// picture replaces it when it comes, unless a newer zoom, frame or picture
// came first.

#include "app/core/picture_refusal.h"
#include "crypto/secure_buffer.h"

#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QSize>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace morvel {

class TCancellableStream;
class TGraphic;
namespace gifcodec {
class TGIFPainterClock;
class TGIFPicture;
} // namespace gifcodec

class TShownPicture : public QObject {
    Q_OBJECT
public:
    explicit TShownPicture(QObject* parent = nullptr);
    ~TShownPicture() override;

    // Decodes Bytes by the reader for Extension and shows the picture at
    // its own size; an animated picture starts its painter. False when the
    // bytes hold no picture or the program ended during the decode (see
    // Abandoned): what was shown before stays, unless it was let go for a
    // picture that would not fit in memory beside it.
    bool Load(const SecureBuffer& bytes, const std::string& extension);
    // The last Load gave up because the program ends: nothing to tell.
    bool Abandoned() const noexcept { return abandoned_; }
    // Why the last Load showed nothing of a picture too big to show, or
    // that no thread could be started to decode; None for bytes that are no
    // picture.
    const TPictureRefusal& Refusal() const noexcept { return refusal_; }
    // Called on the decoding thread before each decode off the window's
    // thread, with the bytes' stream; tests hold a decode by it.
    using TDecodeGate = std::function<void(const TCancellableStream& stream)>;
    void SetDecodeGate(TDecodeGate gate) { decodeGate_ = std::move(gate); }
    // Called on the worker before each filtered zoom; tests hold one by it.
    void SetResampleGate(std::function<void()> gate) { resampleGate_ = std::move(gate); }
    // The loaded picture and what is shown of it.
    const QImage& Original() const noexcept { return original_; }
    const QImage& Zoomed() const noexcept { return zoomed_; }

    // Shows the picture at Width x Height through the filter menu's row
    // FilterRow. False when the size passes the picture limit and the
    // previous picture stays; enlarging, the fast mode stands in instead,
    // and raises when that fails too.
    bool Zoom(int width, int height, int filterRow, bool enlarging);
    // Shows the picture at its own size.
    void ShowOriginal();
    // A filtered picture for what is shown is still being computed.
    bool Resampling() const noexcept { return awaited_ != 0; }

    // The painter's newest frame becomes the picture. True when it is shown
    // already; false when the pane must fit it anew.
    bool TakeFrame();
    // A painter animates the picture.
    bool Animating() const;
    void StopAnimation();
    // The clock of animations started from now on; none: the system's.
    void SetAnimationClock(gifcodec::TGIFPainterClock* clock) noexcept { animationClock_ = clock; }

    // Forgets the picture; a filtered picture still being computed for it
    // is dropped when it comes.
    void Clear();

signals:
    // Zoomed() is another picture (a new size, or new pixels).
    void ZoomedChanged();
    // The filtered picture replaced the stand-in.
    void Resampled();
    // The painter drew a new frame.
    void FrameChanged();

private:
    struct TResampleJob {
        QImage source;
        QSize size;
        int filterRow = 0;
        bool enlarging = false;
        std::uint64_t id = 0;
    };

    void showZoomed(const QImage& image);
    // Whatever is under way belongs to a picture no longer shown.
    void supersede();
    void start(TResampleJob job);
    void resampled(QFutureWatcher<QImage>* watcher, std::uint64_t id, bool enlarging);
    QImage startAnimation(std::unique_ptr<TGraphic> picture);

    QImage original_;
    QImage zoomed_;
    QSize shownSize_;
    int zoomedFilterRow_ = -1;

    std::uint64_t lastId_ = 0;  // of the newest request
    std::uint64_t awaited_ = 0; // the request whose result shows; 0: none
    bool running_ = false;      // one worker at a time
    std::optional<TResampleJob> pending_;

    std::unique_ptr<gifcodec::TGIFPicture> animation_;
    QImage animationTarget_; // the picture's logical screen, painted by the painter
    gifcodec::TGIFPainterClock* animationClock_ = nullptr;

    bool abandoned_ = false;
    TPictureRefusal refusal_;
    TDecodeGate decodeGate_;
    std::function<void()> resampleGate_;
};

} // namespace morvel
