/*
 * Declares the extension blocks read before a frame. Each class has a static kClass record that
 * ties its label to a factory and to a chooser that can pass reading on to a more specific class.
 * TGIFExtension frames every block with '!' and the label and leaves the body to ReadBody and
 * WriteBody. Application blocks split further into the identifier and the data after it. Fields
 * hold the block bytes in file layout, and the accessors decode them in place.
 */
#pragma once
// Extension blocks that precede a frame, and the registries that choose the
// class reading each block.

#include "imaging/gif/gif_item.h"

#include <QByteArray>
#include <QList>
#include <QRgb>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace morvel::gifcodec {

class TGIFSubImage;
class TGIFExtension;

// The class of an extension block: its label, how to make one, and which
// class should read a block positioned after its label.
struct TGIFExtensionClass {
    const char* name;
    uint8_t label;
    // Null for a class that only routes to others through chooseClass and is never built itself.
    std::unique_ptr<TGIFExtension> (*create)(TGIFSubImage* frame);
    // May read from the stream to decide; returning self ends the search, and the caller rewinds
    // afterwards.
    const TGIFExtensionClass* (*chooseClass)(const TGIFExtensionClass* self, QIODevice& stream);
};

// Label registry: 0x01 text, 0xF9 graphic control, 0xFE comment, 0xFF
// application, searched from the last entry.
const TGIFExtensionClass* FindExtensionClass(uint8_t label);
// Identifier registry: "NETSCAPE2.0" and "ANIMEXTS1.0" to the looping block.
const TGIFExtensionClass* FindAppExtensionClass(const uint8_t identifier[11]);

class TGIFExtension : public TGIFItem {
public:
    // The item's image comes from the frame; a null frame gives no image.
    explicit TGIFExtension(TGIFSubImage* frame);

    virtual uint8_t ExtensionLabel() const = 0;
    int RequiredVersion() const override { return 2; }
    TGIFSubImage* SubImage() const { return frame_; }

    // "!" and the label, then the block's own bytes.
    void LoadFromStream(QIODevice& stream) override;
    void SaveToStream(QIODevice& stream) override;

protected:
    virtual void ReadBody(QIODevice& stream) = 0;
    virtual void WriteBody(QIODevice& stream) = 0;

    // May be null; each method that uses it checks it first.
    TGIFSubImage* frame_;
};

class TGIFGraphicControlExtension : public TGIFExtension {
public:
    static const TGIFExtensionClass kClass;
    explicit TGIFGraphicControlExtension(TGIFSubImage* frame);
    ~TGIFGraphicControlExtension() override;

    uint8_t ExtensionLabel() const override { return 0xF9; }

    // Packed byte: disposal in bits 2..4, user input in bit 1, transparency in bit 0.
    int Disposal() const { return (bytes_[1] >> 2) & 7; }
    void SetDisposal(int disposal);
    bool UserInput() const { return bytes_[1] & 2; }
    void SetUserInput(bool on);
    bool Transparent() const { return bytes_[1] & 1; }
    void SetTransparent(bool on);
    int Delay() const { return bytes_[2] | bytes_[3] << 8; }
    void SetDelay(int hundredths);
    int TransparentColorIndex() const { return bytes_[4]; }
    // An index not below the count of a non-empty active table warns
    // "Invalid color index" and stores 0.
    void SetTransparentColorIndex(int index);
    QRgb TransparentColor() const;
    // All six bytes, including the leading block size 4 and the trailing terminator.
    const std::array<uint8_t, 6>& Bytes() const { return bytes_; }

protected:
    void ReadBody(QIODevice& stream) override;
    void WriteBody(QIODevice& stream) override;

private:
    // Block size, packed byte, delay, transparent index, terminator.
    std::array<uint8_t, 6> bytes_{4, 0, 0, 0, 0, 0};
};

class TGIFTextExtension : public TGIFExtension {
public:
    static const TGIFExtensionClass kClass;
    using TGIFExtension::TGIFExtension;

    uint8_t ExtensionLabel() const override { return 0x01; }

    // Two bytes read low byte first, at offsets 1..8; offset 0 holds the block size.
    int Left() const { return Word(1); }
    int Top() const { return Word(3); }
    int GridWidth() const { return Word(5); }
    int GridHeight() const { return Word(7); }
    int CellWidth() const { return header_[9]; }
    int CellHeight() const { return header_[10]; }
    int ForegroundColorIndex() const { return header_[11]; }
    int BackgroundColorIndex() const { return header_[12]; }
    // A mutable reference, so edits go straight into what WriteBody saves.
    QList<QByteArray>& Text() { return text_; }

protected:
    void ReadBody(QIODevice& stream) override;
    void WriteBody(QIODevice& stream) override;

private:
    int Word(int at) const { return header_[at] | header_[at + 1] << 8; }

    // The first byte is the block size 12, covering the twelve bytes after it; the rest start at
    // zero.
    std::array<uint8_t, 13> header_{12};
    QList<QByteArray> text_;
};

class TGIFCommentExtension : public TGIFExtension {
public:
    static const TGIFExtensionClass kClass;
    using TGIFExtension::TGIFExtension;

    uint8_t ExtensionLabel() const override { return 0xFE; }
    QList<QByteArray>& Text() { return text_; }

protected:
    void ReadBody(QIODevice& stream) override;
    void WriteBody(QIODevice& stream) override;

private:
    QList<QByteArray> text_;
};

class TGIFApplicationExtension : public TGIFExtension {
public:
    static const TGIFExtensionClass kClass;
    using TGIFExtension::TGIFExtension;

    uint8_t ExtensionLabel() const override { return 0xFF; }
    // Always 11 bytes, including any zero padding.
    QByteArray Identifier() const { return QByteArray(reinterpret_cast<const char*>(identifier_.data()), 11); }
    void SetIdentifier(const QByteArray& identifier);

protected:
    void ReadBody(QIODevice& stream) override;
    void WriteBody(QIODevice& stream) override;
    virtual void ReadAppData(QIODevice& stream) = 0;
    virtual void WriteAppData(QIODevice& stream) = 0;

    std::array<uint8_t, 11> identifier_{};
};

// One raw data sub-block.
struct TGIFBlock {
    // Held without its size byte; WriteAppData adds size bytes when it splits the data.
    QByteArray data;
};

class TGIFUnknownAppExtension : public TGIFApplicationExtension {
public:
    static const TGIFExtensionClass kClass;
    using TGIFApplicationExtension::TGIFApplicationExtension;

    std::vector<TGIFBlock>& Blocks() { return blocks_; }

protected:
    void ReadAppData(QIODevice& stream) override;
    void WriteAppData(QIODevice& stream) override;

private:
    std::vector<TGIFBlock> blocks_;
};

class TGIFAppExtNSLoop : public TGIFApplicationExtension {
public:
    static const TGIFExtensionClass kClass;
    explicit TGIFAppExtNSLoop(TGIFSubImage* frame);

    int Loops() const { return loops_; }
    // Cut to 16 bits: 70000 stores 4464.
    void SetLoops(int loops) { loops_ = static_cast<uint16_t>(loops); }
    uint32_t BufferSize() const { return bufferSize_; }
    // A zero buffer size is not written on save.
    void SetBufferSize(uint32_t size) { bufferSize_ = size; }

protected:
    void ReadAppData(QIODevice& stream) override;
    void WriteAppData(QIODevice& stream) override;

private:
    uint16_t loops_ = 0;
    uint32_t bufferSize_ = 0;
};

class TGIFExtensionList : public TGIFList<TGIFExtension> {
public:
    // image receives the warnings; frame is passed to each extension the loader creates.
    TGIFExtensionList(TGIFPicture* image, TGIFSubImage* frame) : TGIFList(image), frame_(frame) {}
    void LoadFromStream(QIODevice& stream);
    void ReportWarning(GIFMessage message);

private:
    TGIFSubImage* frame_;
};

} // namespace morvel::gifcodec
