/*
 * Implements font and paragraph attributes over the pane's document. TMvTextAttributes has three
 * targets: Default, the document's default font plus the control's DefaultColor; Selection, the
 * caret's cursor; and Word, the selection or else the word under the caret. Each setter builds a
 * format that holds only the properties it changes and merges it through write, so the other
 * properties stay. TMvParaAttributes does the same on the caret's block format and models first
 * and hanging indents on Qt's left margin and text indent.
 */
#include "components/widgets/rich_edit/rich_edit_attributes.h"

#include "components/widgets/rich_edit/rich_edit.h"

#include <QPalette>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <cmath>

namespace morvel {

// ---- TMvTextAttributes

QTextCursor TMvTextAttributes::targetCursor() const
{
    // textCursor gives a copy, so selecting the word here leaves the visible selection unchanged.
    QTextCursor cursor = edit_.textCursor();
    if (target_ == TTarget::Word && !cursor.hasSelection())
        cursor.select(QTextCursor::WordUnderCursor);
    return cursor;
}

QTextCharFormat TMvTextAttributes::read() const
{
    if (target_ == TTarget::Default) {
        QTextCharFormat format;
        // The colour is set only when DefaultColor is valid, so Color() of the default reads
        // invalid otherwise.
        format.setFont(edit_.document()->defaultFont());
        if (edit_.DefaultColor().isValid())
            format.setForeground(edit_.DefaultColor());
        return format;
    }
    QTextCursor cursor = targetCursor();
    // The format of the selection's first character, as the caret shows it.
    if (cursor.hasSelection()) {
        QTextCursor first(edit_.document());
        // A cursor's charFormat is the format of the character before it, so one past the start
        // gives the first selected character's format.
        first.setPosition(cursor.selectionStart() + 1);
        return first.charFormat();
    }
    // No selection: the format before the caret.
    return cursor.charFormat();
}

void TMvTextAttributes::write(const QTextCharFormat& format)
{
    if (target_ == TTarget::Default) {
        QFont font = edit_.document()->defaultFont();
        // Copies into the default font only what the format sets; weight counts as bold only from
        // QFont::Bold on, so a demibold weight clears bold.
        if (format.hasProperty(QTextFormat::FontFamilies))
            font.setFamilies(format.fontFamilies().toStringList());
        if (format.hasProperty(QTextFormat::FontPointSize))
            font.setPointSizeF(format.fontPointSize());
        if (format.hasProperty(QTextFormat::FontWeight))
            font.setBold(format.fontWeight() >= QFont::Bold);
        if (format.hasProperty(QTextFormat::FontItalic))
            font.setItalic(format.fontItalic());
        if (format.hasProperty(QTextFormat::FontUnderline) || format.hasProperty(QTextFormat::TextUnderlineStyle))
            font.setUnderline(format.fontUnderline());
        if (format.hasProperty(QTextFormat::FontStrikeOut))
            font.setStrikeOut(format.fontStrikeOut());
        if (format.hasProperty(QTextFormat::FontFixedPitch))
            font.setFixedPitch(format.fontFixedPitch());
        edit_.document()->setDefaultFont(font);
        if (format.hasProperty(QTextFormat::ForegroundBrush))
            edit_.SetDefaultColor(format.foreground().style() == Qt::NoBrush ? QColor() : format.foreground().color());
        return;
    }
    QTextCursor cursor = targetCursor();
    if (cursor.hasSelection())
        cursor.mergeCharFormat(format);
    else
        edit_.mergeCurrentCharFormat(format);
}

QColor TMvTextAttributes::Color() const
{
    const QTextCharFormat format = read();
    // Invalid when no brush or the NoBrush automatic colour is set.
    return format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush
               ? format.foreground().color()
               : QColor();
}

void TMvTextAttributes::SetColor(const QColor& color)
{
    QTextCharFormat format;
    // The automatic colour follows the window's text colour.
    format.setForeground(color.isValid() ? QBrush(color) : QBrush(Qt::NoBrush));
    write(format);
}

QString TMvTextAttributes::Name() const
{
    const QStringList families = read().font().families();
    // families() is empty when only a single family was set.
    return families.isEmpty() ? read().font().family() : families.front();
}

void TMvTextAttributes::SetName(const QString& name)
{
    QTextCharFormat format;
    format.setFontFamilies(QStringList{name});
    write(format);
}

int TMvTextAttributes::Size() const
{
    const QFont font = read().font();
    // pointSizeF is negative for a pixel-sized font, which reads as 0; 10.5 points rounds to 11.
    return static_cast<int>(std::lround(font.pointSizeF() > 0 ? font.pointSizeF() : 0));
}

void TMvTextAttributes::SetSize(int points)
{
    QTextCharFormat format;
    format.setFontPointSize(points);
    write(format);
}

unsigned TMvTextAttributes::Style() const
{
    const QFont font = read().font();
    return (font.bold() ? fsBold : 0u) | (font.italic() ? fsItalic : 0u) | (font.underline() ? fsUnderline : 0u) |
           (font.strikeOut() ? fsStrikeOut : 0u);
}

void TMvTextAttributes::SetStyle(unsigned style)
{
    QTextCharFormat format;
    // All four properties are written, so SetStyle(fsBold) also clears italic, underline and
    // strike-out.
    format.setFontWeight(style & fsBold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(style & fsItalic);
    format.setFontUnderline(style & fsUnderline);
    format.setFontStrikeOut(style & fsStrikeOut);
    write(format);
}

TFontPitch TMvTextAttributes::Pitch() const
{
    const QTextCharFormat format = read();
    // Unset pitch reads as fpDefault, set ones as fixed or variable.
    if (!format.hasProperty(QTextFormat::FontFixedPitch))
        return TFontPitch::fpDefault;
    return format.fontFixedPitch() ? TFontPitch::fpFixed : TFontPitch::fpVariable;
}

void TMvTextAttributes::SetPitch(TFontPitch pitch)
{
    QTextCharFormat format;
    if (pitch == TFontPitch::fpDefault)
        format.clearProperty(QTextFormat::FontFixedPitch);
    else
        format.setFontFixedPitch(pitch == TFontPitch::fpFixed);
    write(format);
}

bool TMvTextAttributes::Protected() const
{
    // Unset reads as false.
    return read().boolProperty(TMvxRichEdit::kProtectedProperty);
}

void TMvTextAttributes::SetProtected(bool on)
{
    QTextCharFormat format;
    format.setProperty(TMvxRichEdit::kProtectedProperty, on);
    write(format);
}

void TMvTextAttributes::Assign(const TMvTextAttributes& source)
{
    QTextCharFormat format = source.read();
    // A source without a colour gives NoBrush, so the target's own colour returns to automatic
    // instead of staying.
    if (!format.hasProperty(QTextFormat::ForegroundBrush))
        format.setForeground(QBrush(Qt::NoBrush));
    write(format);
}

void TMvTextAttributes::Assign(const QFont& font)
{
    QTextCharFormat format;
    // Sets only the font's explicit properties; the lines below write family, size, weight and
    // styles outright, with 9 points for a pixel-sized font.
    format.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
    format.setFontFamilies(QStringList{font.family()});
    format.setFontPointSize(font.pointSizeF() > 0 ? font.pointSizeF() : 9);
    format.setFontWeight(font.weight());
    format.setFontItalic(font.italic());
    format.setFontUnderline(font.underline());
    format.setFontStrikeOut(font.strikeOut());
    format.setFontFixedPitch(font.fixedPitch());
    write(format);
}

void TMvTextAttributes::AssignTo(QFont& font) const
{
    font.setFamily(Name());
    const unsigned style = Style();
    font.setBold(style & fsBold);
    font.setItalic(style & fsItalic);
    font.setUnderline(style & fsUnderline);
    font.setStrikeOut(style & fsStrikeOut);
    // A pixel-sized source keeps the font's own size.
    if (Size() > 0)
        font.setPointSize(Size());
    // fpDefault and fpVariable both clear fixed pitch.
    font.setFixedPitch(Pitch() == TFontPitch::fpFixed);
}

// ---- TMvParaAttributes

QTextBlockFormat TMvParaAttributes::read() const
{
    // The block holding the caret; write merges into every block the selection touches.
    return edit_.textCursor().blockFormat();
}

void TMvParaAttributes::write(const QTextBlockFormat& format)
{
    edit_.textCursor().mergeBlockFormat(format);
}

TAlignment TMvParaAttributes::Alignment() const
{
    const Qt::Alignment alignment = read().alignment() & Qt::AlignHorizontal_Mask;
    if (alignment & Qt::AlignHCenter)
        return TAlignment::taCenter;
    if (alignment & (Qt::AlignRight | Qt::AlignTrailing))
        return edit_.layoutDirection() == Qt::RightToLeft && (alignment & Qt::AlignTrailing)
                   ? TAlignment::taLeftJustify
                   : TAlignment::taRightJustify;
    return TAlignment::taLeftJustify;
}

void TMvParaAttributes::SetAlignment(TAlignment alignment)
{
    QTextBlockFormat format;
    // Absolute sides: in a right-to-left control left stays left.
    switch (alignment) {
    case TAlignment::taLeftJustify:
        format.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        break;
    case TAlignment::taRightJustify:
        format.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        break;
    case TAlignment::taCenter:
        format.setAlignment(Qt::AlignHCenter);
        break;
    }
    write(format);
}

TNumberingStyle TMvParaAttributes::Numbering() const
{
    // Any list, whatever its style, reads as a bullet.
    return edit_.textCursor().currentList() ? TNumberingStyle::nsBullet : TNumberingStyle::nsNone;
}

void TMvParaAttributes::SetNumbering(TNumberingStyle numbering)
{
    QTextCursor cursor = edit_.textCursor();
    if (numbering == TNumberingStyle::nsBullet) {
        // A bullet needs a hanging indent of at least 10; a list indent of 0 keeps the list from
        // adding its own indent, and a block already in a list is not wrapped again.
        if (LeftIndent() < 10)
            SetLeftIndent(10);
        if (!cursor.currentList()) {
            QTextListFormat list;
            list.setStyle(QTextListFormat::ListDisc);
            list.setIndent(0);
            cursor.createList(list);
        }
        return;
    }
    // Removes each block from the selection's start through the block starting at its end from the
    // list under the caret, after clearing the hanging indent.
    SetLeftIndent(0);
    if (QTextList* list = cursor.currentList()) {
        for (QTextBlock block = edit_.document()->findBlock(cursor.selectionStart());
             block.isValid() && block.position() <= cursor.selectionEnd(); block = block.next())
            list->remove(block);
    }
}

// Qt's left margin holds every line, the text indent only the first; the
// designed model starts the first line at FirstIndent and the others
// LeftIndent further.
int TMvParaAttributes::FirstIndent() const
{
    const QTextBlockFormat format = read();
    // Margin 30 with text indent -10 reads as FirstIndent 20 and LeftIndent 10.
    return static_cast<int>(std::lround(format.leftMargin() + format.textIndent()));
}

void TMvParaAttributes::SetFirstIndent(int points)
{
    const int offset = LeftIndent();
    QTextBlockFormat format;
    // Keeps LeftIndent: with LeftIndent 10, SetFirstIndent(20) writes margin 30 and text indent
    // -10.
    format.setLeftMargin(points + offset);
    format.setTextIndent(-offset);
    write(format);
}

int TMvParaAttributes::LeftIndent() const
{
    return static_cast<int>(std::lround(-read().textIndent()));
}

void TMvParaAttributes::SetLeftIndent(int points)
{
    const int first = FirstIndent();
    QTextBlockFormat format;
    // Keeps FirstIndent: with FirstIndent 20, SetLeftIndent(5) writes margin 25 and text indent
    // -5.
    format.setLeftMargin(first + points);
    format.setTextIndent(-points);
    write(format);
}

int TMvParaAttributes::RightIndent() const
{
    return static_cast<int>(std::lround(read().rightMargin()));
}

void TMvParaAttributes::SetRightIndent(int points)
{
    QTextBlockFormat format;
    format.setRightMargin(points);
    write(format);
}

int TMvParaAttributes::TabCount() const
{
    return static_cast<int>(read().tabPositions().size());
}

int TMvParaAttributes::Tab(int index) const
{
    const QList<QTextOption::Tab> tabs = read().tabPositions();
    // An index out of range reads as 0.
    return index >= 0 && index < tabs.size() ? static_cast<int>(std::lround(tabs[index].position)) : 0;
}

void TMvParaAttributes::SetTab(int index, int points)
{
    if (index < 0 || index >= kMaxTabs)
        return;
    QList<QTextOption::Tab> tabs = read().tabPositions();
    // Gaps are filled with left tabs at 0: with two tabs, SetTab(4, 72) adds tabs 2 and 3 at 0 and
    // tab 4 at 72; indexes from kMaxTabs on are ignored.
    while (tabs.size() <= index)
        tabs.append(QTextOption::Tab(0, QTextOption::LeftTab));
    tabs[index].position = points;
    QTextBlockFormat format;
    format.setTabPositions(tabs);
    write(format);
}

void TMvParaAttributes::Assign(const TMvParaAttributes& source)
{
    QTextBlockFormat format = source.read();
    write(format);
    // Numbering goes last, rebuilding the source's list state; it also resets the copied hanging
    // indent, to 0 for none or to at least 10 for a bullet.
    SetNumbering(source.Numbering());
}

} // namespace morvel
