// Client-side image maps (MAP with AREA elements).
#pragma once

#include "htmlview/base/attributes.h"
#include "htmlview/images/map_region.h"
#include "htmlview/base/url_target.h"

#include <string>
#include <vector>

namespace morvel::htmlview {

struct TMapArea {
    std::string Url; // empty for an area without a link (NOHREF)
    TMapRegion Region;
};

class TMapItem {
public:
    std::string MapName; // upper case
    std::vector<TMapArea> AreaRegions;
    std::vector<std::string> AreaTargetList; // parallel to AreaRegions

    // Adds the area an AREA element describes; areas with too few
    // coordinates for their shape are dropped.
    void AddArea(const TAttributeList& attributes);

    // The first area containing the point decides: True with its URL and
    // target when it has a URL, False otherwise (and when none contains it).
    bool MapHit(int x, int y, TUrlTarget& urlTarget) const;
};

// COORDS as a list of integers separated by commas or blanks; a value that
// is no integer counts 0; at most 301 values are kept.
std::vector<int> ParseMapCoords(const std::string& text);

} // namespace morvel::htmlview
