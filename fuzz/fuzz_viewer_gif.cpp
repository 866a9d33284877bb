// Decodes a GIF with the HTML viewer's own decoder and draws every frame.
#include "htmlview/images/viewer_gif.h"
#include "htmlview/widget/qt_canvas.h"

#include <QImage>
#include <QPainter>
#include <cstddef>
#include <cstdint>

using namespace morvel::htmlview;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // LoadGIFStream writes to this flag; the target ignores the flag after the call.
    bool singleFrame = false;
    const std::unique_ptr<TViewerGif> gif = LoadGIFStream(data, size, singleFrame);
    if (!gif)
        return 0;
    // Every later call goes to this copy made by TViewerGif's copy constructor, not to the loaded
    // picture.
    TViewerGif copy(*gif);
    QImage target(64, 64, QImage::Format_RGB32);
    target.fill(Qt::white);
    QPainter painter(&target);
    TQtCanvas canvas(painter);
    // Frames are numbered from 1 through NumFrames inclusive here.
    for (int frame = 1; frame <= copy.NumFrames(); ++frame) {
        copy.SetCurrentFrame(frame);
        copy.DrawFrame(canvas, 0, 0, 64, 64);
    }
    painter.end();
    const QImage& first = copy.FirstFrameBitmap();
    // The run stops when the first frame's bitmap is not Width by Height.
    if (first.size() != QSize(copy.Width(), copy.Height()))
        __builtin_trap();
    copy.FirstFrameMask();
    return 0;
}
