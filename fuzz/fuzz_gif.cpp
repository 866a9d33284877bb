// Fuzz target of the GIF picture codec: load, render every frame, save,
// load again and compare the frames' pixels.

#include "imaging/gif/gif_picture.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <vector>

using namespace morvel::gifcodec;

namespace {

std::vector<const TGIFSubImage*> ImageFrames(const TGIFPicture& picture)
{
    std::vector<const TGIFSubImage*> frames;
    for (const auto& frame : picture.Images())
        if (!frame->Empty())
            frames.push_back(frame.get());
    return frames;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    // Keep each input's memory small; a file may claim far more.
    SetGIFPixelLimit(int64_t(1) << 22);

    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer input(&bytes);
    input.open(QIODevice::ReadOnly);
    TGIFPicture picture;
    try {
        picture.LoadFromStream(input);
    } catch (const std::exception&) {
        return 0;
    }

    try {
        if (!picture.Empty() && picture.Width() <= 4096 && picture.Height() <= 4096) {
            QImage canvas(64, 64, QImage::Format_ARGB32_Premultiplied);
            canvas.fill(Qt::transparent);
            QPainter painter(&canvas);
            for (const auto& frame : picture.Images()) {
                frame->Bitmap();
                frame->Draw(painter, canvas.rect(), false, true);
                frame->Draw(painter, canvas.rect(), true, false);
            }
            picture.Bitmap();
        }
    } catch (const std::exception&) {
        // frames without any colour table cannot be rendered
    }

    QBuffer output;
    output.open(QIODevice::WriteOnly);
    try {
        picture.SaveToStream(output);
    } catch (const std::exception&) {
        return 0; // pixels outside their table, or no frames
    }

    QByteArray written = output.data();
    QBuffer reread(&written);
    reread.open(QIODevice::ReadOnly);
    TGIFPicture again;
    again.LoadFromStream(reread); // what we wrote must load
    const auto before = ImageFrames(picture);
    const auto after = ImageFrames(again);
    if (before.size() != after.size())
        std::abort();
    for (size_t i = 0; i < before.size(); ++i)
        if (before[i]->BoundsRect() != after[i]->BoundsRect() ||
            !std::equal(before[i]->Data(), before[i]->Data() + before[i]->DataSize(), after[i]->Data()))
            std::abort();
    return 0;
}
