// Tag attributes as the parser hands them to the document: one symbol per
// attribute name, its numeric value and its text as written.
#pragma once

#include "htmlview/base/free_list.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace morvel::htmlview {

// In the order of the parser's attribute name table; VALUE appears twice in
// that table and has one symbol.
// clang-format off
enum TAttrSymbol : uint8_t {
    HrefSy, NameSy, SrcSy, AltSy, AlignSy, TextSy, BGColorSy, LinkSy, BackgroundSy,
    ColSpanSy, RowSpanSy, BorderSy, CellPaddingSy, CellSpacingSy, VAlignSy, WidthSy,
    StartSy, ValueSy, TypeSy, CheckBoxSy, RadioSy, MethodSy, ActionSy, CheckedSy, SizeSy,
    MaxLengthSy, ColsSy, RowsSy, MultipleSy, SelectedSy, FaceSy, ColorSy, TranspSy,
    ClearSy, IsMapSy, BorderColorSy, UseMapSy, ShapeSy, CoordsSy, NoHrefSy, HeightSy,
    PlainSy, TargetSy, NoResizeSy, ScrollingSy, HSpaceSy, LanguageSy, FrameBorderSy,
    MarginWidthSy, MarginHeightSy, LoopSy, OnClickSy, WrapSy, NoShadeSy, HttpEqSy,
    ContentSy, EncTypeSy, VLinkSy, OLinkSy, ActiveSy, VSpaceSy, NoWrapSy, DirSy,
    UnknownAttrSy
};
// clang-format on

// Symbol of an upper-cased attribute name; UnknownAttrSy for names not in
// the table.
TAttrSymbol AttributeSymbolOf(std::string_view upperName);

struct TAttribute {
    TAttrSymbol AttrSymbol = UnknownAttrSy;
    int AttrNumber = 0;
    std::string AttrText;
};

class TAttributeList : public TFreeList<TAttribute> {
public:
    // The first attribute with that symbol, or null.
    const TAttribute* FindAttribute(TAttrSymbol symbol) const;
};

} // namespace morvel::htmlview
