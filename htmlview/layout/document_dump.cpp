/*
 * Turns a parsed document into indented text, one object a line, two spaces per depth level.
 * DumpDocument writes a header line with the document's colours and background image name, then
 * hands the document, itself a cell, to TDumper, whose Cell, Section, TextSection and Table call
 * each other down the tree and append to the one Out string. Sections are told apart by
 * dynamic_cast in a fixed order, and a kind none of the casts matches prints as "Section?". Image
 * maps follow the sections, one line each with their area count.
 */
#include "htmlview/layout/document_dump.h"

#include "htmlview/layout/block_sections.h"
#include "htmlview/layout/document.h"
#include "htmlview/layout/section.h"
#include "htmlview/layout/table.h"

#include <cstdio>

namespace morvel::htmlview {

namespace {

// Wraps the text in double quotes, keeping bytes 32 to 126 as they are and writing every other
// byte, and also the quote and the backslash, as \xNN in upper-case hex. For example, a tab
// becomes \x09 and a quote becomes \x22, so a dumped string always stays on one line.
std::string Quoted(const std::string& text)
{
    std::string result = "\"";
    for (char c : text) {
        // The cast makes bytes of 128 and up count as 128 to 255, so they fail the range test and
        // print as two hex digits rather than as a negative number.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 32 && byte < 127 && c != '"' && c != '\\') {
            result += c;
        } else {
            // Eight bytes hold the four characters of \xNN plus the terminator.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            result += escaped;
        }
    }
    return result + "\"";
}

// System colours print as "sys" followed by their low byte. Any other colour prints as #RRGGBB,
// built from its red, green and blue parts.
std::string ColorText(TColor color)
{
    char text[16];
    if (color & SystemColorFlag)
        std::snprintf(text, sizeof text, "sys%u", unsigned(color & 0xFF));
    else
        std::snprintf(text, sizeof text, "#%02X%02X%02X", RedOf(color), GreenOf(color), BlueOf(color));
    return text;
}

// Each set bit adds a word with a leading space, so the result can follow the font size directly.
// A style with no bits set gives an empty string.
std::string StyleText(int style)
{
    std::string text;
    if (style & fsBold)
        text += " bold";
    if (style & fsItalic)
        text += " italic";
    if (style & fsUnderline)
        text += " underline";
    if (style & fsStrikeOut)
        text += " strike";
    return text;
}

// The switch has no default, so a value outside the listed kinds falls through to "?".
const char* KindName(TFormControlKind kind)
{
    switch (kind) {
    case fcEdit:
        return "edit";
    case fcButton:
        return "button";
    case fcCheckBox:
        return "checkbox";
    case fcRadio:
        return "radio";
    case fcHidden:
        return "hidden";
    case fcImage:
        return "image";
    case fcListBox:
        return "listbox";
    case fcCombo:
        return "combo";
    case fcTextArea:
        return "textarea";
    }
    return "?";
}

class TDumper {
public:
    std::string Out;

    // Indents two spaces per depth level and ends the line with a newline.
    void Line(int depth, const std::string& text)
    {
        Out.append(size_t(depth) * 2, ' ');
        Out += text;
        Out += '\n';
    }

    // Dumps the cell's sections in order, all at the same depth.
    void Cell(const TCell& cell, int depth)
    {
        for (const auto& section : cell)
            Section(*section, depth);
    }

    // The casts are tried in this order and stop at the first match. A horizontal rule shows %
    // after its width when HPercent is set, and shows its colour only when HasColor is set.
    void Section(const TSectionBase& section, int depth)
    {
        if (const auto* text = dynamic_cast<const TSection*>(&section))
            TextSection(*text, depth);
        else if (const auto* heading = dynamic_cast<const THeadingSpace*>(&section))
            Line(depth, "HeadingSpace " + std::to_string(heading->HeadingLevel));
        else if (dynamic_cast<const TParagraphSpace*>(&section) != nullptr)
            Line(depth, "ParagraphSpace");
        else if (const auto* rule = dynamic_cast<const THorzLine*>(&section))
            Line(depth, "HorzLine size=" + std::to_string(rule->LineSize) + " width=" + std::to_string(rule->HWidth) +
                            (rule->HPercent ? "%" : "") + " align=" + std::to_string(rule->HAlign) +
                            (rule->NoShade ? " noshade" : "") +
                            (rule->HasColor ? " color=" + ColorText(rule->HColor) : ""));
        else if (const auto* table = dynamic_cast<const ThtmlTable*>(&section))
            Table(*table, depth);
        else
            Line(depth, "Section?");
    }

    // The head line names the kind, then justify and list level, and clear only when it is set.
    // Below it, one line further in, come each font run, the text buffer when it is not empty,
    // each image and each form control.
    void TextSection(const TSection& section, int depth)
    {
        std::string head;
        if (dynamic_cast<const TPreFormated*>(&section) != nullptr)
            head = "PreFormated";
        else if (dynamic_cast<const TOListItem*>(&section) != nullptr)
            head = "OListItem number=" + std::to_string(section.ListNumber) +
                   " style=" + std::string(1, section.NumberStyle);
        else if (dynamic_cast<const TDListItem*>(&section) != nullptr)
            head = "DListItem";
        else if (dynamic_cast<const TUListItem*>(&section) != nullptr)
            head = std::string("UListItem") + (section.Plain ? " plain" : "");
        else
            head = "Section";
        head += " justify=" + std::to_string(section.Justify) + " level=" + std::to_string(section.ListLevel);
        if (section.ClearAttr != clNone)
            head += " clear=" + std::to_string(section.ClearAttr);
        Line(depth, head);
        // Each run prints the character position in Buff where it begins. Pre, charset, sub or
        // sup, link and target are added only when they differ from the plain case.
        for (const auto& run : section.SectionFonts) {
            const TMyFont& font = run->TheFont();
            std::string text = "Font @" + std::to_string(run->CharPos) + " " + Quoted(font.Name) + " " +
                               std::to_string(font.Size) + StyleText(font.Style) + " " + ColorText(font.Color);
            if (font.Pre)
                text += " pre";
            if (font.Charset != DEFAULT_CHARSET)
                text += " charset=" + std::to_string(font.Charset);
            // Any SScript other than normal or subscript prints as sup.
            if (run->SScript != ssNormal)
                text += run->SScript == ssSubscript ? " sub" : " sup";
            if (!run->UrlTarget.LinkUrl().empty())
                text += " link=" + Quoted(run->UrlTarget.LinkUrl());
            if (!run->UrlTarget.LinkTarget().empty())
                text += " target=" + Quoted(run->UrlTarget.LinkTarget());
            Line(depth + 1, text);
        }
        if (!section.Buff.empty())
            Line(depth + 1, "Text " + Quoted(section.Buff));
        for (const auto& image : section.SectionImages)
            Line(depth + 1, "Image @" + std::to_string(image->CharPos) + " src=" + Quoted(image->Source) +
                                " align=" + std::to_string(image->ObjAlign));
        for (const TFormControlObj* control : section.FormControls)
            Line(depth + 1, std::string("Control @") + std::to_string(control->CharPos) + " " +
                                KindName(control->Kind()) + " name=" + Quoted(control->ControlName) +
                                " value=" + Quoted(control->ControlValue));
    }

    // The caption is printed only when its cell exists and holds at least one section, and
    // CaptionOnTop picks its label. Rows follow, with their cells two levels further in.
    void Table(const ThtmlTable& table, int depth)
    {
        Line(depth, "Table rows=" + std::to_string(table.Rows.Count()) + " justify=" + std::to_string(table.Justify) +
                        " level=" + std::to_string(table.ListLevel) + (table.Border ? " border" : ""));
        const TCell* caption = table.CaptionCell().Cell();
        if (caption != nullptr && caption->Count() > 0) {
            Line(depth + 1, table.CaptionOnTop ? "Caption" : "Caption bottom");
            Cell(*caption, depth + 2);
        }
        for (const auto& row : table.Rows) {
            Line(depth + 1, "Row");
            for (int i = 0; i < row->Count(); ++i) {
                const TCellObj* cell = row->Items(i);
                // Null slots and dummy cells are skipped, so only real cells print, each with its
                // spans and vertical alignment.
                if (cell == nullptr || cell->IsDummy())
                    continue;
                Line(depth + 2, "Cell colspan=" + std::to_string(cell->ColSpan) + " rowspan=" +
                                    std::to_string(cell->RowSpan) + " valign=" + std::to_string(cell->VAlign));
                Cell(*cell->Cell(), depth + 3);
            }
        }
    }
};

} // namespace

// The header sits at depth 0. The background image, the sections and the maps sit at depth 1.
std::string DumpDocument(const TSectionList& document)
{
    TDumper dumper;
    dumper.Line(0, "Document background=" + ColorText(document.Background()) +
                       " text=" + ColorText(document.FontColor) + " link=" + ColorText(document.HotSpotColor));
    if (!document.BackgroundBitmapName.empty())
        dumper.Line(1, "BackgroundImage " + Quoted(document.BackgroundBitmapName));
    // TSectionList derives from TCell, so its sections dump through the same Cell walk that table
    // cells use.
    dumper.Cell(document, 1);
    for (const auto& map : document.MapList)
        dumper.Line(1, "Map " + Quoted(map->MapName) + " areas=" + std::to_string(map->AreaRegions.size()));
    return dumper.Out;
}

} // namespace morvel::htmlview
