/*
 * Tests the process-wide image cache, a key-sorted list of bitmap entries that each carry a use
 * count and an age. Adding an entry takes the caller's item and counts one use, and releasing
 * drops that use. Each AgeCache call, made once per page, ages the unused entries and frees those
 * whose age goes above the limit. Fetching an entry resets its age and counts a use again. The
 * tests trace these counters through page loads, limit changes, purging, duplicate keys and the
 * building of keys.
 */
#include "htmlview/images/image_cache.h"

#include <gtest/gtest.h>

using namespace morvel::htmlview;

namespace {

// Builds a fresh item holding a 2x2 bitmap, so every entry has a real image whose size can still
// be checked after the cache is cleared.
std::unique_ptr<TBitmapItem> NewItem()
{
    auto item = std::make_unique<TBitmapItem>();
    item->Bitmap = std::make_shared<QImage>(2, 2, QImage::Format_RGB32);
    return item;
}

// Adds an entry and releases the use the adding counted, as a page does
// when it is cleared.
void AddUnused(TStringBitmapList& cache, const std::string& key)
{
    auto item = NewItem();
    ASSERT_TRUE(cache.AddCacheEntry(key, item));
    cache.ReleaseEntry(key);
}

} // namespace

TEST(ImageCache, UnusedEntryLivesForTheLimitOfPagesAndGoesAtTheNext)
{
    TStringBitmapList cache;
    cache.SetCacheLimit(5);
    AddUnused(cache, "A.GIF");
    for (int page = 1; page <= 5; ++page) {
        cache.AgeCache();
        EXPECT_EQ(cache.IndexOf("A.GIF"), 0) << "page " << page;
    }
    // With a limit of 5, ages 1 to 5 stay because an entry goes only once its age is above the
    // limit, so this sixth ageing removes it.
    cache.AgeCache();
    EXPECT_EQ(cache.IndexOf("A.GIF"), -1);
}

TEST(ImageCache, EntriesInUseNeverAge)
{
    TStringBitmapList cache;
    auto item = NewItem();
    ASSERT_TRUE(cache.AddCacheEntry("A.GIF", item));
    // A successful add moves the item out of the caller's pointer and leaves it null.
    EXPECT_EQ(item, nullptr);
    for (int page = 0; page < 20; ++page)
        cache.AgeCache();
    ASSERT_EQ(cache.Count(), 1);
    EXPECT_EQ(cache.Item(0).UsageCount, 1);
    // AccessCount keeps rising on an entry in use, reaching 20 after 20 pages, yet the entry stays
    // while UsageCount is 1.
    EXPECT_EQ(cache.Item(0).AccessCount, 20);
    cache.ReleaseEntry("A.GIF");
    // An age of 20 is already above the initial limit, so the first ageing after the release
    // removes the entry.
    cache.AgeCache();
    EXPECT_EQ(cache.Count(), 0);
}

TEST(ImageCache, FetchResetsTheAgeAndCountsAUse)
{
    TStringBitmapList cache;
    EXPECT_EQ(cache.MaxCache(), TStringBitmapList::InitialLimit);
    AddUnused(cache, "A.GIF");
    for (int page = 0; page < 4; ++page)
        cache.AgeCache();
    // Fetching after four ages puts AccessCount back to 0 and counts one use.
    TBitmapItem* item = cache.FetchEntry(cache.IndexOf("A.GIF"));
    EXPECT_EQ(item->AccessCount, 0);
    EXPECT_EQ(item->UsageCount, 1);
    cache.ReleaseEntry("A.GIF");
    // The ageing restarts from 0 after the fetch, so without that reset these eight ages in all
    // would have removed the entry.
    for (int page = 0; page < 4; ++page)
        cache.AgeCache();
    EXPECT_EQ(cache.Count(), 1); // age 4 is not above the limit 4
}

TEST(ImageCache, SetCacheLimitZeroFreesEveryUnusedEntryAtOnce)
{
    TStringBitmapList cache;
    AddUnused(cache, "A.GIF");
    AddUnused(cache, "B.GIF");
    auto used = NewItem();
    cache.AddCacheEntry("C.GIF", used);
    // After one ageing, A and B have age 1, which is above the new limit of 0, so they go as soon
    // as the limit is set; C is in use and stays.
    cache.AgeCache();
    cache.SetCacheLimit(0);
    EXPECT_EQ(cache.MaxCache(), 0);
    ASSERT_EQ(cache.Count(), 1);
    EXPECT_EQ(cache.Key(0), "C.GIF");
}

TEST(ImageCache, SetCacheLimitKeepsEntriesNotOlderThanTheLimit)
{
    TStringBitmapList cache;
    AddUnused(cache, "A.GIF");
    cache.SetCacheLimit(0); // age 0 is not above 0
    EXPECT_EQ(cache.Count(), 1);
}

TEST(ImageCache, PurgeUnusedAndClear)
{
    TStringBitmapList cache;
    AddUnused(cache, "A.GIF");
    auto used = NewItem();
    cache.AddCacheEntry("B.GIF", used);
    // PurgeUnused drops every entry with no use, whatever its age, while Clear below drops the
    // entries in use as well.
    cache.PurgeUnused();
    ASSERT_EQ(cache.Count(), 1);
    EXPECT_EQ(cache.Key(0), "B.GIF");
    cache.Clear();
    EXPECT_EQ(cache.Count(), 0);
}

TEST(ImageCache, DuplicateKeyIsRefusedAndTheItemStaysWithTheCaller)
{
    TStringBitmapList cache;
    auto first = NewItem();
    ASSERT_TRUE(cache.AddCacheEntry("A.GIF", first));
    auto second = NewItem();
    // A second add under the same key returns false and leaves the item in the caller's
    // unique_ptr, with its UsageCount still 0.
    EXPECT_FALSE(cache.AddCacheEntry("A.GIF", second));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->UsageCount, 0);
    EXPECT_EQ(cache.Count(), 1);
}

TEST(ImageCache, KeysAreSorted)
{
    TStringBitmapList cache;
    for (const char* key : {"M", "B", "Z", "A"})
        AddUnused(cache, key);
    // Entries are kept in key order whatever the order of insertion, so IndexOf gives the sorted
    // position, and -1 for an absent key.
    EXPECT_EQ(cache.Key(0), "A");
    EXPECT_EQ(cache.Key(3), "Z");
    EXPECT_EQ(cache.IndexOf("M"), 2);
    EXPECT_EQ(cache.IndexOf("Q"), -1);
}

TEST(ImageCache, CachedImagesOutliveTheirEntry)
{
    TStringBitmapList cache;
    auto item = NewItem();
    // The bitmap is held through a shared_ptr, so a copy taken before Clear keeps the image alive
    // after its entry is destroyed.
    const std::shared_ptr<QImage> image = item->Bitmap;
    cache.AddCacheEntry("A.GIF", item);
    cache.Clear();
    EXPECT_EQ(image->size(), QSize(2, 2));
}

TEST(ImageCache, KeyIsTheTrimmedUpperCasedNameInItsPageFolder)
{
    // Keys ignore the whitespace around a name and the case of its letters, but they differ by
    // page folder, so one relative name under two folders gives two entries.
    EXPECT_EQ(ImageCacheKey("/site", " img/a.gif\t"), ImageCacheKey("/site", "IMG/A.GIF"));
    EXPECT_NE(ImageCacheKey("/site/one", "img/a.gif"), ImageCacheKey("/site/two", "img/a.gif"));
    EXPECT_NE(ImageCacheKey("/site", "img/a.gif"), ImageCacheKey("/site", "img/b.gif"));
}

TEST(ImageCache, OneCacheForTheProcess)
{
    // ImageCache returns a reference to a single shared instance, so two calls give the same
    // address.
    EXPECT_EQ(&ImageCache(), &ImageCache());
}
