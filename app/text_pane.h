#pragma once
// The text pane as the main window uses it: load a file (".rtf" as rich
// text, ".txt" as plain text), tell the caret's row and column, and drop
// empty lines. The one place that knows which control shows texts.

#include "components/widgets/rich_edit/rich_edit.h"

#include <string>

namespace morvel {

using TTextPane = TMvxRichEdit;

TTextPane* CreateTextPane(QWidget* parent);
// Raises EFOpenError when the file cannot be read.
void LoadTextPane(TTextPane& pane, const std::string& fileName);
// The bytes of a file named FileName (its extension chooses the reader).
void LoadTextPane(TTextPane& pane, std::string_view bytes, const std::string& fileName);
// Empties the pane and its undo history: nothing of the text stays.
void ClearTextPane(TTextPane& pane);
// True once the whole text is in the pane.
bool TextPaneLoaded(const TTextPane& pane);
// Zero-based.
void TextPaneCaret(const TTextPane& pane, int& row, int& column);

// Walks the lines from the first: an empty line is deleted, and either way
// the walk moves on by one, so that of k empty lines in a row k div 2 stay.
void ClearDoubleSpacing(TTextPane& pane);

} // namespace morvel
