#include "app/text_pane.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>

namespace morvel {

TTextPane* CreateTextPane(QWidget* parent)
{
    auto* pane = new TTextPane(parent);
    pane->setReadOnly(true);
    return pane;
}

namespace {

// Plain text takes the format the caret has; after a rich text that is the
// last font and paragraph style of that document.
void clearWithPlainFormat(TTextPane& pane)
{
    pane.clear();
    QTextCursor cursor(pane.document());
    cursor.setBlockFormat(QTextBlockFormat());
    cursor.setBlockCharFormat(QTextCharFormat());
    pane.setTextCursor(cursor);
    pane.setCurrentCharFormat(QTextCharFormat());
}

} // namespace

void LoadTextPane(TTextPane& pane, const std::string& fileName)
{
    clearWithPlainFormat(pane);
    pane.Lines().LoadFromFile(fileName);
}

void LoadTextPane(TTextPane& pane, std::string_view bytes, const std::string& fileName)
{
    clearWithPlainFormat(pane);
    pane.Lines().LoadFromBytes(bytes, fileName);
}

void ClearTextPane(TTextPane& pane)
{
    pane.clear();
    pane.document()->clearUndoRedoStacks();
}

void TextPaneCaret(const TTextPane& pane, int& row, int& column)
{
    const QPoint caret = pane.CaretPos();
    row = caret.y();
    column = caret.x();
}

void ClearDoubleSpacing(TTextPane& pane)
{
    TMvRichEditStrings& lines = pane.Lines();
    for (int i = 0; i < lines.Count(); ++i)
        if (lines[i].isEmpty())
            lines.Delete(i);
}

} // namespace morvel
