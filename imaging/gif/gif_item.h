#pragma once
// Base of the stream items of a GIF file and the owning list of items.

#include "imaging/gif/gif_errors.h"

#include <QIODevice>
#include <QString>
#include <memory>
#include <vector>

namespace morvel::gifcodec {

class TGIFPicture;

class TGIFItem {
public:
    explicit TGIFItem(TGIFPicture* image) : image_(image) {}
    virtual ~TGIFItem() = default;
    TGIFItem(const TGIFItem&) = delete;
    TGIFItem& operator=(const TGIFItem&) = delete;

    TGIFPicture* Image() const { return image_; }

    // GIF version the item needs: 1 = 87a, 2 = 89a.
    virtual int RequiredVersion() const { return 1; }
    virtual void ReportWarning(GIFMessage message);
    virtual void SaveToStream(QIODevice& stream) = 0;
    virtual void LoadFromStream(QIODevice& stream) = 0;

    void WriteToFile(const QString& fileName);
    void ReadFromFile(const QString& fileName);

protected:
    TGIFPicture* image_;
};

// A list that owns its items.
template <class T>
class TGIFList {
public:
    explicit TGIFList(TGIFPicture* image) : image_(image) {}
    virtual ~TGIFList() = default;
    TGIFList(const TGIFList&) = delete;
    TGIFList& operator=(const TGIFList&) = delete;

    TGIFPicture* Image() const { return image_; }
    int Count() const { return static_cast<int>(items_.size()); }
    T* operator[](int index) const { return items_.at(static_cast<size_t>(index)).get(); }
    T* First() const { return items_.empty() ? nullptr : items_.front().get(); }
    T* Last() const { return items_.empty() ? nullptr : items_.back().get(); }

    int Add(std::unique_ptr<T> item)
    {
        items_.push_back(std::move(item));
        return Count() - 1;
    }
    void Insert(int index, std::unique_ptr<T> item) { items_.insert(items_.begin() + index, std::move(item)); }
    int IndexOf(const T* item) const
    {
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i].get() == item)
                return static_cast<int>(i);
        return -1;
    }
    // Takes the item out of the list without freeing it.
    std::unique_ptr<T> Extract(int index)
    {
        auto item = std::move(items_.at(static_cast<size_t>(index)));
        items_.erase(items_.begin() + index);
        return item;
    }
    void Delete(int index) { Extract(index); }
    void Clear()
    {
        // Items may look at the list while they are destroyed.
        while (!items_.empty())
            Extract(Count() - 1);
    }

    void SaveToStream(QIODevice& stream)
    {
        for (auto& item : items_)
            item->SaveToStream(stream);
    }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

protected:
    TGIFPicture* image_;
    std::vector<std::unique_ptr<T>> items_;
};

} // namespace morvel::gifcodec
