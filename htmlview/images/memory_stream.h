// An image file in memory, as the loaders read it.
#pragma once

#include <QByteArray>
#include <cstdint>

namespace morvel::htmlview {

class TMemoryStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(QByteArray data) : data_(std::move(data)) {}

    // Null when the stream holds no memory at all.
    const uint8_t* Memory() const
    {
        return data_.isNull() ? nullptr : reinterpret_cast<const uint8_t*>(data_.constData());
    }
    int64_t Size() const { return data_.size(); }
    const QByteArray& Data() const { return data_; }
    void SetData(QByteArray data) { data_ = std::move(data); }

private:
    QByteArray data_;
};

} // namespace morvel::htmlview
