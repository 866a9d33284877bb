// The DIR attribute of HTML, BODY, DIV and P as the sections it covers
// keep it, and a right-to-left paragraph as laid out.
#include "parser_fixture.h"

#include <gtest/gtest.h>

namespace morvel::htmlview::testing {
namespace {

// The direction of each text section, as "text:dir" with dir auto, ltr or rtl.
std::string SectionDirections(const TSectionList& document)
{
    static const char* const names[] = {"auto", "ltr", "rtl"};
    std::string result;
    for (int i = 0; i < document.Count(); ++i) {
        const auto* section = dynamic_cast<const TSection*>(document.Items(i));
        if (section == nullptr)
            continue;
        std::string text;
        for (const char c : section->Buff)
            if (c > ' ')
                text += c;
        if (text.empty())
            continue;
        result += (result.empty() ? "" : " ") + text + ":" + names[section->TextDir];
    }
    return result;
}

struct TDirCase {
    const char* Page;
    const char* Directions;
};

// clang-format off
const TDirCase DirCases[] = {
    {"<p>a",                                      "a:auto"},
    {"<html dir=\"rtl\"><body><p>a<p>b",           "a:rtl b:rtl"},
    {"<html dir=rtl>a",                            "a:rtl"},
    {"<body dir=RTL>a",                            "a:rtl"},
    {"<div dir=\"rtl\">a</div>b",                  "a:rtl b:auto"},
    {"<p dir=\"rtl\">a<p>b",                       "a:rtl b:auto"},
    {"<html dir=rtl><p dir=ltr>a<p>b",             "a:ltr b:rtl"},
    {"<div dir=rtl><p dir=auto>a</div>",           "a:auto"},
    {"<p dir=sideways>a",                          "a:auto"},
};
// clang-format on

TEST(TextDirection, SectionsKeepTheDirAttribute)
{
    for (const TDirCase& c : DirCases) {
        SCOPED_TRACE(c.Page);
        TParsedPage page;
        page.Parse(c.Page);
        EXPECT_EQ(SectionDirections(page.Doc.Document), c.Directions);
    }
}

TEST(TextDirection, RightToLeftParagraphOfLatinTextIsPlacedAtTheRight)
{
    TParsedPage page;
    page.Parse("<p dir=\"rtl\">abc!");
    page.Doc.LayOut(200);
    const TSection* paragraph = nullptr;
    for (int i = 0; i < page.Doc.Document.Count() && paragraph == nullptr; ++i)
        if (const auto* section = dynamic_cast<const TSection*>(page.Doc.Document.Items(i));
            section != nullptr && section->Buff.find("abc") != std::string::npos)
            paragraph = section;
    ASSERT_NE(paragraph, nullptr);
    ASSERT_EQ(paragraph->Lines.size(), 1u);
    // 4 characters of 6 pixels end at the right edge of 200.
    EXPECT_EQ(paragraph->Lines.front().LineIndent, 200 - 24 - 1);
}

} // namespace
} // namespace morvel::htmlview::testing
