#include "imaging/gif/gif_color_map.h"

#include "imaging/gif/gif_io.h"

#include <algorithm>
#include <numeric>

namespace morvel::gifcodec {

int TGIFColorMap::AppendColor(QRgb color)
{
    if (m_count >= kMaxColors)
        RaiseGIFError(GIFMessage::ColorTableOverflow);
    const int index = m_count++;
    SetEntry(index, color);
    m_sorted = false;
    NotifyChanged();
    return index;
}

int TGIFColorMap::FindColor(QRgb color) const
{
    const uint8_t r = qRed(color), g = qGreen(color), b = qBlue(color);
    auto matches = [&](int i) { return m_rgb[i * 3] == r && m_rgb[i * 3 + 1] == g && m_rgb[i * 3 + 2] == b; };
    if (m_sorted) {
        for (int i = 0; i < m_count; ++i)
            if (matches(i))
                return i;
    } else {
        for (int i = m_count - 1; i >= 0; --i)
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
    if (index < 0 || index >= m_count)
        RaiseGIFError(GIFMessage::InvalidColorIndex);
    std::copy(m_rgb.begin() + (index + 1) * 3, m_rgb.begin() + m_count * 3, m_rgb.begin() + index * 3);
    --m_count;
    m_sorted = false;
    NotifyChanged();
}

QRgb TGIFColorMap::ColorAt(int index)
{
    if (index < 0 || index >= m_count) {
        ReportWarning(GIFMessage::InvalidColorIndex);
        if (m_count == 0)
            RaiseGIFError(GIFMessage::ColorTableEmpty);
        index = 0;
    }
    return Entry(index);
}

void TGIFColorMap::SetEntry(int index, QRgb color)
{
    m_rgb[index * 3] = static_cast<uint8_t>(qRed(color));
    m_rgb[index * 3 + 1] = static_cast<uint8_t>(qGreen(color));
    m_rgb[index * 3 + 2] = static_cast<uint8_t>(qBlue(color));
}

void TGIFColorMap::Clear()
{
    m_count = 0;
    m_sorted = false;
    NotifyChanged();
}

void TGIFColorMap::FromPalette(const QList<QRgb>& palette)
{
    m_count = static_cast<int>(std::min<qsizetype>(palette.size(), kMaxColors));
    for (int i = 0; i < m_count; ++i)
        SetEntry(i, palette[i]);
    m_sorted = false;
    NotifyChanged();
}

void TGIFColorMap::FromDIBColorTable(const QImage& image)
{
    FromPalette(image.colorTable());
}

QList<QRgb> TGIFColorMap::ToPalette() const
{
    QList<QRgb> palette;
    palette.reserve(m_count);
    for (int i = 0; i < m_count; ++i)
        palette.append(Entry(i));
    return palette;
}

int TGIFColorMap::IndexBits() const
{
    if (m_count == 0)
        return 0;
    int bits = 1;
    while ((1 << bits) < m_count)
        ++bits;
    return bits;
}

void TGIFColorMap::SortByUse()
{
    if (m_count <= 1)
        return;
    m_sorted = true;
    std::array<int64_t, kMaxColors> uses{};
    CountUses(uses);
    std::array<int, kMaxColors> order{};
    std::iota(order.begin(), order.begin() + m_count, 0);
    std::stable_sort(order.begin(), order.begin() + m_count, [&](int a, int b) { return uses[a] > uses[b]; });
    if (std::is_sorted(order.begin(), order.begin() + m_count))
        return;
    std::array<uint8_t, kMaxColors> newIndex{};
    for (int i = 0; i < kMaxColors; ++i)
        newIndex[i] = static_cast<uint8_t>(i);
    for (int i = 0; i < m_count; ++i)
        newIndex[order[i]] = static_cast<uint8_t>(i);
    RemapPixels(newIndex);
    std::array<uint8_t, kMaxColors * 3> sorted{};
    int used = m_count;
    for (int i = 0; i < m_count; ++i) {
        std::copy_n(m_rgb.begin() + order[i] * 3, 3, sorted.begin() + i * 3);
        if (uses[order[i]] == 0 && used == m_count)
            used = i;
    }
    m_rgb = sorted;
    m_count = used;
    NotifyChanged();
}

void TGIFColorMap::Assign(const TGIFColorMap& source)
{
    if (&source == this)
        return;
    m_rgb = source.m_rgb;
    m_count = source.m_count;
    m_sorted = source.m_sorted;
    NotifyChanged();
}

void TGIFColorMap::LoadFromStream(QIODevice& stream, int count)
{
    count = std::clamp(count, 0, kMaxColors);
    m_count = 0;
    ReadExact(stream, m_rgb.data(), count * 3);
    m_count = count;
    m_sorted = false;
}

void TGIFColorMap::SaveToStream(QIODevice& stream) const
{
    if (m_count == 0)
        return;
    const int padded = 1 << IndexBits();
    std::array<uint8_t, kMaxColors * 3> bytes{};
    std::copy_n(m_rgb.begin(), m_count * 3, bytes.begin());
    gifio::WriteBytes(stream, bytes.data(), padded * 3);
}

}  // namespace morvel::gifcodec
