// A GIF89a file of one-pixel frames, each its own image block: the worst
// case for anything that walks the frame list once per frame.
#pragma once

#include <cstdint>
#include <vector>

namespace morvel::bench {

inline std::vector<uint8_t> ManyFramesGif(int frames)
{
    // Screen 1 x 1 with a two-colour global table.
    std::vector<uint8_t> file = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
    // Image at 0,0 of 1 x 1, code size 2, one sub-block: clear, index 0, end.
    const uint8_t frame[] = {',', 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0};
    file.reserve(file.size() + size_t(frames) * sizeof frame + 1);
    for (int i = 0; i < frames; ++i)
        file.insert(file.end(), std::begin(frame), std::end(frame));
    file.push_back(';');
    return file;
}

} // namespace morvel::bench
