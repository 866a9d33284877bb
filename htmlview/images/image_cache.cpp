/*
 * A sorted vector of key and image pairs serves as the process image cache, searched by binary
 * search. Uses pin entries: AddCacheEntry and FetchEntry count one, and ReleaseEntry takes one
 * back. AgeCache ages every entry per page and drops unused entries whose age passes the limit.
 */
#include "htmlview/images/image_cache.h"

#include "crypto/ascii_case.h"
#include "crypto/blank_text.h"

#include <algorithm>

namespace morvel::htmlview {

namespace {

template <class Entries>
auto LowerBound(Entries& entries, const std::string& key)
{
    // Binary search on the key; it relies on AddCacheEntry inserting at this bound so that
    // entries_ stays sorted.
    return std::lower_bound(entries.begin(), entries.end(), key,
                            [](const auto& entry, const std::string& k) { return entry.first < k; });
}

} // namespace

int TStringBitmapList::IndexOf(const std::string& key) const
{
    const auto it = LowerBound(entries_, key);
    if (it == entries_.end() || it->first != key)
        return -1;
    return int(it - entries_.begin());
}

bool TStringBitmapList::AddCacheEntry(const std::string& key, std::unique_ptr<TBitmapItem>& item)
{
    // A null item is refused.
    if (!item)
        return false;
    const auto it = LowerBound(entries_, key);
    if (it != entries_.end() && it->first == key)
        return false;
    ++item->UsageCount;
    entries_.emplace(it, key, std::move(item));
    return true;
}

void TStringBitmapList::ReleaseEntry(const std::string& key)
{
    const int index = IndexOf(key);
    // An unknown key is ignored.
    if (index >= 0)
        --entries_[size_t(index)].second->UsageCount;
}

void TStringBitmapList::DropUnusedOlderThan(int age)
{
    std::erase_if(entries_, [age](const auto& entry) {
        // The age must exceed the limit: with limit 4, an unused entry of age 5 goes and one of
        // age 4 stays. A use count of 0 or below counts as unused.
        return entry.second->AccessCount > age && entry.second->UsageCount <= 0;
    });
}

void TStringBitmapList::SetCacheLimit(int n)
{
    DropUnusedOlderThan(n);
    maxCache_ = n;
}

TBitmapItem* TStringBitmapList::FetchEntry(int index)
{
    // at() throws std::out_of_range for an index outside the list.
    TBitmapItem* item = entries_.at(size_t(index)).second.get();
    item->AccessCount = 0;
    ++item->UsageCount;
    return item;
}

void TStringBitmapList::AgeCache()
{
    for (auto& entry : entries_)
        ++entry.second->AccessCount;
    DropUnusedOlderThan(maxCache_);
}

void TStringBitmapList::PurgeUnused()
{
    // Age is ignored here: every entry without a use goes.
    std::erase_if(entries_, [](const auto& entry) { return entry.second->UsageCount < 1; });
}

void TStringBitmapList::Clear()
{
    entries_.clear();
}

TStringBitmapList& ImageCache()
{
    // A function-local static, built on the first call.
    static TStringBitmapList cache;
    return cache;
}

std::string ImageCacheKey(const std::string& pageFolder, const std::string& name)
{
    // Only the name is upper-cased; the folder keeps its case. Folder "/p" and name " img/a.gif "
    // give "/p", a NUL byte, then "IMG/A.GIF".
    const std::string key = AsciiUpper(TrimBlanks(name));
    // A byte no path or name contains separates the two parts.
    return pageFolder + '\0' + key;
}

} // namespace morvel::htmlview
