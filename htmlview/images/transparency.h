// Where an image's transparency comes from.
#pragma once

namespace morvel::htmlview {

enum TTransparency {
    trNone = 0,
    trLLCorner = 1, // the colour of the bottom-left pixel
    trGif = 2,      // the GIF's transparent colour
    trPng = 3,      // a PNG's transparency chunk
};

} // namespace morvel::htmlview
