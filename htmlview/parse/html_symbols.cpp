#include "htmlview/parse/html_symbols.h"

#include <array>

namespace morvel::htmlview {

namespace {

struct TTagEntry {
    std::string_view Name;
    Sy Start;
};

// clang-format off
constexpr std::array<TTagEntry, TagCount> TagTable{{
    {"HTML", Sy::Html}, {"TITLE", Sy::Title}, {"BODY", Sy::Body}, {"HEAD", Sy::Head},
    {"B", Sy::B}, {"I", Sy::I}, {"H", Sy::Heading}, {"EM", Sy::Em}, {"STRONG", Sy::Strong},
    {"U", Sy::U}, {"CITE", Sy::Cite}, {"VAR", Sy::Var}, {"TT", Sy::TT}, {"CODE", Sy::Code},
    {"KBD", Sy::Kbd}, {"SAMP", Sy::Samp}, {"OL", Sy::OL}, {"UL", Sy::UL}, {"DIR", Sy::Dir},
    {"MENU", Sy::Menu}, {"DL", Sy::DL}, {"A", Sy::A}, {"ADDRESS", Sy::Address},
    {"BLOCKQUOTE", Sy::BlockQuote}, {"PRE", Sy::Pre}, {"CENTER", Sy::Center},
    {"TABLE", Sy::Table}, {"TD", Sy::TD}, {"TH", Sy::TH}, {"CAPTION", Sy::Caption},
    {"FORM", Sy::Form}, {"TEXTAREA", Sy::TextArea}, {"SELECT", Sy::Select},
    {"OPTION", Sy::Option}, {"FONT", Sy::Font}, {"SUB", Sy::Sub}, {"SUP", Sy::Sup},
    {"BIG", Sy::Big}, {"SMALL", Sy::Small}, {"P", Sy::P}, {"MAP", Sy::Map},
    {"FRAMESET", Sy::FrameSet}, {"NOFRAMES", Sy::NoFrames}, {"SCRIPT", Sy::Script},
    {"DIV", Sy::Div}, {"S", Sy::S}, {"STRIKE", Sy::Strike}, {"TR", Sy::TR}, {"NOBR", Sy::NoBr},
    {"LI", Sy::LI}, {"BR", Sy::BR}, {"HR", Sy::HR}, {"DD", Sy::DD}, {"DT", Sy::DT},
    {"IMG", Sy::Image}, {"BASE", Sy::Base}, {"BUTTON", Sy::Button}, {"INPUT", Sy::Input},
    {"SELECTED", Sy::Selected}, {"BASEFONT", Sy::BaseFont}, {"AREA", Sy::Area},
    {"FRAME", Sy::Frame}, {"BGSOUND", Sy::BgSound}, {"WRAP", Sy::Wrap}, {"META", Sy::Meta},
    {"WBR", Sy::Wbr}, {"STYLE", Sy::Style},
}};

constexpr std::array<Sy, 32> AttributeKeepers{
    Sy::Body, Sy::P, Sy::BR, Sy::Heading, Sy::HR, Sy::Base, Sy::OL, Sy::UL, Sy::Image, Sy::A,
    Sy::Table, Sy::TD, Sy::TR, Sy::TH, Sy::Caption, Sy::Input, Sy::Form, Sy::TextArea,
    Sy::Select, Sy::Option, Sy::Font, Sy::BaseFont, Sy::Map, Sy::Area, Sy::FrameSet,
    Sy::Frame, Sy::Script, Sy::Div, Sy::BgSound, Sy::Wrap, Sy::Meta, Sy::Html,
};
// clang-format on

} // namespace

Sy TagSymbolOf(std::string_view upperName, bool endTag)
{
    const int limit = endTag ? TagsWithEnd : TagCount;
    for (int i = 0; i < limit; ++i)
        if (TagTable[size_t(i)].Name == upperName) {
            const Sy start = TagTable[size_t(i)].Start;
            return endTag ? Sy(uint8_t(start) + 1) : start;
        }
    return Sy::Other;
}

bool KeepsAttributes(Sy tag)
{
    for (Sy keeper : AttributeKeepers)
        if (keeper == tag)
            return true;
    return false;
}

} // namespace morvel::htmlview
