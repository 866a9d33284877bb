// An image file in memory, as the loaders read it.
#pragma once

#include <QByteArray>
#include <cstdint>

namespace morvel::htmlview {

class TMemoryStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(QByteArray data) : FData(std::move(data)) {}

    // Null when the stream holds no memory at all.
    const uint8_t* Memory() const
    {
        return FData.isNull() ? nullptr : reinterpret_cast<const uint8_t*>(FData.constData());
    }
    int64_t Size() const { return FData.size(); }
    const QByteArray& Data() const { return FData; }
    void SetData(QByteArray data) { FData = std::move(data); }

private:
    QByteArray FData;
};

} // namespace morvel::htmlview
