#pragma once
// The read-only view of a plain text of any size and line length. It keeps
// the text and where its pieces start (TPlainText), and lays out and paints
// only the pieces in sight; lines wrap at the view's width. The caret and
// the selection move with the mouse and the keys as in an editor, so that
// the row and column of the status bar follow the caret.

#include "app/core/pane_choice.h"
#include "app/core/plain_text.h"

#include <QAbstractScrollArea>
#include <QPoint>
#include <QTextLayout>
#include <QTimer>

#include <memory>
#include <unordered_map>

namespace morvel {

class TPlainTextView : public QAbstractScrollArea {
    Q_OBJECT

public:
    // A strip left of the text where a click selects the row.
    static constexpr int kSelectionBarWidth = 8;
    // The most characters the view takes; more are cut.
    static constexpr qsizetype kMaxLength = static_cast<qsizetype>(kTextPaneChars);

    explicit TPlainTextView(QWidget* parent = nullptr);
    ~TPlainTextView() override;

    // Shows Text from its start: its first screen at once, the rest of its
    // index a part per turn of the event loop. What it showed is wiped.
    void SetText(QString text);
    void Clear() { SetText(QString()); }
    // True once the whole text is indexed.
    bool Loaded() const { return text_.Indexed(); }
    QString Text() const { return text_.Text().left(text_.Size()); }
    // The length of the text SetText was given, before any cut.
    qsizetype OfferedLength() const { return offered_; }
    int LineCount() const { return text_.LineCount(); }
    QString Line(int line) const { return text_.Line(line).toString(); }

    qsizetype SelStart() const { return std::min(caret_, anchor_); }
    qsizetype SelLength() const { return std::abs(caret_ - anchor_); }
    QString SelText() const;
    void SelectAll();
    // Puts the caret at Position, keeping the anchor with KeepAnchor.
    void SetCaret(qsizetype position, bool keepAnchor = false);
    // The caret: x the column, y the line, both from 0.
    QPoint CaretPos() const;
    // The first piece in sight (a piece is a line, or part of a long one).
    int TopPiece() const { return top_.Piece; }

    // One row down, the auto-scroll step.
    void ScrollLineDown();
    // Of each run of k empty lines, k div 2 stay (an empty line goes and
    // the line after it stays, whatever it is).
    void ClearDoubleSpacing();

signals:
    // The caret moved or the selection changed.
    void SelectionChange();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // A row on the screen: a line of a piece's layout.
    struct TRow {
        int Piece = 0;
        int Line = 0;
        auto operator<=>(const TRow&) const = default;
    };
    struct TPieceLayout {
        std::unique_ptr<QTextLayout> Layout;
        QList<QTextLayout::FormatRange> Links;
    };

    QTextLayout& layoutOf(int piece) const;
    const QList<QTextLayout::FormatRange>& linksOf(int piece) const;
    void dropLayouts();
    void trimLayouts();
    qreal textWidth() const;
    QPointF origin() const { return {qreal(kSelectionBarWidth + kMargin), qreal(kMargin)}; }
    bool nextRow(TRow& row) const;
    bool previousRow(TRow& row) const;
    TRow rowOf(qsizetype position) const;
    QTextLine lineOf(const TRow& row) const { return layoutOf(row.Piece).lineAt(row.Line); }
    qsizetype positionAt(const TRow& row, qreal x) const;
    qsizetype positionAt(const QPoint& point) const;
    int visibleRows() const;
    TRow lastTop() const;
    void setTop(TRow top);
    void updateScrollBar();
    void ensureCaretVisible();
    void moveRows(int count, bool keepAnchor);
    void relayout();
    qsizetype wordStartBefore(qsizetype position) const;
    qsizetype nextWordStart(qsizetype position) const;
    void indexMore();
    void indexAll();
    void selectionChanged();

    static constexpr int kMargin = 4;

    TPlainText text_;
    qsizetype offered_ = 0;
    qsizetype caret_ = 0;
    qsizetype anchor_ = 0;
    qreal goalX_ = -1; // where Up and Down keep the caret
    TRow top_;
    bool settingBar_ = false;
    bool barAgain_ = false;
    QTimer indexer_;
    mutable std::unordered_map<int, TPieceLayout> layouts_;
};

} // namespace morvel
