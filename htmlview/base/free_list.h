// A list that owns its objects: clearing or destroying it frees them.
#pragma once

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace morvel::htmlview {

// The list holds unique_ptr in a vector, and copying is deleted, so exactly one list owns each
// object. Moving hands all objects over. Clear and the destructor are virtual so that a derived
// list can extend Clear.
template <class T>
class TFreeList {
public:
    using Storage = std::vector<std::unique_ptr<T>>;

    TFreeList() = default;
    TFreeList(const TFreeList&) = delete;
    TFreeList& operator=(const TFreeList&) = delete;
    TFreeList(TFreeList&&) noexcept = default;
    TFreeList& operator=(TFreeList&&) noexcept = default;
    virtual ~TFreeList() = default;

    int Count() const { return int(items_.size()); }
    bool Empty() const { return items_.empty(); }
    // The index is checked by vector::at, so a bad index throws std::out_of_range. The pointer
    // stays owned by the list.
    T* Items(int index) const { return items_.at(size_t(index)).get(); }
    T* operator[](int index) const { return Items(index); }
    // Null on an empty list instead of throwing.
    T* Last() const { return items_.empty() ? nullptr : items_.back().get(); }

    // Takes ownership; a null object is not added. Returns the index.
    int Add(std::unique_ptr<T> item)
    {
        // A null object leaves the list unchanged and gives -1. Because Add and Insert both drop
        // nulls, the list never stores null.
        if (!item)
            return -1;
        items_.push_back(std::move(item));
        // The new object's index, e.g. 0 for the first one added.
        return Count() - 1;
    }
    void Insert(int index, std::unique_ptr<T> item)
    {
        // Index may equal Count, which appends. The range is checked before the null test, so a
        // bad index throws even for a null object.
        if (index < 0 || index > Count())
            throw std::out_of_range("list index out of bounds");
        if (item)
            items_.insert(items_.begin() + index, std::move(item));
    }
    // Frees the object at index.
    void Delete(int index)
    {
        if (index < 0 || index >= Count())
            throw std::out_of_range("list index out of bounds");
        // Erasing destroys the object, and every later index shifts down by one.
        items_.erase(items_.begin() + index);
    }
    // Hands the object at index back to the caller without freeing it.
    std::unique_ptr<T> Extract(int index)
    {
        if (index < 0 || index >= Count())
            throw std::out_of_range("list index out of bounds");
        // Ownership moves out before erase, so the object survives the removal.
        std::unique_ptr<T> item = std::move(items_[size_t(index)]);
        items_.erase(items_.begin() + index);
        return item;
    }
    int IndexOf(const T* item) const
    {
        // Compares addresses only. A pointer that is not in the list, or null, gives -1.
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i].get() == item)
                return int(i);
        return -1;
    }
    virtual void Clear() { items_.clear(); }

    // Iteration yields const unique_ptr references, so loops reach members through ->, as
    // FindAttribute does.
    typename Storage::const_iterator begin() const { return items_.begin(); }
    typename Storage::const_iterator end() const { return items_.end(); }

private:
    Storage items_;
};

} // namespace morvel::htmlview
