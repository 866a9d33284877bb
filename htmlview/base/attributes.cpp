/*
 * Maps upper-cased attribute names to symbols by a linear search of a 64-entry name table, and
 * finds an attribute in a list by its symbol. The name match is exact, so callers must upper-case
 * names before AttributeSymbolOf: "href" finds nothing. The table and the TAttrSymbol enum are
 * separate, so each name must be paired with its symbol by hand.
 */
#include "htmlview/base/attributes.h"

#include <array>
#include <utility>

namespace morvel::htmlview {

namespace {

// clang-format off
constexpr std::array<std::pair<std::string_view, TAttrSymbol>, 64> AttributeNames{{
    {"HREF", HrefSy}, {"NAME", NameSy}, {"SRC", SrcSy}, {"ALT", AltSy}, {"ALIGN", AlignSy},
    {"TEXT", TextSy}, {"BGCOLOR", BGColorSy}, {"LINK", LinkSy}, {"BACKGROUND", BackgroundSy},
    {"COLSPAN", ColSpanSy}, {"ROWSPAN", RowSpanSy}, {"BORDER", BorderSy},
    {"CELLPADDING", CellPaddingSy}, {"CELLSPACING", CellSpacingSy}, {"VALIGN", VAlignSy},
    {"WIDTH", WidthSy}, {"START", StartSy}, {"VALUE", ValueSy}, {"TYPE", TypeSy},
    {"CHECKBOX", CheckBoxSy}, {"RADIO", RadioSy}, {"METHOD", MethodSy}, {"ACTION", ActionSy},
    {"CHECKED", CheckedSy}, {"SIZE", SizeSy}, {"MAXLENGTH", MaxLengthSy}, {"COLS", ColsSy},
    {"ROWS", RowsSy}, {"MULTIPLE", MultipleSy}, {"VALUE", ValueSy}, {"SELECTED", SelectedSy},
    {"FACE", FaceSy}, {"COLOR", ColorSy}, {"TRANSP", TranspSy}, {"CLEAR", ClearSy},
    {"ISMAP", IsMapSy}, {"BORDERCOLOR", BorderColorSy}, {"USEMAP", UseMapSy},
    {"SHAPE", ShapeSy}, {"COORDS", CoordsSy}, {"NOHREF", NoHrefSy}, {"HEIGHT", HeightSy},
    {"PLAIN", PlainSy}, {"TARGET", TargetSy}, {"NORESIZE", NoResizeSy},
    {"SCROLLING", ScrollingSy}, {"HSPACE", HSpaceSy}, {"LANGUAGE", LanguageSy},
    {"FRAMEBORDER", FrameBorderSy}, {"MARGINWIDTH", MarginWidthSy},
    {"MARGINHEIGHT", MarginHeightSy}, {"LOOP", LoopSy}, {"ONCLICK", OnClickSy},
    {"WRAP", WrapSy}, {"NOSHADE", NoShadeSy}, {"HTTP-EQUIV", HttpEqSy},
    {"CONTENT", ContentSy}, {"ENCTYPE", EncTypeSy}, {"VLINK", VLinkSy}, {"OLINK", OLinkSy},
    {"ACTIVE", ActiveSy}, {"VSPACE", VSpaceSy}, {"NOWRAP", NoWrapSy},
    {"DIR", DirSy},
}};
// clang-format on

} // namespace

TAttrSymbol AttributeSymbolOf(std::string_view upperName)
{
    // Entries are compared in table order and the first equal name wins. Example: "WIDTH" is the
    // sixteenth entry and gives WidthSy.
    for (const auto& [name, symbol] : AttributeNames)
        if (name == upperName)
            return symbol;
    // Empty text and names outside the table, including ones not upper-cased, end here.
    return UnknownAttrSy;
}

// The list is walked from the front, so when symbols repeat, the attribute added first is
// returned. An empty list gives null. The pointer stays owned by the list and is valid only until
// that attribute is deleted or the list is cleared.
const TAttribute* TAttributeList::FindAttribute(TAttrSymbol symbol) const
{
    for (const auto& attribute : *this)
        if (attribute->AttrSymbol == symbol)
            return attribute.get();
    return nullptr;
}

} // namespace morvel::htmlview
