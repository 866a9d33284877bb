#pragma once
// Streams of the encoder: the base refuses every operation, the sub-block
// writer cuts what it is given into data sub-blocks of at most 255 bytes.

#include <QIODevice>
#include <cstdint>

namespace morvel::gifcodec {

class TGIFStream {
public:
    explicit TGIFStream(QIODevice& target) : target_(target) {}
    virtual ~TGIFStream() = default;
    TGIFStream(const TGIFStream&) = delete;
    TGIFStream& operator=(const TGIFStream&) = delete;

    // Each raises "Invalid stream operation" unless a descendant serves it.
    virtual qint64 Read(void* buffer, qint64 count);
    virtual qint64 Write(const void* buffer, qint64 count);
    virtual qint64 Seek(qint64 offset);

protected:
    QIODevice& target_;
};

class TGIFWriter : public TGIFStream {
public:
    using TGIFStream::TGIFStream;
    ~TGIFWriter() override;

    qint64 Write(const void* buffer, qint64 count) override;
    void WriteByte(uint8_t value)
    {
        block_[1 + count_++] = value;
        if (count_ == 255)
            FlushBlock();
    }
    // Writes a partly filled block with its count.
    void Flush();

private:
    void FlushBlock();

    uint8_t block_[256] = {};
    int count_ = 0;
};

} // namespace morvel::gifcodec
