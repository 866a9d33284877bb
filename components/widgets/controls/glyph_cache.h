#pragma once
// The glyph machinery of the speed button: image lists shared per image size
// across the process, and one glyph object per button that builds and keeps
// the button's image for each of its five states.

#include <QColor>
#include <QImage>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace morvel {

// Button states.
enum TMvButtonState : int { bsUp = 0, bsDisabled = 1, bsDown = 2, bsExclusive = 3, bsInactive = 4 };

// Images of one size in numbered slots; a released slot keeps its image for
// reuse by the next allocation.
class TMvGlyphList {
public:
    TMvGlyphList(int width, int height) : width_(width), height_(height) {}

    int Width() const { return width_; }
    int Height() const { return height_; }
    int UsedCount() const { return usedCount_; }
    int Count() const { return static_cast<int>(images_.size()); }
    bool Used(int index) const;

    // The first free slot, appended when there is none.
    int AllocateIndex();
    // Into a new slot: pixels of MaskColor become transparent.
    int AddMasked(const QImage& image, const QColor& maskColor);
    // Into a new slot, transparent where Mask is (an image whose alpha marks
    // what shows).
    int Add(const QImage& image, const QImage& mask);
    void Delete(int index);
    QImage Image(int index) const;

private:
    int width_;
    int height_;
    std::vector<QImage> images_;
    std::vector<bool> used_;
    int usedCount_ = 0;
};

// The process's lists, one per image size.
class TMvGlyphCache {
public:
    // The list of that size, searched from the newest; made when missing.
    TMvGlyphList* GetList(int width, int height);
    // Frees List once none of its slots is used.
    void ReturnList(TMvGlyphList* list);
    bool Empty() const { return lists_.empty(); }
    int ListCount() const { return static_cast<int>(lists_.size()); }

private:
    std::vector<std::unique_ptr<TMvGlyphList>> lists_;
};

// The process's cache, made by the first glyph object or image request;
// null once it has been freed.
TMvGlyphCache* GlyphCache(bool create = true);

enum class TMvGlyphAlignment { Left, Right, Center };

class TMvButtonGlyph {
public:
    TMvButtonGlyph();
    TMvButtonGlyph(const TMvButtonGlyph&) = delete;
    TMvButtonGlyph& operator=(const TMvButtonGlyph&) = delete;
    ~TMvButtonGlyph();

    const QImage& Glyph() const { return glyph_; }
    // Releases the state images; a glyph whose width is a multiple of its
    // height takes width / height images (1 above 5); the transparent colour
    // becomes its bottom-left pixel.
    void SetGlyph(const QImage& glyph);
    int NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int count);
    QColor TransparentColor() const { return transparentColor_; }
    bool WordWrap = false;
    TMvGlyphAlignment Alignment = TMvGlyphAlignment::Center;
    std::function<void()> OnChange;

    // Width of one image of the strip by the glyph's height; 0 x 0 without a
    // glyph.
    QSize ImageSize() const;
    // The image of a state, built on first use and kept; null without a
    // glyph.
    QImage StateImage(int state);
    // Drops the cached state images (system colours changed).
    void Invalidate();

private:
    int createImage(int state);
    QImage stripImage(int number) const;
    void releaseImages();

    QImage glyph_;
    int numGlyphs_ = 1;
    QColor transparentColor_ = QColor(0xFF, 0x00, 0xFF);
    TMvGlyphList* list_ = nullptr;
    std::array<int, 5> indexes_{-1, -1, -1, -1, -1};
};

// The inactive (gray) look of a flat button: pixels of Transparent or of
// Face stay, others become gray of level (77 R + 150 G + 29 B) / 256.
QImage GrayInactiveImage(const QImage& image, const QColor& transparent, const QColor& face);

} // namespace morvel
