// The parser on the test thread: pages to document dumps.
#include "parser_fixture.h"

#include "htmlview/forms/form.h"
#include "htmlview/forms/form_controls.h"
#include "htmlview/layout/section.h"

#include <gtest/gtest.h>

namespace morvel::htmlview::testing {
namespace {

// One parametrised parser case. Name only labels a failure, Html is parsed from scratch by a new
// TParsedPage, and every entry of Lines must appear in the dump in the listed order.
struct TDumpCase {
    const char* Name;
    const char* Html;
    std::vector<std::string> Lines; // in this order, indentation included
};

// clang-format off
const TDumpCase DumpCases[] = {
    {"entities between & and ; give their characters", "a&amp;b&lt;c&gt;d",
        {"    Text \"a&b<c>d\""}},
    {"hellip gives three characters", "x&hellip;y", {"    Text \"x...y\""}},
    {"numeric entity 8364 gives the Windows-1252 euro", "&#8364;", {"    Text \"\\x80\""}},
    {"an unknown entity stays as typed", "&foo; &bar", {"    Text \"&foo; &bar\""}},
    {"a seventh letter makes a name text", "&abcdefg;", {"    Text \"&abcdefg;\""}},
    {"a sixth digit makes a number text", "&#123456;", {"    Text \"&#123456;\""}},
    {"numeric 9 is a blank, low codes stay as typed", "a&#9;b&#1;", {"    Text \"a b&#1;\""}},
    {"no entity becomes an object marker", "&#2;&#4;&#5;&#6;&#7;", {"    Text \"&#2;&#4;&#5;&#6;&#7;\""}},
    {"control bytes in text are dropped", "a\x04" "b\x02" "c", {"    Text \"abc\""}},
    {"blanks and line ends fold into one blank", "a  \r\n\t b", {"    Text \"a b\""}},
    {"two P in a row add one paragraph space", "x<p><p>y",
        {"    Text \"x\"", "  ParagraphSpace", "  Section justify=1 level=0", "    Text \"y\""}},
    {"P ALIGN sets the section's justification", "<p align=center>c", {"  Section justify=2 level=0"}},
    {"H3 gives bold 14-point text between heading spaces", "<h3>Head</h3>",
        {"  HeadingSpace 3", "    Font @0 \"Serif\" 14 bold #000000", "    Text \"Head\"", "  HeadingSpace 3"}},
    {"FONT SIZE=+2 under base 3 gives size 5 (18 points)", "a<font size=+2>b</font>c",
        {"    Font @1 \"Serif\" 18 #000000", "    Font @2 \"Serif\" 12 #000000"}},
    {"FONT COLOR and FACE", "<font color=red face=' Sans , Serif'>x",
        {"    Font @0 \"Sans\" 12 #FF0000"}},
    {"B and I add style bits", "<b>b<i>bi</b>i",
        {"    Font @0 \"Serif\" 12 bold #000000", "    Font @1 \"Serif\" 12 bold italic #000000",
         "    Font @3 \"Serif\" 12 italic #000000"}},
    {"TT uses the pre-formatted font at 10/12 of the size in force", "<tt>m</tt>",
        {"    Font @0 \"Mono\" 10 #000000 pre"}},
    {"BIG takes the next size step", "<big>x</big>", {"    Font @0 \"Serif\" 14 #000000"}},
    {"SMALL at size 1 stays at size 1", "<font size=1><small>x", {"    Font @0 \"Serif\" 8 #000000"}},
    {"SUP marks the run and shrinks it", "a<sup>2</sup>", {"    Font @1 \"Serif\" 9 #000000 sup"}},
    {"OL START and TYPE number the items", "<ol start=3 type=A><li>one<li>two</ol>",
        {"  OListItem number=3 style=A justify=1 level=1", "    Text \"one\"",
         "  OListItem number=4 style=A justify=1 level=1", "    Text \"two\""}},
    {"nested lists go one level deeper and come back", "<ul><li>a<ul><li>b</ul><li>c</ul>",
        {"  UListItem justify=1 level=1", "  UListItem justify=1 level=2", "  UListItem justify=1 level=1"}},
    {"UL PLAIN makes plain items", "<ul plain><li>a</ul>", {"  UListItem plain justify=1 level=1"}},
    {"DT is one level less deep than DD", "<dl><dt>t<dd>d</dl>",
        {"  DListItem justify=1 level=0", "  DListItem justify=1 level=1"}},
    {"a P right after LI is dropped", "<ol><li><p>x</ol>",
        {"  OListItem number=1 style=1 justify=1 level=1", "    Text \"x\""}},
    {"LI outside a list makes a list item", "<li>x", {"  UListItem justify=1 level=1", "    Text \"x\""}},
    {"a table with unclosed cells makes one row of two", "<table><tr><td>a<td>b</table>after",
        {"  Table rows=1 justify=1 level=0", "    Row", "      Cell colspan=1 rowspan=1 valign=1",
         "          Text \"a\"", "      Cell colspan=1 rowspan=1 valign=1", "          Text \"b\"",
         "  Section justify=1 level=0", "    Text \"after\""}},
    {"a P at the start of a cell adds no space", "<table><td><p>x</table>",
        {"      Cell colspan=1 rowspan=1 valign=1", "        Section justify=1 level=0", "          Text \"x\""}},
    {"TH is bold and centred", "<table><th>h</table>",
        {"        Section justify=2 level=0", "          Font @0 \"Serif\" 12 bold #000000"}},
    {"row ALIGN and VALIGN are the cells' defaults", "<table><tr align=right valign=top><td>x</table>",
        {"      Cell colspan=1 rowspan=1 valign=0", "        Section justify=3 level=0"}},
    {"text between cells goes before the table", "<table>pre<tr><td>x</table>",
        {"    Text \"pre\"", "  Table rows=1 justify=1 level=0"}},
    {"a caption may go below", "<table><caption align=bottom>cap</caption><td>x</table>",
        {"    Caption bottom", "        Text \"cap\""}},
    {"nested tables", "<table><td><table><td>in</table></table>",
        {"  Table rows=1 justify=1 level=0", "        Table rows=1 justify=1 level=0", "                Text \"in\""}},
    {"the end tag of LI is skipped as unknown", "a</li>b", {"    Text \"ab\""}},
    {"CENTER centres and restores", "<center>c</center>l",
        {"  Section justify=2 level=0", "    Text \"c\"", "  Section justify=1 level=0", "    Text \"l\""}},
    {"DIV ALIGN=right", "<div align=right>r</div>", {"  Section justify=3 level=0", "    Text \"r\""}},
    {"HR takes its attributes", "<hr size=5 width=50% align=left noshade>",
        {"  HorzLine size=5 width=50% align=1 noshade"}},
    {"BR keeps the justification and takes CLEAR", "<p align=right>a<br clear=all>b",
        {"    Text \"a\"", "  Section justify=3 level=0 clear=3", "    Text \"b\""}},
    {"IMG adds an image character", "a<img src=p.gif align=left>", {"    Text \"a\\x04\"", "    Image @1 src=\"p.gif\" align=3"}},
    {"NOBR turns blanks into no-break spaces", "<nobr>a b</nobr>", {"    Text \"a\\xA0b\""}},
    {"links take the link colour and underline", "<a href=q.htm target=f>l</a>x",
        {"    Font @0 \"Serif\" 12 underline #0000FF link=\"q.htm\" target=\"f\"", "    Font @1 \"Serif\" 12 #000000"}},
    {"BODY colours", "<body bgcolor=#00ff00 text=blue link=red background=bg.gif>x",
        {"Document background=#00FF00 text=#0000FF link=#FF0000", "  BackgroundImage \"bg.gif\""}},
    {"PRE keeps blanks, one section per line", "<pre>a  b\n c</pre>d",
        {"  PreFormated justify=1 level=0", "    Text \"a  b\"", "  PreFormated justify=1 level=0", "    Text \" c\"",
         "    Text \"d\""}},
    {"PRE takes B and BR", "<pre>a<b>b</b><br>c</pre>",
        {"    Font @1 \"Mono\" 10 bold #000000 pre", "    Text \"ab\"", "    Text \"c\""}},
    {"PRE takes links, fonts, pictures and maps as running text does, and ends no TT it did not start",
        "<pre><a href=q.htm>l</a><font color=red>r</font></tt>t<img src=p.gif><map name=m><area coords=0,0,5,5 href=a></map></pre>",
        {"    Font @0 \"Mono\" 10 underline #0000FF pre link=\"q.htm\"", "    Font @1 \"Mono\" 10 #FF0000 pre",
         "    Font @2 \"Mono\" 10 #000000 pre", "    Text \"lrt\\x04\"", "    Image @3 src=\"p.gif\" align=2",
         "  Map \"M\" areas=1"}},
    {"a BLOCKQUOTE in a list item nests one level deeper", "<ul><li>a<blockquote>q</blockquote><li>b</ul>",
        {"  UListItem justify=1 level=1", "  Section justify=1 level=2", "    Text \"q\"", "  UListItem justify=1 level=1"}},
    {"a comment is skipped", "a<!-- <b>b</b> -->c", {"    Font @0 \"Serif\" 12 #000000", "    Text \"ac\""}},
    {"a comment ends at -- then blanks then >", "a<!-- x -- y --  >c", {"    Text \"ac\""}},
    {"a declaration is skipped", "<!DOCTYPE html>a", {"    Text \"a\""}},
    {"a page that ends inside a comment keeps what came before", "abc<!-- xyz", {"    Text \"abc\""}},
    {"a Ctrl-Z ends the text", "ab\x1A" "cd", {"    Text \"ab\""}},
    {"a MAP joins the map list at /MAP", "<map name=m><area shape=rect coords=0,0,5,5 href=a></map>",
        {"  Map \"M\" areas=1"}},
    {"a MAP without its end is dropped", "<map name=m><area shape=rect coords=0,0,5,5 href=a>", {}},
    {"< without a name is text", "a < b <1", {"    Text \"a < b <1\""}},
};
// clang-format on

class ParserDump : public ::testing::TestWithParam<TDumpCase> {};

TEST_P(ParserDump, HasTheExpectedLines)
{
    // Each instance gets one entry of DumpCases through GetParam.
    const TDumpCase& c = GetParam();
    TParsedPage page;
    // Parse returns the document dump as text, with one item per line and nesting shown by
    // indentation.
    const std::string dump = page.Parse(c.Html);
    std::string missing;
    // On failure the message gives the case name, the line reported back through missing, and the
    // whole dump, so the difference can be read off directly.
    EXPECT_TRUE(HasLinesInOrder(dump, c.Lines, missing)) << c.Name << "\nmissing: " << missing << "\n" << dump;
}

// Makes one test per DumpCases entry. gtest names the instances by index under the Pages prefix.
INSTANTIATE_TEST_SUITE_P(Pages, ParserDump, ::testing::ValuesIn(DumpCases));

TEST(Parser, MapWithoutEndIsNotKept)
{
    TParsedPage page;
    page.Parse("<map name=m><area coords=0,0,5,5 href=a>");
    // Checks the map list directly, because the dump case for the same page can only show a
    // missing map by listing no lines.
    EXPECT_EQ(page.Doc.Document.MapList.Count(), 0);
}

TEST(Parser, EntitiesCarryTheSourcePositionOfTheAmpersand)
{
    TParsedPage page;
    page.Parse("ab&lt;&hellip;");
    // The whole text sits in the first item, a section whose Buff holds the characters after
    // entity decoding.
    auto* section = dynamic_cast<TSection*>(page.Doc.Document.Items(0));
    ASSERT_NE(section, nullptr);
    ASSERT_EQ(section->Buff, "ab<...");
    // "<" at 2, the three dots of hellip count up from 6.
    EXPECT_EQ(section->DocToSourcePos(2), 2);
    // In the source "ab&lt;&hellip;", &lt; spans 2 to 5 and &hellip; starts at 6, so the first
    // dot, at document position 3, maps to 6.
    EXPECT_EQ(section->DocToSourcePos(3), 6);
    // The third dot, at 5, maps to 8. The dots count up one source position each from the
    // ampersand, even though the entity is eight characters long.
    EXPECT_EQ(section->DocToSourcePos(5), 8);
}

TEST(Parser, TitleBaseAndMeta)
{
    TParsedPage page;
    page.Parse("<title>The  Title</title><base href='http://h/d/' target=_top>"
               "<meta http-equiv=refresh name=n content='0; url=x.htm'>");
    // The two blanks inside the title fold into one.
    EXPECT_EQ(page.Parser.Title, "The Title");
    EXPECT_EQ(page.Parser.BaseHref, "http://h/d/");
    EXPECT_EQ(page.Parser.BaseTarget, "_top");
    // The meta tag goes to the host as a single call, recorded as http-equiv, name and content
    // joined by bars.
    EXPECT_EQ(page.Events.Calls, std::vector<std::string>{"Meta refresh|n|0; url=x.htm"});
}

TEST(Parser, MetaCharsetAppliesOnlyForTheViewer)
{
    // The same page is parsed once as the viewer and once not; only the viewer run may differ in
    // the dump.
    for (const bool viewer : {true, false}) {
        TParsedPage page;
        page.Events.Viewer = viewer;
        // A page declared 8-bit: a later content type sets the font charset.
        const std::string dump = page.Parse(
            "<meta charset=windows-1252><meta http-equiv=Content-Type content='text/html; charset=windows-1251'>x");
        // The font charset number appears in the dump only in the viewer run.
        EXPECT_EQ(dump.find("charset=204") != std::string::npos, viewer) << dump;
    }
}

TEST(Parser, BodyMarginsGoToTheViewerClamped)
{
    TParsedPage page;
    page.Parse("<body marginwidth=500 marginheight=7>x");
    // A margin width of 500 is clamped to 200, while a height of 7 is within range and passes
    // unchanged.
    EXPECT_EQ(page.Events.MarginWidth, 200);
    EXPECT_EQ(page.Events.MarginHeight, 7);
}

TEST(Parser, AnchorsAreUpperCasedWithoutHash)
{
    TParsedPage page;
    page.Parse("<a name=top>t</a><p><a name='#Sec'>s</a><a name=top>again</a>");
    // Three anchors give two entries. Names are upper-cased and a leading hash is dropped, so
    // "top" twice is one key.
    ASSERT_EQ(page.Anchors.size(), 2u);
    ASSERT_TRUE(page.Anchors.count("TOP"));
    ASSERT_TRUE(page.Anchors.count("SEC"));
    // The first of equal names wins.
    EXPECT_EQ(page.Anchors["TOP"], page.Doc.Document.Items(0));
    // The second section holds the text of both the SEC anchor and the repeated top anchor after
    // it.
    EXPECT_EQ(page.Anchors["SEC"]->Buff, "sagain");
}

TEST(Parser, BaseFontAfterContentChangesOnlyLaterRelativeSizes)
{
    TParsedPage page;
    // Worked through: x is in 12-point text. BASEFONT 5 leaves y in the font already in force, but
    // FONT SIZE=+1 after it counts from 5, giving size 6 at 24 points for z. /FONT then returns to
    // 12.
    const std::string dump = page.Parse("<p>x<basefont size=5>y<font size=+1>z</font>");
    std::string missing;
    EXPECT_TRUE(
        HasLinesInOrder(dump,
                        {"  ParagraphSpace", "    Font @0 \"Serif\" 12 #000000", "    Font @2 \"Serif\" 24 #000000",
                         "    Font @3 \"Serif\" 12 #000000", "    Text \"xyz\""},
                        missing))
        << missing << "\n"
        << dump;
}

TEST(Parser, BaseFontOnAnEmptyDocumentChangesTheFont)
{
    TParsedPage page;
    // With nothing parsed yet, BASEFONT size 1 changes the current font itself, so x is drawn at 8
    // points.
    const std::string dump = page.Parse("<basefont size=1>x");
    EXPECT_NE(dump.find("Font @0 \"Serif\" 8 #000000"), std::string::npos) << dump;
}

TEST(Parser, ScriptGoesToTheHandlerWithLineEndsAsCrLf)
{
    TParsedPage page;
    page.Events.ScriptHandler = true;
    // The handler gets the script text raw. The "<" and the comment markers inside are not parsed,
    // and the end tag is found regardless of case.
    const std::string dump = page.Parse("<script language=js name=s>if (a<b) x();\n<!-- y --></SCRIPT>after");
    // The call records name, language and text joined by bars. The single line end in the source
    // comes out as CR LF.
    EXPECT_EQ(page.Events.Calls, std::vector<std::string>{"Script s|js|if (a<b) x();\r\n<!-- y -->"});
    EXPECT_NE(dump.find("Text \"after\""), std::string::npos) << dump;
}

TEST(Parser, ScriptWithoutHandlerIsSkipped)
{
    TParsedPage page;
    const std::string dump = page.Parse("<script>document.write('<b>x</b>')</script>after");
    EXPECT_TRUE(page.Events.Calls.empty());
    // Without a handler the script body is skipped unparsed, so its B tag makes no bold font.
    EXPECT_EQ(dump.find("bold"), std::string::npos) << dump;
    EXPECT_NE(dump.find("Text \"after\""), std::string::npos) << dump;
}

TEST(Parser, CommandCommentIncludesTextOnce)
{
    TParsedPage page;
    page.Events.IncludeHandler = true;
    // The included text has a command comment of its own. It is parsed as page text, but no second
    // handler call results.
    page.Events.IncludeText = "<b>in</b><!--#again x=1-->";
    const std::string dump = page.Parse("a<!--#include file=\"f.htm\" virtual=v -->b");
    ASSERT_EQ(page.Events.Calls.size(), 1u);
    // Attribute names are upper-cased and each value is quoted, whether or not it was quoted in
    // the page.
    EXPECT_EQ(page.Events.Calls[0], "Include include FILE=\"f.htm\" VIRTUAL=\"v\"");
    // The included "in" lands between a and b. The B tags around it make fonts rather than text.
    EXPECT_NE(dump.find("Text \"ainb\""), std::string::npos) << dump;
}

TEST(Parser, CommandCommentWithoutHandlerIsAComment)
{
    TParsedPage page;
    const std::string dump = page.Parse("a<!--#include file=f -->b");
    EXPECT_TRUE(page.Events.Calls.empty());
    // Without an include handler the command comment is dropped like any other comment.
    EXPECT_NE(dump.find("Text \"ab\""), std::string::npos) << dump;
}

TEST(Parser, BackgroundSoundGoesToTheHandler)
{
    TParsedPage page;
    page.Events.SoundHandler = true;
    page.Parse("<bgsound src=a.wav><bgsound src=b.wav loop=3><bgsound>");
    // LOOP defaults to 1, and a BGSOUND with no SRC makes no call.
    EXPECT_EQ(page.Events.Calls, (std::vector<std::string>{"Sound a.wav 1", "Sound b.wav 3"}));
}

TEST(Parser, DeepNestingEndsWithoutExhaustingTheStack)
{
    // Each opener is repeated 20000 times and never closed. The parse must still finish and keep
    // the text that follows them.
    for (const std::string open : {"<div>", "<ul>", "<table><td>", "<center>", "<blockquote>"}) {
        std::string html;
        for (int i = 0; i < 20000; ++i)
            html += open;
        html += "x";
        TParsedPage page;
        const std::string dump = page.Parse(html);
        EXPECT_NE(dump.find("Text \"x\""), std::string::npos) << open;
    }
}

TEST(Parser, FontStackNeverPopsBelowTheBaseFontNorGrowsPast25)
{
    // The leading end tags have no start tags, so they pop nothing and a stays at 12 points.
    std::string html = "</font></font></tt></big></a></h1>a";
    for (int i = 0; i < 40; ++i)
        html += "<font size=7>";
    html += "b";
    // Sixty ends meet forty starts. The extra twenty pop nothing, and c returns to the 12-point
    // base rather than going below it.
    for (int i = 0; i < 60; ++i)
        html += "</font>";
    html += "c";
    TParsedPage page;
    const std::string dump = page.Parse(html);
    std::string missing;
    // Size 7 gives 36 points for b, and c's run at @2 is back at 12.
    EXPECT_TRUE(HasLinesInOrder(dump,
                                {"    Font @0 \"Serif\" 12 #000000", "    Font @1 \"Serif\" 36 #000000",
                                 "    Font @2 \"Serif\" 12 #000000", "    Text \"abc\""},
                                missing))
        << missing << "\n"
        << dump;
}

TEST(Parser, PlainTextMakesOneSectionPerLine)
{
    TParsedPage page;
    // Plain text keeps tags and entities as typed. Each line end starts a PreFormated section, so
    // the empty line between the two CR LF pairs is a section of its own. The control byte between
    // x and y is dropped.
    const std::string dump = page.ParsePlain("<b>a</b> &amp;\r\n\r\nx\x04y");
    std::string missing;
    EXPECT_TRUE(HasLinesInOrder(dump,
                                {"  PreFormated justify=1 level=0", "    Font @0 \"Mono\" 10 #000000 pre",
                                 "    Text \"<b>a</b> &amp;\"", "  PreFormated justify=1 level=0",
                                 "  PreFormated justify=1 level=0", "    Text \"xy\""},
                                missing))
        << missing << "\n"
        << dump;
}

TEST(Parser, ParserIsReusedForTheNextPage)
{
    TParsedPage page;
    page.Parse("<title>one</title><table><td>x");
    // The document and anchors are reset between pages, while the parser object itself is kept.
    page.Doc.Document.ResetDocument();
    page.Anchors.clear();
    const std::string dump = page.Parse("two");
    // The first page's title does not carry over, and its unclosed table does not swallow the new
    // text.
    EXPECT_EQ(page.Parser.Title, "");
    EXPECT_NE(dump.find("Text \"two\""), std::string::npos) << dump;
}

} // namespace
} // namespace morvel::htmlview::testing

namespace morvel::htmlview::testing {
namespace {

TEST(ParserForms, ControlsJoinTheirFormAndSection)
{
    TParsedPage page;
    const std::string dump =
        page.Parse("<form action=go method=post><input name=x value=v><input type=hidden name=h value=1>"
                   "<select name=s><option selected value=1> One <option>Two</option><option></select>"
                   "<textarea name=t>l1\nl&amp;2\n</TEXTAREA>after</form><input type=checkbox name=c>");
    std::string missing;
    // The text holds one character per visible control; the hidden input adds none. Controls are
    // numbered by that position: x at 0, s at 1, t at 2, "after" at 3 to 7, and the checkbox at 8.
    EXPECT_TRUE(
        HasLinesInOrder(dump,
                        {"    Text \"\\x02\\x02\\x02after\\x02\"", "    Control @0 edit name=\"x\" value=\"v\"",
                         "    Control @1 combo name=\"s\" value=\"\"", "    Control @2 textarea name=\"t\" value=\"\"",
                         "    Control @8 checkbox name=\"c\" value=\"on\""},
                        missing))
        << missing << "\n"
        << dump;
    TSectionList& doc = page.Doc.Document;
    // The checkbox after /FORM goes into a second form of its own.
    ASSERT_EQ(doc.HtmlFormList.size(), 2u);
    EXPECT_EQ(doc.HtmlFormList[0]->FormAction, "go");
    // The first form counts four controls, the hidden input among them, although only three show
    // in the text.
    EXPECT_EQ(doc.HtmlFormList[0]->FormControlObjs.Count(), 4);
    EXPECT_EQ(doc.HtmlFormList[1]->FormControlObjs.Count(), 1);
    // FormControlList runs x, h, s, t in page order, so index 2 is the select.
    auto* select = dynamic_cast<TListBoxFormControlObj*>(doc.FormControlList[2]);
    ASSERT_NE(select, nullptr);
    // The third OPTION has no text and is not kept.
    ASSERT_EQ(select->Options.size(), 2u);
    // Blanks around an option's text are trimmed.
    EXPECT_EQ(select->Options[0].Text, "One");
    EXPECT_EQ(select->Options[0].Value, "1");
    EXPECT_TRUE(select->Options[0].Selected);
    EXPECT_EQ(select->Options[1].Text, "Two");
    auto* area = dynamic_cast<TTextAreaFormControlObj*>(doc.FormControlList[3]);
    ASSERT_NE(area, nullptr);
    // The textarea's lines are split at line ends with entities decoded. The line end before
    // /TEXTAREA adds no empty line.
    EXPECT_EQ(area->InitialLines, (std::vector<std::string>{"l1", "l&2"}));
}

TEST(ParserForms, SelectSizeMakesAListBox)
{
    TParsedPage page;
    const std::string dump = page.Parse("<select size=2><option>a</select><select multiple><option>b</select>");
    // SIZE=2 makes a list box, and so does MULTIPLE with no SIZE.
    EXPECT_NE(dump.find("Control @0 listbox"), std::string::npos) << dump;
    EXPECT_NE(dump.find("Control @1 listbox"), std::string::npos) << dump;
}

} // namespace
} // namespace morvel::htmlview::testing
