// The parser's symbols: one per tag start, one per end tag of the first 49
// tags, and the kinds of token that are no tag. STYLE comes last: its
// contents are read up to "</style>" by the parser itself.
#pragma once

#include <cstdint>
#include <string_view>

namespace morvel::htmlview {

// clang-format off
enum class Sy : uint8_t {
    // Tokens that are no tag.
    Text, Eof, Other, OtherChar, Eol,
    // The 49 tags with an end tag, each followed by its end symbol.
    Html, HtmlEnd, Title, TitleEnd, Body, BodyEnd, Head, HeadEnd, B, BEnd, I, IEnd,
    Heading, HeadingEnd, Em, EmEnd, Strong, StrongEnd, U, UEnd, Cite, CiteEnd,
    Var, VarEnd, TT, TTEnd, Code, CodeEnd, Kbd, KbdEnd, Samp, SampEnd,
    OL, OLEnd, UL, ULEnd, Dir, DirEnd, Menu, MenuEnd, DL, DLEnd, A, AEnd,
    Address, AddressEnd, BlockQuote, BlockQuoteEnd, Pre, PreEnd, Center, CenterEnd,
    Table, TableEnd, TD, TDEnd, TH, THEnd, Caption, CaptionEnd, Form, FormEnd,
    TextArea, TextAreaEnd, Select, SelectEnd, Option, OptionEnd, Font, FontEnd,
    Sub, SubEnd, Sup, SupEnd, Big, BigEnd, Small, SmallEnd, P, PEnd, Map, MapEnd,
    FrameSet, FrameSetEnd, NoFrames, NoFramesEnd, Script, ScriptEnd, Div, DivEnd,
    S, SEnd, Strike, StrikeEnd, TR, TREnd, NoBr, NoBrEnd,
    // Tags without an end symbol.
    LI, BR, HR, DD, DT, Image, Base, Button, Input, Selected, BaseFont, Area,
    Frame, BgSound, Wrap, Meta, Wbr,
    // A style sheet, read up to its end tag and never shown.
    Style,
};
// clang-format on

constexpr int TagCount = 67;
constexpr int TagsWithEnd = 49;

// The start tag of an end tag of the first 49 tags.
constexpr Sy StartTagOf(Sy end)
{
    return Sy(uint8_t(end) - 1);
}

// The symbol of an upper-cased tag name; an end tag is looked up among the
// first 49 tags only. Sy::Other when not found.
Sy TagSymbolOf(std::string_view upperName, bool endTag);

// Tags whose attributes the parser keeps.
bool KeepsAttributes(Sy tag);

} // namespace morvel::htmlview
