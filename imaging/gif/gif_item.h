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
    explicit TGIFItem(TGIFPicture* image) : m_image(image) {}
    virtual ~TGIFItem() = default;
    TGIFItem(const TGIFItem&) = delete;
    TGIFItem& operator=(const TGIFItem&) = delete;

    TGIFPicture* Image() const { return m_image; }

    // GIF version the item needs: 1 = 87a, 2 = 89a.
    virtual int RequiredVersion() const { return 1; }
    virtual void ReportWarning(GIFMessage message);
    virtual void SaveToStream(QIODevice& stream) = 0;
    virtual void LoadFromStream(QIODevice& stream) = 0;

    void WriteToFile(const QString& fileName);
    void ReadFromFile(const QString& fileName);

protected:
    TGIFPicture* m_image;
};

// A list that owns its items.
template <class T>
class TGIFList {
public:
    explicit TGIFList(TGIFPicture* image) : m_image(image) {}
    virtual ~TGIFList() = default;
    TGIFList(const TGIFList&) = delete;
    TGIFList& operator=(const TGIFList&) = delete;

    TGIFPicture* Image() const { return m_image; }
    int Count() const { return static_cast<int>(m_items.size()); }
    T* operator[](int index) const { return m_items.at(static_cast<size_t>(index)).get(); }
    T* First() const { return m_items.empty() ? nullptr : m_items.front().get(); }
    T* Last() const { return m_items.empty() ? nullptr : m_items.back().get(); }

    int Add(std::unique_ptr<T> item)
    {
        m_items.push_back(std::move(item));
        return Count() - 1;
    }
    void Insert(int index, std::unique_ptr<T> item) { m_items.insert(m_items.begin() + index, std::move(item)); }
    int IndexOf(const T* item) const
    {
        for (size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i].get() == item)
                return static_cast<int>(i);
        return -1;
    }
    // Takes the item out of the list without freeing it.
    std::unique_ptr<T> Extract(int index)
    {
        auto item = std::move(m_items.at(static_cast<size_t>(index)));
        m_items.erase(m_items.begin() + index);
        return item;
    }
    void Delete(int index) { Extract(index); }
    void Clear()
    {
        // Items may look at the list while they are destroyed.
        while (!m_items.empty())
            Extract(Count() - 1);
    }

    void SaveToStream(QIODevice& stream)
    {
        for (auto& item : m_items)
            item->SaveToStream(stream);
    }

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

protected:
    TGIFPicture* m_image;
    std::vector<std::unique_ptr<T>> m_items;
};

}  // namespace morvel::gifcodec
