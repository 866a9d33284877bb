#pragma once

#include <cstdint>
#include <string_view>

namespace morvel {

// What an RTF control word does to the reader. Words not in the table are
// ignored (and skip their group when it is marked \*).
enum class RtfAction : std::uint8_t {
    // Destinations: the group's text goes somewhere else, or nowhere.
    DestSkip,
    DestFontTable,
    DestColorTable,
    DestPicture,
    DestTransparent, // a known destination whose text is shown

    // Character formatting.
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    Strike,
    Font,
    FontSize,
    Color,
    Plain,

    // Paragraph formatting.
    AlignLeft,
    AlignCenter,
    AlignRight,
    AlignJustify,
    LeftIndent,
    RightIndent,
    FirstIndent,
    ParagraphDefaults,

    // Text.
    Paragraph,
    LineBreak,
    Tab,
    Symbol, // the entry's value is the character
    Unicode,
    UnicodeSkip,
    Binary,

    // Document and tables.
    CodePage,
    Ansi,
    DefaultFont,
    Red,
    Green,
    Blue,

    // Pictures.
    PictPng,
    PictJpeg,
    PictOther,
    PictWidth,
    PictHeight,
    PictGoalWidth,
    PictGoalHeight,
    PictScaleX,
    PictScaleY,
};

struct RtfControlWord {
    std::string_view name;
    RtfAction action;
    int value;
};

// The entry for a control word's name (letters only), or nullptr.
const RtfControlWord* FindRtfControlWord(std::string_view name);

} // namespace morvel
