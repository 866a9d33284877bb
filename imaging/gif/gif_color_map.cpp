/*
 * Keeps a table of up to 256 RGB triples packed three bytes per entry in rgb_, with count_ entries
 * in use and a sorted_ flag that changes how FindColor scans. Edits through AppendColor,
 * RemoveColor, Clear, FromPalette, SortByUse and Assign finish by calling NotifyChanged, which the
 * global and local subclasses implement. SortByUse also calls CountUses and RemapPixels, so that
 * pixel indices follow the reordered entries. On streams the table is raw triples: the caller
 * supplies the count when loading, and saving pads the table to a power of two.
 */
#include "imaging/gif/gif_color_map.h"

#include "imaging/gif/gif_io.h"

#include <algorithm>
#include <numeric>

namespace morvel::gifcodec {

int TGIFColorMap::AppendColor(QRgb color)
{
    // A full table raises "Color table overflow" before count_ changes, so the table is left as it
    // was.
    if (count_ >= kMaxColors)
        RaiseGIFError(GIFMessage::ColorTableOverflow);
    const int index = count_++;
    SetEntry(index, color);
    // An appended entry breaks any order by use, and this also switches FindColor to scanning from
    // the end.
    sorted_ = false;
    NotifyChanged();
    return index;
}

int TGIFColorMap::FindColor(QRgb color) const
{
    const uint8_t r = qRed(color), g = qGreen(color), b = qBlue(color);
    auto matches = [&](int i) { return rgb_[i * 3] == r && rgb_[i * 3 + 1] == g && rgb_[i * 3 + 2] == b; };
    // The scan direction picks among duplicates: a sorted table answers the lowest matching index,
    // an unsorted one the highest.
    if (sorted_) {
        for (int i = 0; i < count_; ++i)
            if (matches(i))
                return i;
    } else {
        for (int i = count_ - 1; i >= 0; --i)
            if (matches(i))
                return i;
    }
    return -1;
}

int TGIFColorMap::FindOrAppendColor(QRgb color)
{
    const int index = FindColor(color);
    return index >= 0 ? index : AppendColor(color);
}

void TGIFColorMap::RemoveColor(int index)
{
    if (index < 0 || index >= count_)
        RaiseGIFError(GIFMessage::InvalidColorIndex);
    // Entries after index move down by one: removing index 1 of 4 copies bytes 6..11 to 3..8.
    // RemapPixels is not called, so pixel indices are left as they were.
    std::copy(rgb_.begin() + (index + 1) * 3, rgb_.begin() + count_ * 3, rgb_.begin() + index * 3);
    --count_;
    sorted_ = false;
    NotifyChanged();
}

QRgb TGIFColorMap::ColorAt(int index)
{
    if (index < 0 || index >= count_) {
        ReportWarning(GIFMessage::InvalidColorIndex);
        // Only an empty table is an error; otherwise the warning stands and entry 0 is answered.
        if (count_ == 0)
            RaiseGIFError(GIFMessage::ColorTableEmpty);
        index = 0;
    }
    return Entry(index);
}

void TGIFColorMap::SetEntry(int index, QRgb color)
{
    rgb_[index * 3] = static_cast<uint8_t>(qRed(color));
    rgb_[index * 3 + 1] = static_cast<uint8_t>(qGreen(color));
    rgb_[index * 3 + 2] = static_cast<uint8_t>(qBlue(color));
}

void TGIFColorMap::Clear()
{
    count_ = 0;
    sorted_ = false;
    NotifyChanged();
}

void TGIFColorMap::FromPalette(const QList<QRgb>& palette)
{
    // Palettes longer than 256 keep only their first 256 colours, with no warning.
    count_ = static_cast<int>(std::min<qsizetype>(palette.size(), kMaxColors));
    for (int i = 0; i < count_; ++i)
        SetEntry(i, palette[i]);
    sorted_ = false;
    NotifyChanged();
}

void TGIFColorMap::FromDIBColorTable(const QImage& image)
{
    FromPalette(image.colorTable());
}

QList<QRgb> TGIFColorMap::ToPalette() const
{
    QList<QRgb> palette;
    palette.reserve(count_);
    for (int i = 0; i < count_; ++i)
        palette.append(Entry(i));
    return palette;
}

int TGIFColorMap::IndexBits() const
{
    if (count_ == 0)
        return 0;
    // Smallest bits with 2^bits at least count_, never below 1: 2 colours give 1, 3 give 2, 5 give
    // 3, 256 give 8.
    int bits = 1;
    while ((1 << bits) < count_)
        ++bits;
    return bits;
}

void TGIFColorMap::SortByUse()
{
    if (count_ <= 1)
        return;
    sorted_ = true;
    std::array<int64_t, kMaxColors> uses{};
    CountUses(uses);
    std::array<int, kMaxColors> order{};
    std::iota(order.begin(), order.begin() + count_, 0);
    std::stable_sort(order.begin(), order.begin() + count_, [&](int a, int b) { return uses[a] > uses[b]; });
    // An order that is already the identity returns here, keeping unused trailing entries and
    // skipping NotifyChanged.
    if (std::is_sorted(order.begin(), order.begin() + count_))
        return;
    std::array<uint8_t, kMaxColors> newIndex{};
    for (int i = 0; i < kMaxColors; ++i)
        newIndex[i] = static_cast<uint8_t>(i);
    // newIndex inverts order: uses {5,9,0} sort to order {1,0,2}, so old entry 1 becomes 0 and old
    // entry 0 becomes 1.
    for (int i = 0; i < count_; ++i)
        newIndex[order[i]] = static_cast<uint8_t>(i);
    RemapPixels(newIndex);
    std::array<uint8_t, kMaxColors * 3> sorted{};
    int used = count_;
    for (int i = 0; i < count_; ++i) {
        std::copy_n(rgb_.begin() + order[i] * 3, 3, sorted.begin() + i * 3);
        // Uses descend, so every entry from the first unused one onwards is unused; with uses
        // {5,9,0} used becomes 2 and the unused entry is cut off.
        if (uses[order[i]] == 0 && used == count_)
            used = i;
    }
    rgb_ = sorted;
    count_ = used;
    NotifyChanged();
}

void TGIFColorMap::Assign(const TGIFColorMap& source)
{
    if (&source == this)
        return;
    rgb_ = source.rgb_;
    count_ = source.count_;
    sorted_ = source.sorted_;
    NotifyChanged();
}

void TGIFColorMap::LoadFromStream(QIODevice& stream, int count)
{
    count = std::clamp(count, 0, kMaxColors);
    // count_ stays 0 until the read completes, so a read that does not return normally leaves an
    // empty table.
    count_ = 0;
    ReadExact(stream, rgb_.data(), count * 3);
    count_ = count;
    sorted_ = false;
}

void TGIFColorMap::SaveToStream(QIODevice& stream) const
{
    if (count_ == 0)
        return;
    // Pads with zero bytes: 5 entries give IndexBits 3, so 8 entries, or 24 bytes, are written.
    const int padded = 1 << IndexBits();
    std::array<uint8_t, kMaxColors * 3> bytes{};
    std::copy_n(rgb_.begin(), count_ * 3, bytes.begin());
    gifio::WriteBytes(stream, bytes.data(), padded * 3);
}

} // namespace morvel::gifcodec
