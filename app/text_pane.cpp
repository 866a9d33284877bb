#include "app/text_pane.h"

namespace morvel {

TTextPane* CreateTextPane(QWidget* parent)
{
    auto* pane = new TTextPane(parent);
    pane->setReadOnly(true);
    return pane;
}

void LoadTextPane(TTextPane& pane, const std::string& fileName)
{
    pane.Lines().LoadFromFile(fileName);
}

void LoadTextPane(TTextPane& pane, std::string_view bytes, const std::string& fileName)
{
    pane.Lines().LoadFromBytes(bytes, fileName);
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
