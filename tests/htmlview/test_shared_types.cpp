/*
 * Checks the small shared pieces the engine builds on. An owning list must destroy exactly what it
 * still holds, and attribute lookup must find the first match by upper-case name. A link keeps its
 * URL and target together, and a token keeps each character with its source position while it
 * grows in fixed steps. MulDiv must round to nearest, and colour values convert to and from Qt
 * colours.
 */
#include "htmlview/base/attributes.h"
#include "htmlview/base/free_list.h"
#include "htmlview/layout/mul_div.h"
#include "htmlview/base/token_obj.h"
#include "htmlview/base/url_target.h"
#include "htmlview/base/viewer_color.h"

#include <gtest/gtest.h>

using namespace morvel::htmlview;

namespace {

// Counted raises the caller's counter when it is built and lowers it when it is destroyed, so the
// counter always equals the number of live objects.
struct Counted {
    explicit Counted(int& alive) : Alive(alive) { ++Alive; }
    ~Counted() { --Alive; }
    int& Alive;
};

} // namespace

TEST(FreeList, OwnsItsObjects)
{
    int alive = 0;
    {
        TFreeList<Counted> list;
        for (int i = 0; i < 3; ++i)
            list.Add(std::make_unique<Counted>(alive));
        EXPECT_EQ(alive, 3);
        // Delete destroys the object. Extract only hands ownership back: the count stays at 2
        // until taken is reset.
        list.Delete(0);
        EXPECT_EQ(alive, 2);
        std::unique_ptr<Counted> taken = list.Extract(0);
        EXPECT_EQ(list.Count(), 1);
        EXPECT_EQ(alive, 2);
        taken.reset();
        EXPECT_EQ(alive, 1);
        list.Add(std::make_unique<Counted>(alive));
        EXPECT_EQ(list.IndexOf(list.Last()), 1);
        list.Clear();
        EXPECT_EQ(alive, 0);
        // This object is left in the list, so the last check shows that the list's destructor
        // frees it.
        list.Add(std::make_unique<Counted>(alive));
    }
    EXPECT_EQ(alive, 0);
}

TEST(Attributes, FindAttributeReturnsTheFirst)
{
    TAttributeList list;
    // Two entries share SrcSy, and the lookup must return the earlier one ("a"), not "c".
    for (const auto& [symbol, text] : {std::pair{SrcSy, "a"}, std::pair{AltSy, "b"}, std::pair{SrcSy, "c"}}) {
        auto attribute = std::make_unique<TAttribute>();
        attribute->AttrSymbol = symbol;
        attribute->AttrText = text;
        list.Add(std::move(attribute));
    }
    ASSERT_NE(list.FindAttribute(SrcSy), nullptr);
    EXPECT_EQ(list.FindAttribute(SrcSy)->AttrText, "a");
    EXPECT_EQ(list.FindAttribute(HrefSy), nullptr);
}

TEST(Attributes, SymbolsByName)
{
    EXPECT_EQ(AttributeSymbolOf("HREF"), HrefSy);
    EXPECT_EQ(AttributeSymbolOf("VALUE"), ValueSy);
    EXPECT_EQ(AttributeSymbolOf("HTTP-EQUIV"), HttpEqSy);
    EXPECT_EQ(AttributeSymbolOf("NOWRAP"), NoWrapSy);
    EXPECT_EQ(AttributeSymbolOf("href"), UnknownAttrSy); // names come upper-cased
    // STYLE is not a known name, so it gives UnknownAttrSy just as a wrong-case name does.
    EXPECT_EQ(AttributeSymbolOf("STYLE"), UnknownAttrSy);
}

TEST(UrlTarget, SetAndClearedTogether)
{
    TUrlTarget link;
    link.Assign("page.htm", "_blank");
    EXPECT_EQ(link.LinkUrl(), "page.htm");
    EXPECT_EQ(link.LinkTarget(), "_blank");
    link.Clear();
    EXPECT_TRUE(link.LinkUrl().empty());
    EXPECT_TRUE(link.LinkTarget().empty());
}

TEST(TokenObj, CharactersCarryTheirSourcePositions)
{
    TokenObj token;
    EXPECT_EQ(token.Capacity(), 300);
    // The positions sit in an array that runs parallel to the text. Remove must drop 'b' together
    // with its 11, and SetChar must leave position 10 in place.
    token.AddChar('a', 10);
    token.AddChar('b', 11);
    token.AddChar('c', 15);
    token.Remove(1);
    EXPECT_EQ(token.S(), "ac");
    EXPECT_EQ(token.I(), (std::vector<int32_t>{10, 15}));
    token.SetChar(0, 'x');
    EXPECT_EQ(token.S(), "xc");
    EXPECT_EQ(token.I()[0], 10);
    token.Clear();
    EXPECT_EQ(token.Leng(), 0);
}

TEST(TokenObj, GrowsByFiftyOrToTheNeedPlusFifty)
{
    TokenObj token;
    // 301 characters overrun the first 300 by one, so the capacity grows by the fixed step to 350.
    // Appending 340 more needs 641, which is past 350 + 50, so the capacity becomes the need plus
    // 50: 691. The appended characters keep their own positions 0 to 339, at indices 301 to 640.
    for (int i = 0; i < 301; ++i)
        token.AddChar('x', i);
    EXPECT_EQ(token.Capacity(), 350);
    TokenObj big;
    for (int i = 0; i < 340; ++i)
        big.AddChar('y', i);
    token.AddString(big);
    EXPECT_EQ(token.Leng(), 641);
    EXPECT_EQ(token.Capacity(), 691);
    EXPECT_EQ(token.I()[301], 0);
    EXPECT_EQ(token.I()[640], 339);
}

TEST(MulDiv, RoundsToNearestWithA64BitIntermediate)
{
    struct Case {
        int A, B, C, Result;
    };
    // clang-format off
    const Case cases[] = {
        {12, 14, 12, 14},
        {10, 14, 12, 12},          // 11.67
        {5, 1, 2, 3},              // halves away from zero
        {-5, 1, 2, -3},
        {5, -1, 2, -3},
        {-5, -1, 2, 3},
        {7, 3, 4, 5},              // 5.25
        {100000, 100000, 100000, 100000},  // the product needs 64 bits
        {2000000000, 2, 1, -1},    // no int result
        {1, 1, 0, -1},             // division by zero
        {600, 50, 100, 300},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.A, c.B, c.C), c.Result) << c.A << "*" << c.B << "/" << c.C;
}

TEST(ViewerColor, OneConversionToQtDropsThePaletteBit)
{
    // Colour values hold red in the low byte: 0x0000FF is red, and 0x804020 has blue 0x80.
    // ToQColor ignores the PaletteRelative flag.
    EXPECT_EQ(ToQColor(0x0000FF | PaletteRelative), QColor(255, 0, 0));
    EXPECT_EQ(ToQColor(0x804020), QColor(0x20, 0x40, 0x80));
    EXPECT_EQ(ColorToRGB(0x00C0C0C0 | PaletteRelative), clSilver);
    EXPECT_EQ(RGBToColor(1, 2, 3), 0x030201u);
    // System colours resolve through the application's palette.
    const QColor window = ToQColor(clWindow | PaletteRelative);
    EXPECT_TRUE(window.isValid());
    EXPECT_EQ(ColorToRGB(clBtnFace) & 0xFF000000, 0u);
}
