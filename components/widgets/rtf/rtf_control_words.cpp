/*
 * A constant table, sorted by name, maps each control word the reader acts on to its action and,
 * for Symbol entries, the character it stands for. FindRtfControlWord finds a name by binary
 * search over it, so the table's order is part of its correctness. The static_assert below rejects
 * an entry put out of place at compile time; otherwise some words would quietly not be found.
 * Several names share an action: \cell and \tab both give a tab, and each underline style listed
 * gives plain underline.
 */
#include "components/widgets/rtf/rtf_control_words.h"

#include <algorithm>
#include <array>

namespace morvel {

namespace {

using A = RtfAction;

// Sorted by name for the binary search (checked below).
// clang-format off
constexpr std::array kControlWords = std::to_array<RtfControlWord>({
    {"annotation",        A::DestSkip,         0},
    {"ansi",              A::Ansi,             0},
    {"ansicpg",           A::CodePage,         0},
    {"atnauthor",         A::DestSkip,         0},
    {"atnid",             A::DestSkip,         0},
    {"author",            A::DestSkip,         0},
    {"b",                 A::Bold,             0},
    {"bin",               A::Binary,           0},
    {"blue",              A::Blue,             0},
    {"bullet",            A::Symbol,           0x2022},
    {"buptim",            A::DestSkip,         0},
    {"cell",              A::Tab,              0},
    {"cf",                A::Color,            0},
    {"colortbl",          A::DestColorTable,   0},
    {"comment",           A::DestSkip,         0},
    {"company",           A::DestSkip,         0},
    {"creatim",           A::DestSkip,         0},
    {"datastore",         A::DestSkip,         0},
    {"deff",              A::DefaultFont,      0},
    {"dibitmap",          A::PictOther,        0},
    {"doccomm",           A::DestSkip,         0},
    {"emdash",            A::Symbol,           0x2014},
    {"emfblip",           A::PictOther,        0},
    {"emspace",           A::Symbol,           0x2003},
    {"endash",            A::Symbol,           0x2013},
    {"enspace",           A::Symbol,           0x2002},
    {"f",                 A::Font,             0},
    {"fi",                A::FirstIndent,      0},
    {"field",             A::DestTransparent,  0},
    {"fldinst",           A::DestSkip,         0},
    {"fldrslt",           A::DestTransparent,  0},
    {"fonttbl",           A::DestFontTable,    0},
    {"footer",            A::DestSkip,         0},
    {"footerf",           A::DestSkip,         0},
    {"footerl",           A::DestSkip,         0},
    {"footerr",           A::DestSkip,         0},
    {"footnote",          A::DestSkip,         0},
    {"fs",                A::FontSize,         0},
    {"ftncn",             A::DestSkip,         0},
    {"ftnsep",            A::DestSkip,         0},
    {"ftnsepc",           A::DestSkip,         0},
    {"generator",         A::DestSkip,         0},
    {"green",             A::Green,            0},
    {"header",            A::DestSkip,         0},
    {"headerf",           A::DestSkip,         0},
    {"headerl",           A::DestSkip,         0},
    {"headerr",           A::DestSkip,         0},
    {"i",                 A::Italic,           0},
    {"info",              A::DestSkip,         0},
    {"jpegblip",          A::PictJpeg,         0},
    {"keywords",          A::DestSkip,         0},
    {"ldblquote",         A::Symbol,           0x201C},
    {"li",                A::LeftIndent,       0},
    {"line",              A::LineBreak,        0},
    {"listoverridetable", A::DestSkip,         0},
    {"listtable",         A::DestSkip,         0},
    {"lquote",            A::Symbol,           0x2018},
    {"macpict",           A::PictOther,        0},
    {"nonshppict",        A::DestSkip,         0},
    {"objclass",          A::DestSkip,         0},
    {"objdata",           A::DestSkip,         0},
    {"object",            A::DestTransparent,  0},
    {"objname",           A::DestSkip,         0},
    {"operator",          A::DestSkip,         0},
    {"par",               A::Paragraph,        0},
    {"pard",              A::ParagraphDefaults, 0},
    {"pich",              A::PictHeight,       0},
    {"pichgoal",          A::PictGoalHeight,   0},
    {"picscalex",         A::PictScaleX,       0},
    {"picscaley",         A::PictScaleY,       0},
    {"pict",              A::DestPicture,      0},
    {"picw",              A::PictWidth,        0},
    {"picwgoal",          A::PictGoalWidth,    0},
    {"plain",             A::Plain,            0},
    {"pmmetafile",        A::PictOther,        0},
    {"pn",                A::DestSkip,         0},
    {"pngblip",           A::PictPng,          0},
    {"printim",           A::DestSkip,         0},
    {"private",           A::DestSkip,         0},
    {"qc",                A::AlignCenter,      0},
    {"qj",                A::AlignJustify,     0},
    {"ql",                A::AlignLeft,        0},
    {"qr",                A::AlignRight,       0},
    {"rdblquote",         A::Symbol,           0x201D},
    {"red",               A::Red,              0},
    {"result",            A::DestTransparent,  0},
    {"revtim",            A::DestSkip,         0},
    {"ri",                A::RightIndent,      0},
    {"row",               A::Paragraph,        0},
    {"rquote",            A::Symbol,           0x2019},
    {"rxe",               A::DestSkip,         0},
    {"shppict",           A::DestTransparent,  0},
    {"strike",            A::Strike,           0},
    {"stylesheet",        A::DestSkip,         0},
    {"subject",           A::DestSkip,         0},
    {"tab",               A::Tab,              0},
    {"tc",                A::DestSkip,         0},
    {"title",             A::DestSkip,         0},
    {"txe",               A::DestSkip,         0},
    {"u",                 A::Unicode,          0},
    {"uc",                A::UnicodeSkip,      0},
    {"ul",                A::Underline,        0},
    {"uld",               A::Underline,        0},
    {"uldb",              A::Underline,        0},
    {"ulnone",            A::UnderlineNone,    0},
    {"ulth",              A::Underline,        0},
    {"ulw",               A::Underline,        0},
    {"ulwave",            A::Underline,        0},
    {"userprops",         A::DestSkip,         0},
    {"wbitmap",           A::PictOther,        0},
    {"wmetafile",         A::PictOther,        0},
    {"xe",                A::DestSkip,         0},
    {"xmlnstbl",          A::DestSkip,         0},
});
// clang-format on

constexpr bool byName(const RtfControlWord& a, const RtfControlWord& b)
{
    // Plain byte-wise order of string_view, in which a prefix sorts first: "f" before "fi" before
    // "field" before "fldinst".
    return a.name < b.name;
}

// Checked while compiling, so a new entry must go where this order puts it, e.g. "uld" between
// "ul" and "uldb"; a misplaced entry stops the build rather than breaking lookups.
static_assert(std::is_sorted(kControlWords.begin(), kControlWords.end(), byName));

} // namespace

// Looks the name up in the sorted table. An empty name, a name longer than any entry, or one whose
// letters differ in case finds nothing, since the comparison is exact and case-sensitive.
const RtfControlWord* FindRtfControlWord(std::string_view name)
{
    // lower_bound gives the first entry not less than the name, which is the entry itself when
    // present; the lambda compares an entry's name with the bare key, so no RtfControlWord has to
    // be built for the search.
    const auto it = std::lower_bound(kControlWords.begin(), kControlWords.end(), name,
                                     [](const RtfControlWord& word, std::string_view key) { return word.name < key; });
    // A missing name lands on the next larger entry or on the end, hence the equality check: "fx"
    // stops at "generator" and yields nullptr, while "fs" stops at itself.
    return it != kControlWords.end() && it->name == name ? &*it : nullptr;
}

} // namespace morvel
