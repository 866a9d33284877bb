// Constructs that real manuals are full of (Texinfo and DocBook output,
// hand-written references): one small page each, checked through the dump.
#include "parser_fixture.h"

#include <gtest/gtest.h>

namespace morvel::htmlview::testing {
namespace {

// One parametrised construct case. Lines must appear in the dump in order, as in the parser dump
// cases. Each Absent entry, which may be several lines joined by line ends, must not occur
// anywhere as whole consecutive lines.
struct TConstructCase {
    // Printed with every failure message, both for a missing line and for an unexpected one.
    const char* Name;
    std::string Html;
    std::vector<std::string> Lines;  // in this order, indentation included
    std::vector<std::string> Absent; // lines (runs of lines) that must not be there
};

// clang-format off
const TConstructCase ConstructCases[] = {
    // Monospace is drawn at 10/12 of the size in force, as PRE is at 10
    // points in 12-point text; a browser draws it at about 0.8.
    {"CODE in body text is drawn at 10 points", "<p>a <code>f()</code> b",
        {"    Font @0 \"Serif\" 12 #000000", "    Font @2 \"Mono\" 10 #000000 pre", "    Font @5 \"Serif\" 12 #000000"},
        {"    Font @2 \"Mono\" 12 #000000 pre"}},
    {"CODE in a heading stays heading-sized", "<h2>T <code>f()</code> e</h2>",
        {"    Font @0 \"Serif\" 18 bold #000000", "    Font @2 \"Mono\" 15 bold #000000 pre",
         "    Font @5 \"Serif\" 18 bold #000000", "    Text \"T f() e\""}, {"    Font @2 \"Mono\" 10 bold #000000 pre"}},
    {"TT under FONT SIZE scales that size", "<font size=5>a<tt>b</tt>c</font>d",
        {"    Font @1 \"Mono\" 15 #000000 pre", "    Font @2 \"Serif\" 18 #000000", "    Font @3 \"Serif\" 12 #000000"},
        {}},
    {"KBD and SAMP in H3", "<h3><kbd>k</kbd> <samp>s</samp></h3>",
        {"    Font @0 \"Mono\" 12 bold #000000 pre", "    Font @2 \"Mono\" 12 bold #000000 pre"}, {}},
    {"code inside code keeps its size", "<code>a<tt>b</tt></code>",
        {"    Font @0 \"Mono\" 10 #000000 pre", "    Text \"ab\""}, {"    Font @1 \"Mono\" 8 #000000 pre"}},
    {"PRE keeps its own size", "<h1><pre>p</pre></h1>", {"    Font @0 \"Mono\" 10 bold #000000 pre"}, {}},

    // A listing is a paragraph's space apart from what is around it.
    {"a paragraph after a listing", "<p>before</p><pre>code</pre><p>after</p>",
        {"    Text \"before\"", "  ParagraphSpace", "    Text \"code\"", "  ParagraphSpace", "  Section justify=1 level=0",
         "    Text \"after\""}, {}},
    {"text right before and after a listing", "before<pre>code</pre>after",
        {"    Text \"before\"", "  ParagraphSpace", "  PreFormated justify=1 level=0", "    Text \"code\"",
         "  ParagraphSpace", "    Text \"after\""}, {}},
    {"two listings in a row are one space apart", "<pre>a</pre><pre>b</pre>",
        {"    Text \"a\"", "  ParagraphSpace", "  PreFormated justify=1 level=0", "    Text \"b\""},
        {"    Text \"a\"\n  ParagraphSpace\n  ParagraphSpace"}},
    // The line end after the start tag is not text; one before /PRE makes
    // no empty line.
    {"the line end after PRE is dropped", "<pre>\ncode\n</pre>",
        {"  PreFormated justify=1 level=0", "    Text \"code\"", "  ParagraphSpace"},
        {"  PreFormated justify=1 level=0\n    Font @0 \"Mono\" 10 #000000 pre\n  PreFormated",
         "    Text \"code\"\n  PreFormated justify=1 level=0"}},
    {"a blank line in a listing stays", "<pre>one\n\nthree</pre>",
        {"    Text \"one\"", "  PreFormated justify=1 level=0", "    Font @0 \"Mono\" 10 #000000 pre",
         "  PreFormated justify=1 level=0", "    Text \"three\""}, {}},
    {"a second line end after PRE is a blank line", "<pre>\n\ncode</pre>",
        {"  PreFormated justify=1 level=0", "    Font @0 \"Mono\" 10 #000000 pre", "  PreFormated justify=1 level=0",
         "    Text \"code\""}, {}},
    {"an anchor on the last line of a listing", "<pre>a\n<a name=end></a></pre>",
        {"    Text \"a\"", "  PreFormated justify=1 level=0"}, {}},

    // Entities: hexadecimal references and the HTML 4 set.
    {"hexadecimal references, either x", "&#x3C;Buffer>&#X26;&#x00e9;&#x41 z",
        {"    Text \"<Buffer>&\\xE9A z\""}, {}},
    {"a seventh hexadecimal digit makes the entity text", "&#x1234567;", {"    Text \"&#x1234567;\""}, {}},
    {"a hexadecimal reference in an attribute", "<a href=\"a&#x26;b\">l</a>",
        {"    Font @0 \"Serif\" 12 underline #0000FF link=\"a&b\""}, {}},
    {"HTML 4 names that Windows-1252 holds are its bytes", "&ldquo;q&rdquo;&mdash;&bull;&euro;&lsquo;&rsquo;&ndash;",
        {"    Text \"\\x93q\\x94\\x97\\x95\\x80\\x91\\x92\\x96\""}, {"    Font @1 \"Serif\" 12 #000000 charset=65001"}},
    {"an arrow in an 8-bit page is a UTF-8 run of its own", "a&rarr;b",
        {"    Font @0 \"Serif\" 12 #000000", "    Font @1 \"Serif\" 12 #000000 charset=65001",
         "    Font @4 \"Serif\" 12 #000000", "    Text \"a\\xE2\\x86\\x92b\""}, {}},
    {"eight letters: the longest HTML 4 name", "&thetasym;&alefsym;", {"    Text \"\\xCF\\x91\\xE2\\x84\\xB5\""}, {}},
    {"a ninth letter makes the name text", "&thetasymx;", {"    Text \"&thetasymx;\""}, {}},
    {"a numeric code past Windows-1252 shows as itself", "&#8658;&#x1F600;",
        {"    Text \"\\xE2\\x87\\x92\\xF0\\x9F\\x98\\x80\""}, {}},
    {"a Greek font charset shows a Latin-1 entity as itself",
        "<meta charset=windows-1252><meta http-equiv=content-type content='text/html; charset=windows-1253'>"
        "&eacute;\xE1",
        {"    Font @0 \"Serif\" 12 #000000 charset=65001", "    Font @2 \"Serif\" 12 #000000 charset=161",
         "    Text \"\\xC3\\xA9\\xE1\""}, {}},
    {"a UTF-8 page takes the HTML 4 names as UTF-8", "<meta charset=utf-8>&ldquo;&rarr;",
        {"    Text \"\\xE2\\x80\\x9C\\xE2\\x86\\x92\""}, {}},
    {"a link keeps its run around a UTF-8 entity", "<a href=x>a&rarr;b</a>",
        {"    Font @1 \"Serif\" 12 underline #0000FF charset=65001 link=\"x\"",
         "    Font @4 \"Serif\" 12 underline #0000FF link=\"x\""}, {}},

    // An end tag pops only what its start tag pushed.
    {"an anchor without HREF in a heading", "<h1><a name=x></a>Title</h1>",
        {"  HeadingSpace 1", "    Font @0 \"Serif\" 24 bold #000000", "    Text \"Title\""}, {}},
    {"an end tag without its start tag pops nothing", "<font size=5>a</tt></code></big></a>b</font>c",
        {"    Font @0 \"Serif\" 18 #000000", "    Font @2 \"Serif\" 12 #000000", "    Text \"abc\""}, {}},
    {"/H without H adds no heading space", "<b>x</h2>y", {"    Text \"xy\""}, {"  HeadingSpace 2"}},
    {"/A closes what was left open inside the link", "<a href=q><code>c</a>d",
        {"    Font @0 \"Mono\" 10 underline #0000FF pre link=\"q\"", "    Font @1 \"Serif\" 12 #000000"}, {}},
    {"end tags in a table leave the fonts around it", "<font size=5><table><td></font>x</table>y",
        {"          Font @0 \"Serif\" 18 #000000", "    Font @0 \"Serif\" 18 #000000", "    Text \"y\""}, {}},
    {"/FONT in PRE does not pop the PRE font", "<pre>a</font>b</pre>",
        {"    Font @0 \"Mono\" 10 #000000 pre", "    Text \"ab\""}, {"    Font @1 \"Serif\" 12 #000000"}},

    // Every item of a list keeps its bullet or number.
    {"DIV inside an item", "<ul><li>one<div>x</div><li>two<li>three</ul>",
        {"  UListItem justify=1 level=1", "    Text \"one\"", "  Section justify=1 level=1", "    Text \"x\"",
         "  UListItem justify=1 level=1", "    Text \"two\"", "  UListItem justify=1 level=1", "    Text \"three\""}, {}},
    {"CENTER and P inside numbered items", "<ol><li>a<center>c</center><li>b<p>p</p><li>c</ol>",
        {"  OListItem number=1 style=1 justify=1 level=1", "  Section justify=2 level=1", "    Text \"c\"",
         "  OListItem number=2 style=1 justify=1 level=1", "    Text \"p\"",
         "  OListItem number=3 style=1 justify=1 level=1", "    Text \"c\""}, {}},
    {"an unclosed DIV ends at the next item", "<ul><li><div>a<li>b</div></ul>after",
        {"    Text \"a\"", "  UListItem justify=1 level=1", "    Text \"b\"", "  Section justify=1 level=0",
         "    Text \"after\""}, {}},
    {"DIV inside a definition", "<dl><dt>t<dd><div>d</div><dt>u</dl>",
        {"  DListItem justify=1 level=0", "  DListItem justify=1 level=1", "    Text \"d\"",
         "  DListItem justify=1 level=0", "    Text \"u\""}, {}},
    {"a list inside a DIV inside an item", "<ul><li><div><ul><li>in</ul></div><li>out</ul>",
        {"  UListItem justify=1 level=2", "    Text \"in\"", "  UListItem justify=1 level=1", "    Text \"out\""}, {}},

    // A TAB in PRE moves on to the next multiple of eight columns.
    {"tabs line up on eight columns", "<pre>a\tb\n12345678\tx\n\tz</pre>",
        {"    Text \"a       b\"", "    Text \"12345678        x\"", "    Text \"        z\""}, {}},
    {"an entity takes one column", "<pre>&lt;\ty</pre>", {"    Text \"<       y\""}, {}},
    {"a UTF-8 character takes one column", "<meta charset=utf-8><pre>\xC3\xA4\tb</pre>",
        {"    Text \"\\xC3\\xA4       b\""}, {}},
    {"a line starts again after BR", "<pre>abc<br>\tx</pre>", {"    Text \"abc\"", "    Text \"        x\""}, {}},
    {"a TAB inside a tag is a blank", "<pre><b\tclass=x>a</b>\tb</pre>",
        {"    Font @0 \"Mono\" 10 bold #000000 pre", "    Text \"a       b\""}, {}},

    // An end tag restores the style in force at its start tag.
    {"VAR inside EM", "<em>f(<var>x</var>, y)</em>z",
        {"    Font @3 \"Serif\" 12 italic #000000", "    Font @7 \"Serif\" 12 #000000"},
        {"    Font @3 \"Serif\" 12 #000000"}},
    {"misnested B and I", "<b>a<i>b</b>c</i>d",
        {"    Font @1 \"Serif\" 12 bold italic #000000", "    Font @2 \"Serif\" 12 italic #000000",
         "    Font @3 \"Serif\" 12 #000000"}, {}},
    {"/B without B leaves a header cell bold", "<table><th>a</b>b</table>",
        {"          Font @0 \"Serif\" 12 bold #000000", "          Text \"ab\""},
        {"          Font @1 \"Serif\" 12 #000000"}},
    {"/B in a cell does not end a B around the table", "<b><table><td>x</b>y</table>z",
        {"          Font @0 \"Serif\" 12 bold #000000", "          Text \"xy\"", "    Font @0 \"Serif\" 12 bold #000000",
         "    Text \"z\""}, {"          Font @1 \"Serif\" 12 #000000"}},

    // Style sheets are never shown.
    {"a style sheet", "<style>p{color:red}</style>x", {"    Text \"x\""}, {}},
    {"a style sheet in a comment, upper case", "<STYLE type=\"text/css\"><!-- a {x} --></STYLE>x<style>b</style>y",
        {"    Text \"xy\""}, {}},
    {"tags in a style sheet are text of it", "<style>a<b>c</b></style>x",
        {"    Font @0 \"Serif\" 12 #000000", "    Text \"x\""}, {"    Font @0 \"Serif\" 12 bold #000000"}},
    {"a style sheet left open runs to the end", "x<style>y", {"    Text \"x\""}, {"    Text \"xy\""}},
};
// clang-format on

class ParserConstruct : public ::testing::TestWithParam<TConstructCase> {};

// Checks the required lines with the same in-order test as the parser dump cases, then checks each
// forbidden run. A case with an empty Absent only does the first check.
TEST_P(ParserConstruct, ShowsAsABrowserWould)
{
    // Each instance receives one ConstructCases entry.
    const TConstructCase& c = GetParam();
    TParsedPage page;
    // Every case parses with a fresh TParsedPage, so nothing carries over from the previous case.
    const std::string dump = page.Parse(c.Html);
    std::string missing;
    // Worked through for "CODE in body text": 12-point text times 10/12 gives the Mono 10 at @2
    // that Lines asks for, while Absent forbids Mono 12 at the same place. In an H2 the same rule
    // gives 18 × 10/12 = 15.
    EXPECT_TRUE(HasLinesInOrder(dump, c.Lines, missing)) << c.Name << "\nmissing: " << missing << "\n" << dump;
    // An absent entry is one or more whole lines, next to each other.
    const std::string lines = "\n" + dump + "\n";
    // With a line end added before the first line and after the last, "\n" + absent + "\n" matches
    // only whole lines. So "    Text \"a\"" cannot match inside "    Text \"ab\"", and the first
    // and last dump lines can still match.
    for (const std::string& absent : c.Absent)
        EXPECT_EQ(lines.find("\n" + absent + "\n"), std::string::npos) << c.Name << "\nunexpected: " << absent << "\n"
                                                                       << dump;
}

// Makes one test per ConstructCases entry, named by index under the Pages prefix.
INSTANTIATE_TEST_SUITE_P(Pages, ParserConstruct, ::testing::ValuesIn(ConstructCases));

TEST(ParserConstructs, ABlankBetweenParagraphsIsNoContent)
{
    // Texinfo puts an index anchor between paragraphs; the blank after it
    // must not count as text of a paragraph, which would double the space.
    TParsedPage page;
    // DumpLines splits the dump into its lines, so std::count below compares whole lines,
    // indentation included.
    const std::vector<std::string> lines = DumpLines(page.Parse("<p>a</p>\n<span id=x></span>\n<p>b"));
    // The count must be exactly two, matched as whole lines with their two-space indent.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "  ParagraphSpace"), 2);
}

} // namespace
} // namespace morvel::htmlview::testing
