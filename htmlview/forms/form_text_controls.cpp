// Edit fields and text areas.
#include "htmlview/layout/document.h"
#include "htmlview/forms/form.h"
#include "htmlview/forms/form_controls.h"
#include "htmlview/widget/qt_text_host.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <algorithm>
#include <cctype>
#include <charconv>

namespace morvel::htmlview {

namespace {

constexpr int DefaultEditSize = 20;
constexpr int EditHeight = 20;
// A sunken frame of two pixels on each side, and the scroll bars of a text
// area, lie outside the client area that the sizes below are given for.
constexpr int FrameExtent = 4;
constexpr int ScrollBarExtent = 16;

std::string LowerCase(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// SIZE of an edit: a number above 0, or the number before the first blank
// or comma of a value such as "30, 2".
int EditSizeOf(const TAttribute& size)
{
    if (size.AttrNumber > 0)
        return size.AttrNumber;
    const std::string& text = size.AttrText;
    const size_t blank = text.find(' ');
    const size_t comma = text.find(',');
    if (blank == std::string::npos || comma == std::string::npos)
        return DefaultEditSize;
    const std::string head = text.substr(0, std::min(blank, comma));
    int value = 0;
    const auto [end, error] = std::from_chars(head.data(), head.data() + head.size(), value);
    if (error != std::errc() || end != head.data() + head.size() || value <= 0)
        return DefaultEditSize;
    return value;
}

} // namespace

TEditFormControlObj::TEditFormControlObj(TSectionList* document, ThtmlForm* form, const TAttributeList& attributes)
    : TWidgetFormControlObj(document, form, attributes), text_(ControlValue)
{
    for (const auto& attribute : attributes) {
        switch (attribute->AttrSymbol) {
        case MaxLengthSy:
            MaxLength = std::max(attribute->AttrNumber, 0);
            break;
        case TypeSy:
            Password = LowerCase(attribute->AttrText.substr(0, 20)) == "password";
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
    if (const auto* edit = static_cast<const QLineEdit*>(Widget()))
        return FromWidgetText(edit->text());
    return text_;
}

void TEditFormControlObj::SetText(const std::string& text)
{
    text_ = text;
    if (auto* edit = static_cast<QLineEdit*>(Widget()))
        edit->setText(ToWidgetText(text));
}

void TEditFormControlObj::ResetToValue()
{
    SetText(ControlValue);
}

bool TEditFormControlObj::GetSubmission(int index, std::string& s)
{
    if (index != 0)
        return false;
    s = ControlName + "=" + Text();
    return true;
}

void TEditFormControlObj::Measure()
{
    width_ = ControlExtent(CharWidth(TextFont()), EditSize, 5);
    height_ = EditHeight;
}

QWidget* TEditFormControlObj::CreateWidget(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setFont(TQtTextHost::MakeFont(TextFont()));
    if (MaxLength > 0)
        edit->setMaxLength(MaxLength);
    if (Password)
        edit->setEchoMode(QLineEdit::Password);
    edit->setText(ToWidgetText(text_));
    // Enter submits the form, without an extra entry.
    QObject::connect(edit, &QLineEdit::returnPressed, edit, Guarded([this] {
                         if (MyForm != nullptr)
                             MyForm->SubmitTheForm(std::string());
                     }));
    WatchWidget(edit, true);
    return edit;
}

TTextAreaFormControlObj::TTextAreaFormControlObj(TSectionList* document, ThtmlForm* form,
                                                 const TAttributeList& attributes)
    : TWidgetFormControlObj(document, form, attributes)
{
    for (const auto& attribute : attributes) {
        switch (attribute->AttrSymbol) {
        case RowsSy:
            if (attribute->AttrNumber > 0)
                TextRows = attribute->AttrNumber;
            break;
        case ColsSy:
            if (attribute->AttrNumber > 0)
                TextCols = attribute->AttrNumber;
            break;
        case WrapSy: {
            const std::string wrap = LowerCase(attribute->AttrText);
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
    const auto* memo = static_cast<const QPlainTextEdit*>(Widget());
    if (memo == nullptr)
        return lines_;
    std::vector<std::string> lines;
    const std::string text = FromWidgetText(memo->toPlainText());
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

void TTextAreaFormControlObj::SetLines(const std::vector<std::string>& lines)
{
    lines_ = lines;
    auto* memo = static_cast<QPlainTextEdit*>(Widget());
    if (memo == nullptr)
        return;
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i)
        text += (i > 0 ? "\n" : "") + lines[i];
    memo->setPlainText(ToWidgetText(text));
    memo->moveCursor(QTextCursor::Start);
}

void TTextAreaFormControlObj::ResetToValue()
{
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
    if (!resetDone_)
        ResetToValue();
    TWidgetFormControlObj::SizeControl();
}

void TTextAreaFormControlObj::Measure()
{
    const TFontSpec font = TextFont();
    height_ = ControlExtent(CharHeight(font), TextRows, 5 + FrameExtent + (WordWrap ? 0 : ScrollBarExtent));
    width_ = ControlExtent(CharWidth(font), TextCols, 5 + FrameExtent + ScrollBarExtent);
}

QWidget* TTextAreaFormControlObj::CreateWidget(QWidget* parent)
{
    auto* memo = new QPlainTextEdit(parent);
    memo->setFont(TQtTextHost::MakeFont(TextFont()));
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setHorizontalScrollBarPolicy(WordWrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    memo->setLineWrapMode(WordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    std::string text;
    for (size_t i = 0; i < lines_.size(); ++i)
        text += (i > 0 ? "\n" : "") + lines_[i];
    memo->setPlainText(ToWidgetText(text));
    memo->moveCursor(QTextCursor::Start);
    // Clicks land on the viewport, the focus on the editor itself.
    WatchWidget(memo, false);
    WatchWidget(memo->viewport(), true);
    return memo;
}

} // namespace morvel::htmlview
