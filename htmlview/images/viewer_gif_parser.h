// Parser of the viewer's own GIF decoder: reads a whole GIF87a/GIF89a file
// from memory into screen, colour tables, extensions and decoded frames.
// Every size is checked before it is used; frames are clipped to the
// logical screen.
#pragma once

#include <QByteArray>
#include <QRgb>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace morvel::htmlview {

struct TGifScreenDescriptor {
    int Width = 0;
    int Height = 0;
    bool GlobalTable = false;
    int ColorResolution = 0;
    bool Sorted = false;
    int GlobalTableSize = 0;
    int Background = 0;
    int Aspect = 0;
    int GlobalColorTableIndex = -1;
};

struct TGifColorTable {
    int Count = 0;
    std::array<QRgb, 256> Colors{}; // entries past Count are black
};

struct TGifGraphicControl {
    int BlockSize = 0;
    int Disposal = 0; // bits 2-4 of the packed byte
    bool UserInput = false;
    bool Transparent = false;
    int Delay = 0; // hundredths of a second
    int TransparentIndex = 0;
};

struct TGifExtension {
    enum : uint8_t { GraphicControl = 0xF9, Comment = 0xFE, PlainText = 0x01, Application = 0xFF };

    uint8_t Label = 0;
    int BlockSize = 0;
    TGifGraphicControl Control;                // graphic control
    std::array<uint8_t, 12> PlainTextHeader{}; // plain text
    std::string Identifier;                    // application, 8 bytes
    std::string AuthenticationCode;            // application, 3 bytes
    std::vector<QByteArray> SubBlocks;         // comment, plain text, application
};

struct TGifImageDescriptor {
    int Index = 0;
    int Left = 0, Top = 0, Width = 0, Height = 0; // as stored
    bool LocalTable = false;
    bool Interlaced = false;
    bool Sorted = false;
    int TableSize = 0;
    int ColorTableIndex = -1;
    int MinCodeSize = 0;
    std::vector<TGifExtension> Extensions;
    // The part of the frame inside the logical screen; Pixels holds it.
    int ClipWidth = 0, ClipHeight = 0;
    std::vector<uint8_t> Pixels;

    // The first graphic control among the frame's extensions, or null.
    const TGifGraphicControl* GraphicControl() const;
    // The transparent index, or -1 when the frame has none.
    int TransparentIndex() const;
    // Hundredths of a second; at least 1.
    int Delay() const;
    // 0 to 3.
    int Disposal() const;
};

class TGif {
public:
    std::string Signature;
    TGifScreenDescriptor Screen;
    std::vector<TGifImageDescriptor> Images;
    std::vector<TGifColorTable> ColorTables;
    int LoopCount = -1; // -1 until a looping block is read

    // Throws EGifError; the object is cleared first.
    void LoadFromMemory(const uint8_t* data, size_t size);
    void Clear();

    const TGifColorTable& ColorTableOf(const TGifImageDescriptor& image) const;
    bool AnyTransparent() const;

private:
    class Reader;

    void ReadScreen(Reader& in);
    int ReadColorTable(Reader& in, int size);
    // False when a defective comment after an image ends the file.
    bool ReadExtension(Reader& in, std::vector<TGifExtension>& pending);
    void ReadImage(Reader& in, std::vector<TGifExtension>& pending);
};

} // namespace morvel::htmlview
