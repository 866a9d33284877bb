// Edit fields and text areas.
#include "htmlview/forms/form.h"
#include "htmlview/forms/form_controls.h"
#include "htmlview/layout/document.h"
#include "crypto/ascii_case.h"

#include <algorithm>
#include <charconv>

namespace morvel::htmlview {

namespace {

// Used whenever SIZE cannot be read as a positive number.
constexpr int DefaultEditSize = 20;
// Fixed in pixels, whatever the font.
constexpr int EditHeight = 20;
// A sunken frame of two pixels on each side, and the scroll bars of a text
// area, lie outside the client area that the sizes below are given for.
constexpr int FrameExtent = 4;
constexpr int ScrollBarExtent = 16;

// SIZE of an edit: a number above 0, or the number before the first blank
// or comma of a value such as "30, 2".
int EditSizeOf(const TAttribute& size)
{
    if (size.AttrNumber > 0)
        return size.AttrNumber;
    const std::string& text = size.AttrText;
    const size_t blank = text.find(' ');
    const size_t comma = text.find(',');
    // Without both a blank and a comma, a nonnumeric SIZE gives the default. "30, 2" cuts at the
    // comma (index 2) and gives 30.
    if (blank == std::string::npos || comma == std::string::npos)
        return DefaultEditSize;
    const std::string head = text.substr(0, std::min(blank, comma));
    int value = 0;
    const auto [end, error] = std::from_chars(head.data(), head.data() + head.size(), value);
    // The head must be all digits and above 0: "30a, 2" and "x, 2" both give 20.
    if (error != std::errc() || end != head.data() + head.size() || value <= 0)
        return DefaultEditSize;
    return value;
}

} // namespace

// The base constructor has already run InitFormControl, so ControlValue holds VALUE when text_
// copies it.
TEditFormControlObj::TEditFormControlObj(TSectionList* document, ThtmlForm* form, const TAttributeList& attributes)
    : TWidgetFormControlObj(document, form, attributes), text_(ControlValue)
{
    for (const auto& attribute : attributes) {
        switch (attribute->AttrSymbol) {
        case MaxLengthSy:
            // A negative MAXLENGTH becomes 0, which means no limit.
            MaxLength = std::max(attribute->AttrNumber, 0);
            break;
        case TypeSy:
            // Compared without regard to case: "PASSWORD" sets it, and every other TYPE clears it.
            Password = AsciiLower(attribute->AttrText.substr(0, 20)) == "password";
            break;
        case SizeSy:
            EditSize = EditSizeOf(*attribute);
            break;
        default:
            break;
        }
    }
}

std::string TEditFormControlObj::Text() const
{
    return text_;
}

void TEditFormControlObj::SetText(const std::string& text)
{
    text_ = text;
    StateChanged();
}

void TEditFormControlObj::ResetToValue()
{
    // Goes through SetText so the view shows the restored VALUE.
    SetText(ControlValue);
}

bool TEditFormControlObj::GetSubmission(int index, std::string& s)
{
    if (index != 0)
        return false;
    // Only index 0 exists; the text is appended as it is, with no encoding here.
    s = ControlName + "=" + Text();
    return true;
}

void TEditFormControlObj::Measure()
{
    // Example: char width 7 and SIZE 20 give 7 * 20 + 5 = 145.
    width_ = ControlExtent(CharWidth(TextFont()), EditSize, 5);
    height_ = EditHeight;
}

TTextAreaFormControlObj::TTextAreaFormControlObj(TSectionList* document, ThtmlForm* form,
                                                 const TAttributeList& attributes)
    : TWidgetFormControlObj(document, form, attributes)
{
    for (const auto& attribute : attributes) {
        switch (attribute->AttrSymbol) {
        case RowsSy:
            // ROWS or COLS of 0 or less keeps the default of 5 rows or 30 columns.
            if (attribute->AttrNumber > 0)
                TextRows = attribute->AttrNumber;
            break;
        case ColsSy:
            if (attribute->AttrNumber > 0)
                TextCols = attribute->AttrNumber;
            break;
        case WrapSy: {
            const std::string wrap = AsciiLower(attribute->AttrText);
            // Only "soft" or "hard", in any case, turn wrapping on; any other value turns it off.
            WordWrap = wrap == "soft" || wrap == "hard";
            break;
        }
        default:
            break;
        }
    }
}

void TTextAreaFormControlObj::AddStr(const std::string& line)
{
    InitialLines.push_back(line);
    // Lines the parser adds after a reset (a layout while the page still
    // loads) belong to what the user starts from.
    if (resetDone_)
        SetLines(InitialLines);
}

std::vector<std::string> TTextAreaFormControlObj::Lines() const
{
    return lines_;
}

void TTextAreaFormControlObj::SetLines(const std::vector<std::string>& lines)
{
    lines_ = lines;
    StateChanged();
}

void TTextAreaFormControlObj::ResetToValue()
{
    // Marked before SetLines so that later AddStr calls keep the shown lines in step with
    // InitialLines.
    resetDone_ = true;
    SetLines(InitialLines);
}

bool TTextAreaFormControlObj::GetSubmission(int index, std::string& s)
{
    if (index != 0)
        return false;
    s = ControlName + "=";
    const std::vector<std::string> lines = Lines();
    for (size_t i = 0; i < lines.size(); ++i)
        s += (i > 0 ? "\r\n" : "") + lines[i];
    return true;
}

void TTextAreaFormControlObj::SizeControl()
{
    // The first sizing resets the text, so the lines exist before any view shows them.
    if (!resetDone_)
        ResetToValue();
    TWidgetFormControlObj::SizeControl();
}

void TTextAreaFormControlObj::Measure()
{
    const TFontSpec font = TextFont();
    // The 16 of the scroll bar is added to the height only without wrap. Char height 13 and 5 rows
    // give 65 + 25 = 90, or 74 with wrap; char width 7 and 30 columns give 210 + 25 = 235.
    height_ = ControlExtent(CharHeight(font), TextRows, 5 + FrameExtent + (WordWrap ? 0 : ScrollBarExtent));
    width_ = ControlExtent(CharWidth(font), TextCols, 5 + FrameExtent + ScrollBarExtent);
}

} // namespace morvel::htmlview
