/*
 * Keeps button glyph images in image lists shared across the process, one list per image size, and
 * builds each button's state images on demand. TMvButtonGlyph cuts its strip into up to five
 * images, builds the image of a state on first request through the cache's list of that size, and
 * remembers the slot index per state. Releasing a glyph deletes its slots and hands the list back,
 * which frees the list once no slot is used; the cache itself is made by the first glyph object
 * and freed by the last one to go while no list remains.
 */
#include "components/widgets/controls/glyph_cache.h"

#include "components/widgets/drawing/draw_routines.h"

#include <algorithm>

namespace morvel {

namespace {

// The single cache sits behind this holder so GlyphCache can make it on demand and the last glyph
// object's destructor can free it with reset.
std::unique_ptr<TMvGlyphCache>& cacheHolder()
{
    static std::unique_ptr<TMvGlyphCache> cache;
    return cache;
}

// Compares RGB only and ignores alpha, so an opaque and a half-transparent magenta pixel both
// match a magenta key; each match becomes 0, fully transparent black.
QImage maskedByColor(const QImage& image, const QColor& maskColor)
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = maskColor.rgb() & 0xFFFFFF;
    for (int y = 0; y < result.height(); ++y)
        for (int x = 0; x < result.width(); ++x)
            if ((result.pixel(x, y) & 0xFFFFFF) == key)
                result.setPixel(x, y, 0u);
    return result;
}

} // namespace

bool TMvGlyphList::Used(int index) const
{
    // Any out-of-range index, including the -1 that glyph objects keep for unbuilt states, counts
    // as unused.
    return index >= 0 && index < static_cast<int>(used_.size()) && used_[static_cast<std::size_t>(index)];
}

int TMvGlyphList::AllocateIndex()
{
    // A freed slot is reused before the vector grows; the slot is not marked used here, AddMasked
    // and Add mark and count it.
    const auto free = std::find(used_.begin(), used_.end(), false);
    if (free != used_.end())
        return static_cast<int>(free - used_.begin());
    // A new slot starts as a fully transparent image of the list's size.
    images_.emplace_back(width_, height_, QImage::Format_ARGB32);
    images_.back().fill(0u);
    used_.push_back(false);
    return static_cast<int>(images_.size()) - 1;
}

int TMvGlyphList::AddMasked(const QImage& image, const QColor& maskColor)
{
    const int index = AllocateIndex();
    images_[static_cast<std::size_t>(index)] = maskedByColor(image, maskColor);
    used_[static_cast<std::size_t>(index)] = true;
    ++usedCount_;
    return index;
}

int TMvGlyphList::Add(const QImage& image, const QImage& mask)
{
    const int index = AllocateIndex();
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    const QImage alpha = mask.convertToFormat(QImage::Format_ARGB32);
    // Pixels whose mask alpha is below 128, or that lie outside a smaller mask, become
    // transparent.
    for (int y = 0; y < result.height(); ++y)
        for (int x = 0; x < result.width(); ++x)
            if (x >= alpha.width() || y >= alpha.height() || qAlpha(alpha.pixel(x, y)) < 128)
                result.setPixel(x, y, 0u);
    images_[static_cast<std::size_t>(index)] = result;
    used_[static_cast<std::size_t>(index)] = true;
    ++usedCount_;
    return index;
}

void TMvGlyphList::Delete(int index)
{
    // Ignoring unused slots keeps usedCount_ from dropping twice for one slot and makes Delete(-1)
    // do nothing.
    if (!Used(index))
        return;
    used_[static_cast<std::size_t>(index)] = false;
    --usedCount_;
}

QImage TMvGlyphList::Image(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    return images_[static_cast<std::size_t>(index)];
}

TMvGlyphList* TMvGlyphCache::GetList(int width, int height)
{
    for (auto it = lists_.rbegin(); it != lists_.rend(); ++it)
        if ((*it)->Width() == width && (*it)->Height() == height)
            return it->get();
    lists_.push_back(std::make_unique<TMvGlyphList>(width, height));
    return lists_.back().get();
}

void TMvGlyphCache::ReturnList(TMvGlyphList* list)
{
    // A list with slots in use stays, and a pointer the cache does not hold is ignored.
    if (!list || list->UsedCount() != 0)
        return;
    const auto it = std::find_if(lists_.begin(), lists_.end(), [list](const auto& held) { return held.get() == list; });
    if (it != lists_.end())
        lists_.erase(it);
}

TMvGlyphCache* GlyphCache(bool create)
{
    auto& cache = cacheHolder();
    // With create false a freed cache stays freed, so release paths do not make a new one.
    if (!cache && create)
        cache = std::make_unique<TMvGlyphCache>();
    return cache.get();
}

QImage GrayInactiveImage(const QImage& image, const QColor& transparent, const QColor& face)
{
    QImage result = image.convertToFormat(QImage::Format_RGB32);
    const QRgb keep1 = transparent.rgb() & 0xFFFFFF;
    const QRgb keep2 = face.rgb() & 0xFFFFFF;
    for (int y = 0; y < result.height(); ++y)
        for (int x = 0; x < result.width(); ++x) {
            const QRgb pixel = result.pixel(x, y) & 0xFFFFFF;
            if (pixel == keep1 || pixel == keep2)
                continue;
            // Integer weights summing to 256: white (255, 255, 255) stays 255, pure red gives 77 *
            // 255 / 256 = 76.
            const int level = (77 * qRed(pixel) + 150 * qGreen(pixel) + 29 * qBlue(pixel)) / 256;
            result.setPixel(x, y, qRgb(level, level, level));
        }
    return result;
}

TMvButtonGlyph::TMvButtonGlyph()
{
    // Makes sure the cache exists while any glyph object lives.
    GlyphCache(true);
}

TMvButtonGlyph::~TMvButtonGlyph()
{
    releaseImages();
    // The cache is freed only when no lists remain; a later GlyphCache(true) makes a fresh one.
    if (TMvGlyphCache* cache = GlyphCache(false); cache && cache->Empty())
        cacheHolder().reset();
}

void TMvButtonGlyph::releaseImages()
{
    if (list_) {
        // Delete skips the -1 of unbuilt states; the list is returned after all slots are deleted
        // so ReturnList can free it, which is why list_ is cleared afterwards.
        for (int& index : indexes_) {
            list_->Delete(index);
            index = -1;
        }
        if (TMvGlyphCache* cache = GlyphCache(false))
            cache->ReturnList(list_);
        list_ = nullptr;
    }
    // Also resets the indexes when no list was ever taken.
    indexes_.fill(-1);
}

void TMvButtonGlyph::Invalidate()
{
    releaseImages();
}

void TMvButtonGlyph::SetGlyph(const QImage& glyph)
{
    releaseImages();
    glyph_ = glyph;
    if (glyph_.height() > 0) {
        // The bitmap's own transparent colour: its bottom-left pixel.
        transparentColor_ = QColor::fromRgb(glyph_.pixel(0, glyph_.height() - 1) & 0xFFFFFF);
        // A 64 x 16 strip gives 4 images of 16 x 16; 96 x 16 gives 6, which falls back to 1; 40 x
        // 16 is no multiple and keeps the previous count.
        if (glyph_.width() % glyph_.height() == 0) {
            const int count = glyph_.width() / glyph_.height();
            numGlyphs_ = count <= 5 && count >= 1 ? count : 1;
        }
    }
    if (OnChange)
        OnChange();
}

void TMvButtonGlyph::SetNumGlyphs(int count)
{
    // Clamped to 1..5, so 0 becomes 1 and 7 becomes 5; an unchanged count keeps the cached images.
    count = std::clamp(count, 1, 5);
    if (count == numGlyphs_)
        return;
    releaseImages();
    numGlyphs_ = count;
    if (OnChange)
        OnChange();
}

QSize TMvButtonGlyph::ImageSize() const
{
    if (glyph_.isNull() || numGlyphs_ < 1)
        return {0, 0};
    return {glyph_.width() / numGlyphs_, glyph_.height()};
}

QImage TMvButtonGlyph::stripImage(int number) const
{
    const QSize size = ImageSize();
    return glyph_.copy(number * size.width(), 0, size.width(), size.height());
}

QImage TMvButtonGlyph::StateImage(int state)
{
    if (glyph_.isNull() || state < 0 || state > 4)
        return {};
    // With fewer than three strip images there is no pressed image, so the pressed state shares
    // the up state's slot.
    if (state == bsDown && numGlyphs_ < 3)
        state = bsUp;
    if (indexes_[static_cast<std::size_t>(state)] < 0)
        indexes_[static_cast<std::size_t>(state)] = createImage(state);
    return list_ ? list_->Image(indexes_[static_cast<std::size_t>(state)]) : QImage();
}

int TMvButtonGlyph::createImage(int state)
{
    const QSize size = ImageSize();
    if (size.isEmpty())
        return -1;
    // The list is taken by the first image built, by the size of one strip image.
    if (!list_)
        list_ = GlyphCache(true)->GetList(size.width(), size.height());
    switch (state) {
    case bsDisabled:
        // A one-image strip derives its disabled image from image 0, masked by the button face
        // colour instead of the glyph's transparent colour.
        if (numGlyphs_ < 2)
            return list_->AddMasked(MakeDisabledGlyph(stripImage(0), transparentColor_), BtnFaceColor());
        return list_->AddMasked(stripImage(1), transparentColor_);
    case bsInactive:
        // Without a fifth strip image the inactive image is image 0 turned gray.
        if (numGlyphs_ < 5)
            return list_->AddMasked(GrayInactiveImage(stripImage(0), transparentColor_, BtnFaceColor()),
                                    transparentColor_);
        return list_->AddMasked(stripImage(4), transparentColor_);
    default:
        // Up, pressed and exclusive take their own strip image when the strip has it, else image
        // 0; with three images exclusive (3) uses image 0.
        return list_->AddMasked(stripImage(numGlyphs_ > state ? state : 0), transparentColor_);
    }
}

} // namespace morvel
