/*
 * Builds the hit regions of a client-side image map from AREA attributes and answers point queries
 * against them. COORDS text becomes integers through ParseMapCoords. The first four letters of
 * SHAPE choose a circle, a polygon or, by default, a rectangle. AddArea appends to AreaRegions and
 * AreaTargetList together, keeping their indices aligned for MapHit.
 */
#include "htmlview/images/image_map.h"

#include "crypto/ascii_case.h"
#include "crypto/blank_text.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>

namespace morvel::htmlview {

namespace {

constexpr size_t MaxCoords = 301;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

int ParseInteger(std::string_view text)
{
    // from_chars rejects a leading '+', so it is stripped first. A token with trailing junk, or
    // one outside int range, gives 0.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return 0;
    return value;
}

std::string ShapeOf(const TAttributeList& attributes)
{
    const TAttribute* shape = attributes.FindAttribute(ShapeSy);
    if (shape == nullptr)
        return {};
    // Only four letters are compared, so "circle" matches "circ" and "polygon" matches "poly".
    return AsciiLower(std::string_view(shape->AttrText).substr(0, 4));
}

} // namespace

std::vector<int> ParseMapCoords(const std::string& text)
{
    const std::string s = std::string(TrimBlanks(text));
    std::vector<int> values;
    size_t i = 0;
    while (i < s.size() && values.size() < MaxCoords) {
        size_t end = i;
        while (end < s.size() && s[end] != ',' && !IsBlank(s[end]))
            ++end;
        // An empty token between two commas parses as 0, so "1,,2" gives [1, 0, 2]. A trailing
        // comma adds nothing.
        values.push_back(ParseInteger(std::string_view(s).substr(i, end - i)));
        // A separator is one comma with blanks around it, or a run of blanks.
        while (end < s.size() && IsBlank(s[end]))
            ++end;
        if (end < s.size() && s[end] == ',') {
            ++end;
            while (end < s.size() && IsBlank(s[end]))
                ++end;
        }
        i = end;
    }
    return values;
}

void TMapItem::AddArea(const TAttributeList& attributes)
{
    std::string url;
    std::string target;
    std::vector<int> coords;
    for (const auto& attribute : attributes) {
        // Later attributes overwrite earlier ones, so NOHREF clears a URL only when it comes after
        // HREF.
        switch (attribute->AttrSymbol) {
        case HrefSy:
            url = attribute->AttrText;
            break;
        case NoHrefSy:
            url.clear();
            break;
        case TargetSy:
            target = attribute->AttrText;
            break;
        case CoordsSy:
            coords = ParseMapCoords(attribute->AttrText);
            break;
        default:
            break;
        }
    }
    const std::string shape = ShapeOf(attributes);
    const size_t n = coords.size();
    std::optional<TMapRegion> region;
    if (shape == "circ") {
        if (n < 3)
            return;
        const int64_t cx = coords[0], cy = coords[1], r = coords[2];
        // The 64-bit sums cannot overflow, and the + 1 makes the bottom-right edge inclusive.
        // Centre (10, 10) with radius 5 gives the box [5, 16) x [5, 16).
        region.emplace(TMapRegion::Ellipse(int(std::clamp<int64_t>(cx - r, INT32_MIN, INT32_MAX)),
                                           int(std::clamp<int64_t>(cy - r, INT32_MIN, INT32_MAX)),
                                           int(std::clamp<int64_t>(cx + r + 1, INT32_MIN, INT32_MAX)),
                                           int(std::clamp<int64_t>(cy + r + 1, INT32_MIN, INT32_MAX))));
    } else if (shape == "poly") {
        if (n < 6)
            return;
        std::vector<QPoint> points;
        // Coordinates are taken in pairs, and an odd last value is dropped; six values are the
        // minimum for three points.
        for (size_t i = 0; i + 1 < n; i += 2)
            points.emplace_back(coords[i], coords[i + 1]);
        region.emplace(TMapRegion::Polygon(std::move(points)));
    } else {
        if (n < 4)
            return;
        // The right and bottom edges are made inclusive, so "0,0,9,9" covers [0, 10) x [0, 10).
        // INT32_MAX saturates instead of overflowing.
        const auto plusOne = [](int v) { return v == INT32_MAX ? v : v + 1; };
        region.emplace(TMapRegion::Rectangle(coords[0], coords[1], plusOne(coords[2]), plusOne(coords[3])));
    }
    AreaRegions.push_back(TMapArea{std::move(url), std::move(*region)});
    AreaTargetList.push_back(std::move(target));
}

bool TMapItem::MapHit(int x, int y, TUrlTarget& urlTarget) const
{
    for (size_t i = 0; i < AreaRegions.size(); ++i) {
        if (!AreaRegions[i].Region.Contains(x, y))
            continue;
        // An area without a URL that contains the point ends the search, hiding any later area
        // beneath it.
        if (AreaRegions[i].Url.empty())
            return false;
        urlTarget.Assign(AreaRegions[i].Url, AreaTargetList[i]);
        return true;
    }
    return false;
}

} // namespace morvel::htmlview
