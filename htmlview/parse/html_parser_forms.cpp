// Forms: FORM elements and the INPUT, SELECT and TEXTAREA controls.
#include "htmlview/parse/html_parser.h"

#include "htmlview/layout/document.h"
#include "htmlview/forms/form.h"
#include "htmlview/forms/form_controls.h"
#include "htmlview/layout/section.h"
#include "htmlview/base/utf8_text.h"
#include "crypto/blank_text.h"

namespace morvel::htmlview {

namespace {

// Each option's text keeps at most this many bytes; the rest of its text is dropped.
constexpr size_t MaxOptionText = 255;

} // namespace

void TPageParser::DoForm()
{
    // A FORM start tag makes a new form that later controls join; any other token clears form_, so
    // controls after it belong to no form.
    form_ = Sym == Sy::Form ? ThtmlForm::Create(doc_, Attributes) : nullptr;
}

void TPageParser::DoFormControl(int level)
{
    EnsureSection(level);
    const TFormElement element = Sym == Sy::Select ? feSelect : Sym == Sy::TextArea ? feTextArea : feInput;
    // The control is made from the tag's attributes and joins form_, which may be null when no
    // FORM is open.
    TFormControlObj* control = CreateFormControl(doc_, form_, element, Attributes);
    section_->AddFormControl(control, Attributes, noBreak_, TokenPos, cell_);
    blockJustOpened_ = false;
    // The casts give null if the control is not of the expected class, and both readers then read
    // and drop the content.
    if (element == feSelect)
        ReadSelectOptions(dynamic_cast<TListBoxFormControlObj*>(control));
    else if (element == feTextArea)
        ReadTextAreaText(dynamic_cast<TTextAreaFormControlObj*>(control));
}

// Ends at /SELECT (read, not yet passed) or the end of the text.
void TPageParser::ReadSelectOptions(TListBoxFormControlObj* control)
{
    const bool savedNoBreak = noBreak_;
    // Option text is read with no-break off; the caller's setting comes back at the end.
    SetNoBreak(false);
    Next();
    while (Sym != Sy::SelectEnd && Sym != Sy::Eof) {
        if (Sym != Sy::Option) {
            Next();
            continue;
        }
        const bool selected = Attributes.FindAttribute(SelectedSy) != nullptr;
        const TAttribute* value = Attributes.FindAttribute(ValueSy);
        const std::string optionValue = value != nullptr ? value->AttrText : std::string();
        std::string text;
        Next();
        // An option's text runs to the next OPTION, /OPTION, /SELECT or the end. The substr takes
        // only what still fits: with 250 bytes kept, the next text adds at most 5.
        while (Sym != Sy::Option && Sym != Sy::OptionEnd && Sym != Sy::SelectEnd && Sym != Sy::Eof) {
            if (Sym == Sy::Text)
                text += Token.S().substr(0, MaxOptionText - std::min(text.size(), MaxOptionText));
            Next();
        }
        // The cut keeps UTF-8 characters whole.
        if (Utf8Text)
            text.resize(Utf8BoundaryAtOrBefore(text, text.size()));
        // An option whose text is blank after trimming is not added.
        text = std::string(TrimBlanks(text));
        if (!text.empty() && control != nullptr)
            control->AddOption(text, optionValue, selected);
    }
    SetNoBreak(savedNoBreak);
}

// Raw characters up to "</textarea", the end tag skipped; Ch is then the
// character after it.
void TPageParser::ReadTextAreaText(TTextAreaFormControlObj* control)
{
    const auto addLine = [control](const std::string& line) {
        if (control != nullptr)
            control->AddStr(line);
    };
    std::string line;
    while (Ch != EofChar) {
        // Each CR ends a line, and empty lines are added too, so blank lines inside the text stay.
        if (Ch == CrChar) {
            addLine(line);
            line.clear();
            GetCh();
        } else if (Ch == '&') {
            TokenObj entity;
            ReadEntity(entity, false);
            line += entity.S();
        } else if (Ch == '<') {
            std::string tag = "<";
            GetCh();
            // Ten characters is the length of "</textarea", so reading stops once a match is
            // possible. A tag that does not match stays in the text as read, and the match ignores
            // case.
            while (tag.size() < 10 && (Ch == '/' || IsAsciiLetter(Ch))) {
                tag += Ch;
                GetCh();
            }
            if (AsciiLower(tag) == "</textarea") {
                while (Ch != '>' && Ch != EofChar)
                    GetCh();
                if (Ch == '>')
                    GetChSkip();
                break;
            }
            line += tag;
        } else {
            // Bytes below 32 are dropped; only CR, handled above, ends a line.
            if (static_cast<unsigned char>(Ch) >= 32)
                line += Ch;
            GetCh();
        }
    }
    // A last line with no CR after it is added only when not empty.
    if (!line.empty())
        addLine(line);
}

} // namespace morvel::htmlview
