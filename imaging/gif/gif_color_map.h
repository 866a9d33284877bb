#pragma once
// Colour tables of the header and of frames: at most 256 R, G, B entries.

#include "imaging/gif/gif_errors.h"

#include <QIODevice>
#include <QImage>
#include <QList>
#include <QRgb>
#include <array>
#include <cstdint>

namespace morvel::gifcodec {

class TGIFHeader;
class TGIFSubImage;

class TGIFColorMap {
public:
    static constexpr int kMaxColors = 256;

    virtual ~TGIFColorMap() = default;

    int Count() const { return count_; }
    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted) { sorted_ = sorted; }

    int AppendColor(QRgb color);
    // Exact match; a sorted table answers the first of duplicates, an
    // unsorted one the last.
    int FindColor(QRgb color) const;
    int FindOrAppendColor(QRgb color);
    void RemoveColor(int index);
    // Warns "Invalid color index" for an index out of range and then answers
    // entry 0 ("Color table is empty" without entries).
    QRgb ColorAt(int index);
    // Entry without checks of the caller's index beyond the table's memory.
    QRgb Entry(int index) const { return qRgb(rgb_[index * 3], rgb_[index * 3 + 1], rgb_[index * 3 + 2]); }
    void SetEntry(int index, QRgb color);
    void Clear();

    void FromPalette(const QList<QRgb>& palette);
    void FromDIBColorTable(const QImage& image);
    // All entries, opaque; empty without entries.
    QList<QRgb> ToPalette() const;

    int IndexBits() const;
    void SortByUse();
    void Assign(const TGIFColorMap& source);

    void LoadFromStream(QIODevice& stream, int count);
    // The entries padded with black up to 2^IndexBits.
    void SaveToStream(QIODevice& stream) const;

    virtual void ReportWarning(GIFMessage message) = 0;
    virtual void CountUses(std::array<int64_t, kMaxColors>& uses) = 0;
    virtual void RemapPixels(const std::array<uint8_t, kMaxColors>& newIndex) = 0;
    virtual void NotifyChanged() = 0;

protected:
    std::array<uint8_t, kMaxColors * 3> rgb_{};
    int count_ = 0;
    bool sorted_ = false;
};

class TGIFGlobalColorMap : public TGIFColorMap {
public:
    explicit TGIFGlobalColorMap(TGIFHeader* header) : header_(header) {}
    TGIFHeader* Header() const { return header_; }

    void ReportWarning(GIFMessage message) override;
    void CountUses(std::array<int64_t, kMaxColors>& uses) override;
    void RemapPixels(const std::array<uint8_t, kMaxColors>& newIndex) override;
    void NotifyChanged() override;

private:
    TGIFHeader* header_;
};

class TGIFLocalColorMap : public TGIFColorMap {
public:
    explicit TGIFLocalColorMap(TGIFSubImage* frame) : frame_(frame) {}
    TGIFSubImage* SubImage() const { return frame_; }

    void ReportWarning(GIFMessage message) override;
    void CountUses(std::array<int64_t, kMaxColors>& uses) override;
    void RemapPixels(const std::array<uint8_t, kMaxColors>& newIndex) override;
    void NotifyChanged() override;

private:
    TGIFSubImage* frame_;
};

} // namespace morvel::gifcodec
