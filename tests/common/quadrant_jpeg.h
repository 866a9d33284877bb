// A JPEG photo of any size written straight to a file, row by row, so that
// a 200-megapixel picture costs its file and not its pixels to make: four
// quadrants of clearly different flat colours, which any decoder and any
// fit keep recognisable; with an orientation tag, as a phone writes a
// photo taken upright or upside down; baseline or progressive.
#pragma once

#include "tests/common/exif_orientation.h"

#include <cstdio>
#include <jpeglib.h>
#include <string>
#include <vector>

#include <QRgb>

namespace morvel::testing {

inline constexpr QRgb kJpegQuadrants[4] = {0xFFC82828, 0xFF28C828, 0xFF2828C8, 0xFFC8C828};

// The colour of the quadrant at X, Y of a Width x Height picture.
inline QRgb QuadrantAt(int x, int y, int width, int height)
{
    return kJpegQuadrants[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)];
}

// False when the file cannot be written. Orientation: the Exif tag's value,
// 0 for none. Progressive: in the scans of a progressive JPEG, whose decoder
// holds the coefficients of the whole picture.
inline bool WriteQuadrantJpeg(const std::string& fileName, int width, int height, int orientation = 0,
                              bool progressive = false)
{
    FILE* file = std::fopen(fileName.c_str(), "wb");
    if (!file)
        return false;
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 75, TRUE);
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    if (orientation != 0) {
        const QByteArray exif = ExifOrientation(orientation);
        jpeg_write_marker(&info, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(exif.constData()),
                          static_cast<unsigned int>(exif.size()));
    }
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        if (y == 0 || y == height / 2) {
            for (int x = 0; x < width; ++x) {
                const QRgb colour = QuadrantAt(x, y, width, height);
                row[std::size_t(x) * 3] = JSAMPLE(qRed(colour));
                row[std::size_t(x) * 3 + 1] = JSAMPLE(qGreen(colour));
                row[std::size_t(x) * 3 + 2] = JSAMPLE(qBlue(colour));
            }
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(file) == 0;
}

} // namespace morvel::testing
