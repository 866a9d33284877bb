#pragma once
// Shared between the fast resize modes; not part of the library's interface.

#include <QImage>

namespace morvel::fast_resample {

// Brings src (and where needed dst) to one depth; returns 15, 16, 24 or 32.
int MatchDepths(QImage& src, QImage& dst);

// Mode 2 on bitmaps of the given matched depth, both non-empty.
void Mitchell(const QImage& src, QImage& dst, int depth);

} // namespace morvel::fast_resample
