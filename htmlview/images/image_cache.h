// The process-wide image cache: decoded images by key, each with its age
// (page loads since it was last used) and its use count (images on the
// current page showing it). Unused entries older than the limit are freed.
#pragma once

#include "htmlview/images/transparency.h"
#include "htmlview/images/viewer_gif.h"

#include <QImage>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace morvel::htmlview {

struct TBitmapItem {
    // Exactly one of Bitmap and Gif is set.
    std::shared_ptr<QImage> Bitmap;
    std::shared_ptr<TViewerGif> Gif;
    std::shared_ptr<QImage> Mask; // may be null
    int AccessCount = 0;          // age
    int UsageCount = 0;
    int Transp = trNone;

    bool IsGif() const { return Gif != nullptr; }
};

class TStringBitmapList {
public:
    static constexpr int InitialLimit = 4;

    int Count() const { return int(entries_.size()); }
    int MaxCache() const { return maxCache_; }
    const std::string& Key(int index) const { return entries_.at(size_t(index)).first; }
    const TBitmapItem& Item(int index) const { return *entries_.at(size_t(index)).second; }
    // Index of the key in the sorted list, -1 when absent.
    int IndexOf(const std::string& key) const;

    // Adds the item and counts one use. False (the item stays with the
    // caller) when the key is already cached.
    bool AddCacheEntry(const std::string& key, std::unique_ptr<TBitmapItem>& item);
    void ReleaseEntry(const std::string& key);
    // Drops every unused entry older than n, and keeps n as the limit.
    void SetCacheLimit(int n);
    // Age 0 and one more use; the entry stays owned by the cache.
    TBitmapItem* FetchEntry(int index);
    // A new page: every entry ages by one, and unused entries past the
    // limit are dropped.
    void AgeCache();
    void PurgeUnused();
    void Clear();

private:
    void DropUnusedOlderThan(int age);

    std::vector<std::pair<std::string, std::unique_ptr<TBitmapItem>>> entries_; // sorted by key
    int maxCache_ = InitialLimit;
};

// The cache of the process, shared by every viewer (main thread only).
TStringBitmapList& ImageCache();

// The key of an image: the image name upper-cased with control characters
// and blanks trimmed, qualified by the folder of the page that named it, so
// that the same relative name on two pages makes two entries.
std::string ImageCacheKey(const std::string& pageFolder, const std::string& name);

} // namespace morvel::htmlview
