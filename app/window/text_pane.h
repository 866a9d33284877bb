#pragma once
// The text pane as the main window uses it: load a file (".rtf" as rich
// text, ".txt" and any other text as plain text), tell the caret's row and
// column, and drop empty lines. The one place that knows which control
// shows texts: rich text in the rich edit, plain text in a view that lays
// out only what is in sight, so that a text of any size and line length
// shows at once.

#include "app/window/plain_text_view.h"
#include "components/widgets/rich_edit/rich_edit.h"

#include <QStackedWidget>

#include <string>
#include <string_view>

namespace morvel {

class TTextPane : public QStackedWidget {
    Q_OBJECT

public:
    static constexpr int kSelectionBarWidth = TPlainTextView::kSelectionBarWidth;

    explicit TTextPane(QWidget* parent = nullptr);

    TMvxRichEdit& Rich() const { return *rich_; }
    TPlainTextView& Plain() const { return *plain_; }
    bool ShowsPlain() const { return currentWidget() == plain_; }
    void ShowPlain(bool plain);

    // The text shown, lines ending with '\n'.
    QString toPlainText() const;
    // A line of the text, from 0; empty past the last.
    QString Line(int line) const;
    // One text line down, the auto-scroll step.
    void ScrollLineDown();

signals:
    // The caret moved or the selection changed.
    void SelectionChange();

protected:
    // Keys sent to the pane go to the control it shows.
    void keyPressEvent(QKeyEvent* event) override;

private:
    TMvxRichEdit* rich_;
    TPlainTextView* plain_;
    bool forwarding_ = false;
};

TTextPane* CreateTextPane(QWidget* parent);
// The bytes of a file named FileName (its extension and its bytes choose
// the reader). Returns why the pane refused them (it then stays empty);
// empty when it shows them.
QString LoadTextPane(TTextPane& pane, std::string_view bytes, const std::string& fileName);
// Empties the pane and its undo history: nothing of the text stays.
void ClearTextPane(TTextPane& pane);
// True once the whole text is in the pane.
bool TextPaneLoaded(const TTextPane& pane);
// Zero-based.
void TextPaneCaret(const TTextPane& pane, int& row, int& column);

struct TTextLength {
    qsizetype shown = 0;
    qsizetype offered = 0; // more than shown: the control's limit cut the text
};
// The characters of the text loaded last, and how many of them show.
TTextLength TextPaneLength(const TTextPane& pane);

// Walks the lines from the first: an empty line is deleted, and either way
// the walk moves on by one, so that of k empty lines in a row k div 2 stay.
// The caret goes to the start.
void ClearDoubleSpacing(TTextPane& pane);

} // namespace morvel
