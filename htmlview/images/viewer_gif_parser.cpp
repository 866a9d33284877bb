/*
 * Reads a GIF file held in memory into the TGif fields. LoadFromMemory clears the object, checks
 * the six-byte signature and reads the logical screen, then dispatches on each block introducer
 * until a terminator. Extensions collect in a pending list that ReadImage moves into the next
 * frame, so each frame owns the extensions read before it. Colour tables are stored once in
 * ColorTables, and the screen and frames refer to them by index. The private Reader walks the
 * buffer with a single cursor and raises a GIF error on any read past the end, so each parse step
 * can assume its bytes exist.
 */
#include "htmlview/images/viewer_gif_parser.h"

#include "htmlview/images/viewer_gif_error.h"
#include "htmlview/images/viewer_gif_lzw.h"
#include "crypto/ascii_case.h"
#include "imaging/picture_limits.h"

#include <algorithm>

namespace morvel::htmlview {

class TGif::Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool AtEnd() const { return pos_ >= size_; }

    uint8_t Byte()
    {
        if (pos_ >= size_)
            RaiseGifError(TGifError::UnexpectedEndOfFile);
        return data_[pos_++];
    }

    // Little-endian integers of 1 or 2 bytes.
    int Integer(int size)
    {
        if (size == 1)
            return Byte();
        if (size == 2) {
            const int low = Byte();
            // Low byte first: the bytes 0x34 0x12 give 0x1234 = 4660. Reading the low byte into
            // its own variable fixes the order of the two Byte calls, which would otherwise be
            // unsequenced within one expression.
            return low | Byte() << 8;
        }
        RaiseGifError(TGifError::InvalidIntegerSize);
    }

    std::string Bytes(size_t count)
    {
        // pos_ never passes size_, so size_ - pos_ cannot wrap, and comparing this way keeps a
        // huge count from overflowing pos_ + count.
        if (count > size_ - pos_)
            RaiseGifError(TGifError::UnexpectedEndOfFile);
        std::string bytes(reinterpret_cast<const char*>(data_ + pos_), count);
        pos_ += count;
        return bytes;
    }

    // Data sub-blocks up to the zero length; a short block is an error.
    std::vector<QByteArray> SubBlocks()
    {
        std::vector<QByteArray> blocks;
        for (;;) {
            // Each sub-block starts with a length byte; a zero length ends the list, and that
            // terminator is consumed too.
            const size_t length = Byte();
            if (length == 0)
                return blocks;
            if (length > size_ - pos_)
                RaiseGifError(TGifError::UnexpectedEndOfFile);
            blocks.emplace_back(reinterpret_cast<const char*>(data_ + pos_), qsizetype(length));
            pos_ += length;
        }
    }

    // Data sub-blocks joined into one buffer.
    std::vector<uint8_t> JoinedSubBlocks()
    {
        // Same framing as SubBlocks, but the payloads are appended into one contiguous buffer for
        // the LZW decoder.
        std::vector<uint8_t> data;
        for (;;) {
            const size_t length = Byte();
            if (length == 0)
                return data;
            if (length > size_ - pos_)
                RaiseGifError(TGifError::UnexpectedEndOfFile);
            data.insert(data.end(), data_ + pos_, data_ + pos_ + length);
            pos_ += length;
        }
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

const TGifGraphicControl* TGifImageDescriptor::GraphicControl() const
{
    for (const TGifExtension& extension : Extensions)
        if (extension.Label == TGifExtension::GraphicControl)
            return &extension.Control;
    return nullptr;
}

int TGifImageDescriptor::TransparentIndex() const
{
    const TGifGraphicControl* control = GraphicControl();
    // A frame without a graphic control, or with the transparent flag clear, reports -1, which no
    // pixel byte (0 to 255) can equal.
    return control != nullptr && control->Transparent ? control->TransparentIndex : -1;
}

int TGifImageDescriptor::Delay() const
{
    const TGifGraphicControl* control = GraphicControl();
    // A stored delay of 0 comes back as 1.
    return control != nullptr && control->Delay > 0 ? control->Delay : 1;
}

int TGifImageDescriptor::Disposal() const
{
    const TGifGraphicControl* control = GraphicControl();
    // The three-bit field is cut to its two low bits, so a stored 6 gives 2 and a stored 4 gives
    // 0. Without a control the result is 0.
    return control != nullptr ? control->Disposal & 3 : 0;
}

void TGif::Clear()
{
    Signature.clear();
    Screen = TGifScreenDescriptor();
    Images.clear();
    ColorTables.clear();
    LoopCount = -1;
}

const TGifColorTable& TGif::ColorTableOf(const TGifImageDescriptor& image) const
{
    // at() throws for an index of -1 (which wraps to a huge size_t) or for one past the stored
    // tables.
    return ColorTables.at(size_t(image.ColorTableIndex));
}

bool TGif::AnyTransparent() const
{
    return std::any_of(Images.begin(), Images.end(), [](const TGifImageDescriptor& image) {
        const TGifGraphicControl* control = image.GraphicControl();
        return control != nullptr && control->Transparent;
    });
}

void TGif::LoadFromMemory(const uint8_t* data, size_t size)
{
    Clear();
    Reader in(data, size);
    // Only the two GIF signatures pass, and the check runs before any screen data is read.
    Signature = in.Bytes(6);
    if (!SameText(Signature, "GIF87a") && !SameText(Signature, "GIF89a"))
        RaiseGifError(TGifError::InvalidSignature);
    ReadScreen(in);

    std::vector<TGifExtension> pending;
    // Dispatch on the block introducer: ',' (0x2C) starts an image, '!' (0x21) an extension and
    // ';' (0x3B) the trailer; a zero byte also ends the file. Running out of bytes before either
    // end is an error.
    for (bool more = true; more;) {
        if (in.AtEnd())
            RaiseGifError(TGifError::NoTerminator);
        switch (in.Byte()) {
        case 0:
        case ';':
            more = false;
            break;
        case ',':
            ReadImage(in, pending);
            break;
        case '!':
            // False only for a broken comment after at least one image, which stops the loop as if
            // a trailer had been read.
            more = ReadExtension(in, pending);
            break;
        default:
            RaiseGifError(TGifError::UnknownOperationCode);
        }
    }
    // Extensions still pending after the last image are dropped with the local list. A file
    // holding only extensions fails here.
    if (Images.empty())
        RaiseGifError(TGifError::NoImageDescription);
}

void TGif::ReadScreen(Reader& in)
{
    Screen.Width = in.Integer(2);
    Screen.Height = in.Integer(2);
    // Packed byte: bit 7 is the global table flag, bits 4-6 the colour resolution minus 1, bit 3
    // the sorted flag and bits 0-2 the table size exponent minus 1. For example, 0xF7 gives a
    // global table, resolution 8, unsorted, and 1 << 8 = 256 entries.
    const int packed = in.Integer(1);
    Screen.GlobalTable = (packed & 0x80) != 0;
    Screen.ColorResolution = (packed >> 4 & 7) + 1;
    Screen.Sorted = (packed & 0x08) != 0;
    Screen.GlobalTableSize = 1 << ((packed & 7) + 1);
    Screen.Background = in.Integer(1);
    Screen.Aspect = in.Integer(1);
    // The limit is checked before the global table is read.
    if (!WithinPictureLimit(Screen.Width, Screen.Height, MaxPagePicturePixels))
        RaiseGifError(TGifError::ValueOutOfRange);
    if (Screen.GlobalTable)
        Screen.GlobalColorTableIndex = ReadColorTable(in, Screen.GlobalTableSize);
}

int TGif::ReadColorTable(Reader& in, int size)
{
    TGifColorTable table;
    // size comes from the packed byte as 2 to 256; the min keeps Count within the 256-entry array.
    table.Count = std::min(size, 256);
    for (int i = 0; i < table.Count; ++i) {
        const int red = in.Byte();
        const int green = in.Byte();
        // Three bytes per entry, in red, green, blue order. Red and green go into locals so the
        // bytes are consumed in that order.
        table.Colors[size_t(i)] = qRgb(red, green, in.Byte());
    }
    ColorTables.push_back(table);
    // Each table read adds an entry, so a file with local tables holds several; the caller keeps
    // the returned index.
    return int(ColorTables.size()) - 1;
}

bool TGif::ReadExtension(Reader& in, std::vector<TGifExtension>& pending)
{
    TGifExtension extension;
    extension.Label = in.Byte();
    switch (extension.Label) {
    case TGifExtension::GraphicControl: {
        // Graphic control layout: block size 4, then a packed byte (disposal in bits 2-4, user
        // input in bit 1, transparent in bit 0), a two-byte delay, the transparent index and a
        // zero terminator.
        extension.BlockSize = in.Byte();
        if (extension.BlockSize != 4)
            RaiseGifError(TGifError::InvalidExtensionBlockSize);
        const int packed = in.Byte();
        extension.Control.BlockSize = extension.BlockSize;
        extension.Control.Disposal = packed >> 2 & 7;
        extension.Control.UserInput = (packed & 2) != 0;
        extension.Control.Transparent = (packed & 1) != 0;
        extension.Control.Delay = in.Integer(2);
        extension.Control.TransparentIndex = in.Byte();
        if (in.Byte() != 0)
            RaiseGifError(TGifError::InvalidExtensionTerminator);
        break;
    }
    case TGifExtension::Comment:
        try {
            extension.SubBlocks = in.SubBlocks();
        } catch (const EGifError&) {
            // A broken comment after the pictures is taken as the file's end.
            if (!Images.empty())
                return false;
            throw;
        }
        break;
    case TGifExtension::PlainText: {
        extension.BlockSize = in.Byte();
        if (extension.BlockSize != 12)
            RaiseGifError(TGifError::InvalidExtensionBlockSize);
        const std::string header = in.Bytes(12);
        std::copy(header.begin(), header.end(), extension.PlainTextHeader.begin());
        extension.SubBlocks = in.SubBlocks();
        break;
    }
    case TGifExtension::Application:
        extension.BlockSize = in.Byte();
        if (extension.BlockSize != 11)
            RaiseGifError(TGifError::InvalidExtensionBlockSize);
        extension.Identifier = in.Bytes(8);
        extension.AuthenticationCode = in.Bytes(3);
        extension.SubBlocks = in.SubBlocks();
        // The loop count is read from a NETSCAPE block whose first sub-block has 3 bytes, from
        // bytes 1-2, low byte first; for example, 01 05 00 gives 5.
        if (extension.Identifier == "NETSCAPE" && !extension.SubBlocks.empty() &&
            extension.SubBlocks.front().size() == 3) {
            const QByteArray& block = extension.SubBlocks.front();
            LoopCount = uint8_t(block[1]) | uint8_t(block[2]) << 8;
        }
        break;
    default:
        // Any other label fails the load rather than being skipped.
        RaiseUnknownExtension(extension.Label);
    }
    // Held until the next image descriptor takes it.
    pending.push_back(std::move(extension));
    return true;
}

void TGif::ReadImage(Reader& in, std::vector<TGifExtension>& pending)
{
    TGifImageDescriptor image;
    image.Index = int(Images.size());
    // The moved-from vector is cleared so the following frame starts with no extensions.
    image.Extensions = std::move(pending);
    pending.clear();
    // Position and size are 16-bit little-endian, 0 to 65535.
    image.Left = in.Integer(2);
    image.Top = in.Integer(2);
    image.Width = in.Integer(2);
    image.Height = in.Integer(2);
    // Sizes no picture within the limit can have mark a hostile file; they
    // are refused before anything of the frame is read or made.
    if (!WithinPictureLimit(image.Width, image.Height, MaxPagePicturePixels) ||
        !WithinPictureLimit(int64_t(image.Left) + image.Width, int64_t(image.Top) + image.Height, MaxPagePicturePixels))
        RaiseGifError(TGifError::ValueOutOfRange);
    const int packed = in.Integer(1);
    image.LocalTable = (packed & 0x80) != 0;
    image.Interlaced = (packed & 0x40) != 0;
    image.Sorted = (packed & 0x20) != 0;
    // Packed byte: bit 7 is the local table flag, bit 6 interlaced, bit 5 sorted and bits 0-2 the
    // size exponent. For example, 0x85 gives a local table of 1 << 6 = 64 entries.
    image.TableSize = 1 << ((packed & 7) + 1);
    // A local table takes precedence over the global one. With neither, the frame cannot be
    // coloured and the load fails.
    if (image.LocalTable)
        image.ColorTableIndex = ReadColorTable(in, image.TableSize);
    else if (Screen.GlobalTable)
        image.ColorTableIndex = Screen.GlobalColorTableIndex;
    else
        RaiseGifError(TGifError::NoColorTable);
    image.MinCodeSize = in.Byte();
    // All image sub-blocks are joined before decoding starts.
    const std::vector<uint8_t> data = in.JoinedSubBlocks();

    // Parts outside the logical screen would land in the next frame's
    // column of the strip; they are never shown.
    image.ClipWidth = std::clamp(Screen.Width - image.Left, 0, image.Width);
    // For a screen 100 wide, Left 80 and Width 50 give ClipWidth 20, while Left 120 gives 0;
    // heights clip the same way.
    image.ClipHeight = std::clamp(Screen.Height - image.Top, 0, image.Height);
    const int64_t screenPixels = int64_t(Screen.Width) * Screen.Height;
    // The strip gives every frame a full screen-sized column, so the screen area times the frame
    // count, this frame included, must stay within the limit. Checking it here stops the load
    // before this frame's pixels are allocated.
    if (!WithinPictureLimit(screenPixels, int64_t(Images.size()) + 1, MaxPagePicturePixels))
        RaiseGifError(TGifError::ValueOutOfRange);
    // Zero-filled, so pixels the decoder does not write hold index 0.
    image.Pixels.assign(size_t(image.ClipWidth) * size_t(image.ClipHeight), 0);
    DecodeGifLzw(data, image.MinCodeSize, image, image.Pixels);
    Images.push_back(std::move(image));
}

} // namespace morvel::htmlview
