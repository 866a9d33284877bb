// The in-memory image file a host hands to the viewer for an image request,
// and the shared wait stream a host returns to say "not yet available".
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

// The one empty stream of the process. It is recognised by its identity,
// never by its content: an empty stream of the host's own means no image.
TMemoryStream* WaitStream();
bool IsWaitStream(const TMemoryStream* stream);

} // namespace morvel::htmlview
