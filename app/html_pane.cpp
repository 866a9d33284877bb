/*
 * Turns the page viewer's callbacks into the window's std::function handlers and Qt signals. For
 * an image request, the window's device is read into a member memory stream that the viewer then
 * reads. That copy is zeroed and released when the next image is requested, when processing ends,
 * and on destruction. ExpandLinkFileName pushes ServerRoot to the viewer before each expansion.
 */
#include "app/html_pane.h"

#include <QIODevice>

#include <cstring>

namespace morvel {

namespace {

// For showing only: a name that is no valid text cannot come back from it.
QString FromName(const std::string& name)
{
    // Bytes that are not valid in the local 8-bit encoding are altered, so the result is for
    // display only.
    return QString::fromLocal8Bit(name.data(), static_cast<qsizetype>(name.size()));
}

} // namespace

THtmlPane::THtmlPane(QWidget* parent) : htmlview::TPageViewer(parent)
{
    setObjectName(QStringLiteral("PageViewer1"));
    OnImageRequest = [this](htmlview::TPageViewer*, const std::string& src, htmlview::TMemoryStream*& stream) {
        RequestImage(src, stream);
    };
    OnHotSpotClick = [this](htmlview::TPageViewer*, const std::string& src, bool& handled) {
        if (HotSpotClickHandler)
            HotSpotClickHandler(src, handled);
    };
    OnFileRequest = [this](htmlview::TPageViewer*, const std::string& fileName, std::string* text) {
        // With no handler set, the request is reported as not served.
        return FileRequestHandler && FileRequestHandler(fileName, text);
    };
    OnProcessing = [this](htmlview::TPageViewer*, bool processingOn) {
        // The copy is wiped before the signal, so listeners run after the bytes are gone.
        if (!processingOn)
            WipeImageCopy();
        emit Processing(processingOn);
    };
    OnHotSpotCovered = [this](htmlview::TPageViewer*, const std::string& src) { emit HotSpotCovered(FromName(src)); };
    OnHistoryChange = [this](htmlview::TPageViewer*) { emit HistoryChange(); };
}

THtmlPane::~THtmlPane()
{
    WipeImageCopy();
}

std::string THtmlPane::ExpandLinkFileName(const std::string& link)
{
    // ServerRoot is a public field and can change at any time, so it is re-applied before every
    // expansion.
    SetServerRoot(ServerRoot);
    return htmlview::TPageViewer::ExpandLinkFileName(link);
}

void THtmlPane::RequestImage(const std::string& src, htmlview::TMemoryStream*& stream)
{
    // The viewer has decoded the previous image by now.
    WipeImageCopy();
    QIODevice* device = ImageRequestHandler ? ImageRequestHandler(src) : nullptr;
    if (device == nullptr)
        return;
    // A closed device is opened read-only. The seek then makes a device that was read earlier
    // yield the whole file again.
    if (!device->isOpen())
        device->open(QIODevice::ReadOnly);
    device->seek(0);
    imageCopy_.SetData(device->readAll());
    // With no device, the stream is left as it was, meaning no image.
    stream = &imageCopy_;
}

void THtmlPane::WipeImageCopy()
{
    // Clearing the stream leaves bytes as the only reference if nothing else shares the data.
    QByteArray bytes = imageCopy_.Data();
    imageCopy_.SetData(QByteArray());
    // Only the one copy left is overwritten; a shared one would detach.
    if (bytes.isDetached() && !bytes.isEmpty())
        ::explicit_bzero(bytes.data(), static_cast<size_t>(bytes.size()));
}

} // namespace morvel
