/*
 * Reads and writes the extension blocks that precede a frame. The list loader peeks at each
 * introducer and finds a class by label. That class's chooser may read further to name a more
 * specific class. The loader then seeks back to the '!' and has the chosen class read the whole
 * block. Application blocks choose their reader by the 11-byte identifier. The graphic control
 * block keeps its frame's transparency flag in step with its own bit, but only while it is the
 * frame's registered control block.
 */
#include "imaging/gif/gif_extensions.h"

#include "imaging/gif/gif_io.h"
#include "imaging/gif/gif_picture.h"
#include "imaging/gif/gif_sub_image.h"

#include <cstring>

namespace morvel::gifcodec {

namespace {

template <class T>
std::unique_ptr<TGIFExtension> Create(TGIFSubImage* frame)
{
    return std::make_unique<T>(frame);
}

// Returning its own argument ends the probing loop in TGIFExtensionList::LoadFromStream.
const TGIFExtensionClass* ChooseSelf(const TGIFExtensionClass* self, QIODevice&)
{
    return self;
}

// An application block is read by the class its identifier names; a block
// of another size keeps its data as raw sub-blocks.
const TGIFExtensionClass* ChooseApplicationClass(const TGIFExtensionClass*, QIODevice& stream)
{
    // These reads advance the stream; LoadFromStream seeks back to the block start afterwards. A
    // short read or an unregistered identifier falls through to the unknown-application class.
    const int size = gifio::ReadByte(stream);
    if (size == 11) {
        uint8_t identifier[11];
        if (stream.read(reinterpret_cast<char*>(identifier), 11) == 11)
            if (const TGIFExtensionClass* found = FindAppExtensionClass(identifier))
                return found;
    }
    return &TGIFUnknownAppExtension::kClass;
}

struct AppRegistryEntry {
    const char* identifier;
    const TGIFExtensionClass* cls;
};

} // namespace

// clang-format off
const TGIFExtensionClass TGIFGraphicControlExtension::kClass = {"TGIFGraphicControlExtension", 0xF9, Create<TGIFGraphicControlExtension>, ChooseSelf};
const TGIFExtensionClass TGIFTextExtension::kClass           = {"TGIFTextExtension",           0x01, Create<TGIFTextExtension>,           ChooseSelf};
const TGIFExtensionClass TGIFCommentExtension::kClass        = {"TGIFCommentExtension",        0xFE, Create<TGIFCommentExtension>,        ChooseSelf};
// No factory: this class only routes, and the probing loop always replaces it with the class its
// chooser returns, whose own chooser is ChooseSelf.
const TGIFExtensionClass TGIFApplicationExtension::kClass    = {"TGIFApplicationExtension",    0xFF, nullptr,                             ChooseApplicationClass};
// Both 0xFF classes below are absent from the label registry and are reached only through the
// application chooser.
const TGIFExtensionClass TGIFUnknownAppExtension::kClass     = {"TGIFUnknownAppExtension",     0xFF, Create<TGIFUnknownAppExtension>,     ChooseSelf};
const TGIFExtensionClass TGIFAppExtNSLoop::kClass            = {"TGIFAppExtNSLoop",            0xFF, Create<TGIFAppExtNSLoop>,            ChooseSelf};
// clang-format on

const TGIFExtensionClass* FindExtensionClass(uint8_t label)
{
    // clang-format off
    static const TGIFExtensionClass* const kRegistry[] = {
        &TGIFTextExtension::kClass,
        &TGIFGraphicControlExtension::kClass,
        &TGIFCommentExtension::kClass,
        &TGIFApplicationExtension::kClass,
    };
    // clang-format on
    for (int i = static_cast<int>(std::size(kRegistry)) - 1; i >= 0; --i)
        if (kRegistry[i]->label == label)
            return kRegistry[i];
    // An unknown label makes LoadFromStream raise "Unknown extension type".
    return nullptr;
}

// Compares exactly 11 bytes with no terminator, which matches the 11-character identifiers in the
// registry.
const TGIFExtensionClass* FindAppExtensionClass(const uint8_t identifier[11])
{
    // clang-format off
    static const AppRegistryEntry kRegistry[] = {
        {"NETSCAPE2.0", &TGIFAppExtNSLoop::kClass},
        {"ANIMEXTS1.0", &TGIFAppExtNSLoop::kClass},
    };
    // clang-format on
    for (int i = static_cast<int>(std::size(kRegistry)) - 1; i >= 0; --i)
        if (std::memcmp(kRegistry[i].identifier, identifier, 11) == 0)
            return kRegistry[i].cls;
    return nullptr;
}

// ---- TGIFExtension

TGIFExtension::TGIFExtension(TGIFSubImage* frame) : TGIFItem(frame ? frame->Image() : nullptr), frame_(frame)
{}

void TGIFExtension::LoadFromStream(QIODevice& stream)
{
    uint8_t intro[2];
    ReadExact(stream, intro, 1);
    if (intro[0] != '!')
        RaiseGIFError(GIFMessage::InvalidExtensionIntroducer);
    ReadExact(stream, intro + 1, 1);
    // A different label means the chosen class does not fit the block at the stream position.
    if (intro[1] != ExtensionLabel())
        RaiseGIFError(GIFMessage::ExtensionLabelMismatch);
    ReadBody(stream);
}

void TGIFExtension::SaveToStream(QIODevice& stream)
{
    const uint8_t intro[2] = {'!', ExtensionLabel()};
    gifio::WriteBytes(stream, intro, 2);
    WriteBody(stream);
}

// ---- graphic control

TGIFGraphicControlExtension::TGIFGraphicControlExtension(TGIFSubImage* frame) : TGIFExtension(frame)
{
    // Only the first graphic control built for a frame registers itself; later ones never touch
    // the frame's transparency.
    if (frame_ && !frame_->GraphicControlExtension())
        frame_->SetGraphicControl(this);
}

TGIFGraphicControlExtension::~TGIFGraphicControlExtension()
{
    // Only the registered block undoes its registration and the frame's transparency on
    // destruction.
    if (frame_ && frame_->GraphicControlExtension() == this) {
        if (Transparent())
            frame_->SetTransparent(false);
        frame_->SetGraphicControl(nullptr);
    }
}

void TGIFGraphicControlExtension::SetDisposal(int disposal)
{
    // Disposal occupies bits 2..4 of the packed byte, and only its low three bits are kept: 9
    // stores 1.
    bytes_[1] = static_cast<uint8_t>((bytes_[1] & ~0x1C) | ((disposal & 7) << 2));
}

void TGIFGraphicControlExtension::SetUserInput(bool on)
{
    bytes_[1] = static_cast<uint8_t>(on ? (bytes_[1] | 2) : (bytes_[1] & ~2));
}

void TGIFGraphicControlExtension::SetTransparent(bool on)
{
    bytes_[1] = static_cast<uint8_t>(on ? (bytes_[1] | 1) : (bytes_[1] & ~1));
    if (frame_ && frame_->GraphicControlExtension() == this)
        frame_->SetTransparent(on);
}

void TGIFGraphicControlExtension::SetDelay(int hundredths)
{
    // Delay reads the two bytes back low byte first; values above 65535 wrap through the 16-bit
    // cast, so 65536 stores 0.
    gifio::PutWord(&bytes_[2], static_cast<uint16_t>(hundredths));
}

void TGIFGraphicControlExtension::SetTransparentColorIndex(int index)
{
    if (frame_) {
        const TGIFColorMap& map = frame_->ActiveColorMap();
        // An empty active table accepts any index; only a non-empty one is checked.
        if (map.Count() > 0 && index >= map.Count()) {
            ReportWarning(GIFMessage::InvalidColorIndex);
            index = 0;
        }
    }
    bytes_[4] = static_cast<uint8_t>(index);
}

QRgb TGIFGraphicControlExtension::TransparentColor() const
{
    if (!frame_)
        return qRgb(0, 0, 0);
    // Goes through ColorAt, so an index out of range warns and answers entry 0, and an empty table
    // raises.
    return frame_->ActiveColorMap().ColorAt(TransparentColorIndex());
}

void TGIFGraphicControlExtension::ReadBody(QIODevice& stream)
{
    // After a short read, the bytes that did arrive have already replaced the start of bytes_.
    const qint64 got = stream.read(reinterpret_cast<char*>(bytes_.data()), 6);
    if (got < 6) {
        ReportWarning(GIFMessage::PrematureEnd);
        return;
    }
    // Only a set bit is pushed to the frame; a clear bit leaves the frame's flag as it was.
    if (Transparent() && frame_ && frame_->GraphicControlExtension() == this)
        frame_->SetTransparent(true);
}

void TGIFGraphicControlExtension::WriteBody(QIODevice& stream)
{
    gifio::WriteBytes(stream, bytes_.data(), 6);
}

// ---- plain text and comment

void TGIFTextExtension::ReadBody(QIODevice& stream)
{
    ReadExact(stream, header_.data(), 13);
    ReadSubBlocks(stream, text_);
}

void TGIFTextExtension::WriteBody(QIODevice& stream)
{
    gifio::WriteBytes(stream, header_.data(), 13);
    WriteSubBlocks(stream, text_);
}

void TGIFCommentExtension::ReadBody(QIODevice& stream)
{
    ReadSubBlocks(stream, text_);
}

void TGIFCommentExtension::WriteBody(QIODevice& stream)
{
    WriteSubBlocks(stream, text_);
}

// ---- application blocks

void TGIFApplicationExtension::SetIdentifier(const QByteArray& identifier)
{
    identifier_.fill(0);
    // Shorter identifiers are zero-padded and longer ones are cut to 11 bytes.
    std::memcpy(identifier_.data(), identifier.constData(), std::min<size_t>(11, identifier.size()));
}

void TGIFApplicationExtension::ReadBody(QIODevice& stream)
{
    uint8_t size;
    ReadExact(stream, &size, 1);
    // With size 10, the eleventh byte read is the next sub-block's size. Stepping back lets
    // ReadAppData read that size byte again.
    if (size == 10) {
        // The eleventh byte read is the next sub-block's size: step back over it.
        identifier_.fill(0);
        ReadExact(stream, identifier_.data(), 11);
        gifio::SeekBy(stream, -1);
    } else if (size < 11) {
        RaiseGIFError(GIFMessage::UnsupportedAppBlockSize);
    } else {
        ReadExact(stream, identifier_.data(), 11);
        // Bytes beyond the identifier are skipped and lost, because WriteBody always writes size
        // 11.
        if (gifio::Skip(stream, size - 11) < size - 11)
            RaiseGIFError(GIFMessage::PrematureEnd);
    }
    ReadAppData(stream);
}

void TGIFApplicationExtension::WriteBody(QIODevice& stream)
{
    gifio::WriteByte(stream, 11);
    gifio::WriteBytes(stream, identifier_.data(), 11);
    WriteAppData(stream);
}

void TGIFUnknownAppExtension::ReadAppData(QIODevice& stream)
{
    blocks_.clear();
    for (;;) {
        const int size = gifio::ReadByte(stream);
        // Stops at the zero terminator or at end of data.
        if (size <= 0)
            break;
        TGIFBlock block;
        block.data.resize(size);
        ReadExact(stream, block.data.data(), size);
        blocks_.push_back(std::move(block));
    }
}

void TGIFUnknownAppExtension::WriteAppData(QIODevice& stream)
{
    for (const TGIFBlock& block : blocks_) {
        // Data is split into sub-blocks of at most 255 bytes: 300 bytes are written as 255 and
        // then 45. An empty block writes nothing, so it cannot end the data early.
        for (qsizetype pos = 0; pos < block.data.size(); pos += 255) {
            const qsizetype n = std::min<qsizetype>(255, block.data.size() - pos);
            gifio::WriteByte(stream, static_cast<uint8_t>(n));
            gifio::WriteBytes(stream, block.data.constData() + pos, n);
        }
    }
    gifio::WriteByte(stream, 0);
}

TGIFAppExtNSLoop::TGIFAppExtNSLoop(TGIFSubImage* frame) : TGIFApplicationExtension(frame)
{
    // When the block is read, ReadBody replaces this identifier with the one in the stream, such
    // as "ANIMEXTS1.0".
    SetIdentifier("NETSCAPE2.0");
}

void TGIFAppExtNSLoop::ReadAppData(QIODevice& stream)
{
    for (;;) {
        const int size = gifio::ReadByte(stream);
        if (size <= 0)
            break;
        uint8_t data[255];
        ReadExact(stream, data, size);
        // The sub-block ID is the low three bits: 1 carries a loop count, 2 a four-byte buffer
        // size, and any other ID is skipped.
        switch (data[0] & 7) {
        case 1:
            if (size < 3)
                RaiseGIFError(GIFMessage::InvalidData);
            loops_ = gifio::GetWord(data + 1);
            break;
        case 2:
            if (size < 5)
                RaiseGIFError(GIFMessage::InvalidData);
            bufferSize_ = static_cast<uint32_t>(data[1] | data[2] << 8 | data[3] << 16) | uint32_t(data[4]) << 24;
            break;
        default:
            break;
        }
    }
}

void TGIFAppExtNSLoop::WriteAppData(QIODevice& stream)
{
    // The loop sub-block is always written; the buffer sub-block is written only when non-zero.
    const uint8_t loop[4] = {3, 1, static_cast<uint8_t>(loops_), static_cast<uint8_t>(loops_ >> 8)};
    gifio::WriteBytes(stream, loop, 4);
    if (bufferSize_ != 0) {
        const uint8_t buffer[6] = {5,
                                   2,
                                   static_cast<uint8_t>(bufferSize_),
                                   static_cast<uint8_t>(bufferSize_ >> 8),
                                   static_cast<uint8_t>(bufferSize_ >> 16),
                                   static_cast<uint8_t>(bufferSize_ >> 24)};
        gifio::WriteBytes(stream, buffer, 6);
    }
    gifio::WriteByte(stream, 0);
}

// ---- the list before a frame

void TGIFExtensionList::ReportWarning(GIFMessage message)
{
    if (image_)
        image_->ReportWarning(nullptr, message);
}

void TGIFExtensionList::LoadFromStream(QIODevice& stream)
{
    for (;;) {
        const int b = gifio::ReadByte(stream);
        // End of data ends the list without a warning.
        if (b < 0)
            return; // the frame list reports the end of the data
        if (b == ',' || b == ';') {
            // A frame (',') or trailer (';') is left for the caller by stepping back over it.
            gifio::SeekBy(stream, -1);
            return;
        }
        if (b != '!') {
            ReportWarning(GIFMessage::InvalidExtensionIntroducer);
            gifio::SeekBy(stream, -1);
            return;
        }
        const qint64 start = stream.pos() - 1;
        uint8_t label;
        ReadExact(stream, &label, 1);
        const TGIFExtensionClass* cls = FindExtensionClass(label);
        if (!cls)
            RaiseGIFError(GIFMessage::UnknownExtension);
        // Asks each class's chooser until one answers itself; choosers may read ahead, and the
        // seek below rewinds so the extension reads its own '!' and label.
        for (const TGIFExtensionClass* next = cls->chooseClass(cls, stream); next != cls;
             next = cls->chooseClass(cls, stream))
            cls = next;
        stream.seek(start);
        std::unique_ptr<TGIFExtension> extension = cls->create(frame_);
        extension->LoadFromStream(stream);
        Add(std::move(extension));
    }
}

} // namespace morvel::gifcodec
