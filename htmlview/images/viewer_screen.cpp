/*
 * Keeps one process-wide screen description. The first ViewerScreen call reads the primary
 * screen's depth, falling back to 24 when there is no GUI application or screen, and caches it.
 * SetViewerScreenDepth can replace the cached value at any time.
 */
#include "htmlview/images/viewer_screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <optional>

namespace morvel::htmlview {

namespace {

std::optional<TScreenInfo>& ScreenSlot()
{
    // A function-local static, so the slot exists before the first ViewerScreen or
    // SetViewerScreenDepth call, whichever comes first.
    static std::optional<TScreenInfo> slot;
    return slot;
}

int PrimaryScreenDepth()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return 24;
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->depth() : 24;
}

} // namespace

int RoundScreenDepth(int bitsPerPixel)
{
    if (bitsPerPixel <= 4)
        return 4;
    if (bitsPerPixel <= 8)
        return 8;
    return 24;
}

TScreenInfo MakeScreenInfo(int bitsPerPixel)
{
    TScreenInfo info;
    info.ColorBits = RoundScreenDepth(bitsPerPixel);
    if (info.ColorBits == 8)
        info.Palette = MakeViewerPalette();
    return info;
}

const TScreenInfo& ViewerScreen()
{
    std::optional<TScreenInfo>& slot = ScreenSlot();
    if (!slot)
        slot = MakeScreenInfo(PrimaryScreenDepth());
    return *slot;
}

void SetViewerScreenDepth(int bitsPerPixel)
{
    // The slot is already engaged after a ViewerScreen call, so this assigns into the same object
    // and references returned earlier see the new depth.
    ScreenSlot() = MakeScreenInfo(bitsPerPixel);
}

} // namespace morvel::htmlview
