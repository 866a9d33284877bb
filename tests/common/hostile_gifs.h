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

// An animation of Frames frames of one pixel on a logical screen of Width x
// Height, looping: a kilobyte that a painter of the screen's size makes
// gigabytes of.
inline QByteArray AnimationOnAScreen(int width, int height, int frames)
{
    const auto word = [](int value) { return QByteArray(1, char(value & 0xff)).append(char(value >> 8)); };
    QByteArray gif("GIF89a");
    gif += word(width) + word(height);
    gif += QByteArray("\x80\x00\x00\x00\x00\x00\xff\xff\xff", 9); // two colours
    gif += QByteArray("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (int i = 0; i < frames; ++i) {
        // Restored to the background after 10 hundredths.
        gif += QByteArray("\x21\xf9\x04\x08\x0a\x00\x00\x00", 8);
        gif += QByteArray(",", 1) + word(i % width) + word(0) + word(1) + word(1) + QByteArray(1, '\0');
        gif += QByteArray("\x02\x02\x44\x01\x00", 5); // one pixel of colour 0
    }
    return gif + ";";
}

} // namespace morvel::test
