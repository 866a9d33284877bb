// GIF files of a few bytes that claim more than any memory (the screen's
// bitmap alone would be 17 GB): every decoder must refuse them before it
// allocates. They live in the GIF fuzz corpus, so the fuzzers start from them.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace morvel::test {

struct THostileGif {
    const char* file;
    const char* why;
};

inline constexpr THostileGif kHostileGifs[] = {
    {"screen_65535.gif", "a logical screen of 65535 x 65535 with one pixel"},
    {"frame_65535.gif", "a frame of 65535 x 65535 on a screen of one pixel"},
    {"frame_far_off.gif", "a frame of one pixel at 65535, 65535"},
    {"screen_zero_frame_far.gif", "no screen and a frame far off"},
};

// The file's bytes, empty when it cannot be read.
inline QByteArray ReadHostileGif(const THostileGif& gif)
{
    QFile file(QStringLiteral(MORVEL_SHARED_TESTDATA "/../../fuzz/corpus/gif/") + QLatin1String(gif.file));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace morvel::test
