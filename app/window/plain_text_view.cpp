/*
 * Shows a long plain text read-only, with wrapped rows, a caret, a selection and underlined
 * addresses. The text store indexes the text into pieces: a first part at once, the rest a step
 * per event-loop turn through the indexer_ timer. Each piece gets a QTextLayout only when it is
 * needed, cached in layouts_. Positions are character offsets into the whole text, and rows are
 * (piece, wrapped line) pairs; top_ is the row at the top of the view. Event handlers call
 * trimLayouts before they take any layout reference, because trimming clears the whole cache;
 * resizes and font or palette changes lay everything out again through relayout.
 */
#include "app/window/plain_text_view.h"

#include "components/widgets/rich_edit/text_addresses.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextOption>
#include <QWheelEvent>

#include <algorithm>

namespace morvel {

namespace {

// Indexed at once: far more than a screen shows.
constexpr qsizetype kFirstIndexChars = 256 * 1024;
// Indexed a step at a time, for about this long a turn of the event loop.
constexpr qsizetype kIndexStepChars = 64 * 1024;
// indexMore keeps indexing steps going until this budget has passed, so the event loop still turns
// between batches.
constexpr int kIndexTurnMs = 15;
// Laid-out pieces kept; more are dropped, to be laid out again when needed.
constexpr std::size_t kKeptLayouts = 256;
// One wheel notch of 120 scrolls kWheelRows rows: an angle delta of -240 gives 240*3/120 = 6 rows
// down.
constexpr int kWheelNotch = 120;
constexpr int kWheelRows = 3;
// As wide as the rich pane's tab stops.
constexpr qreal kTabStop = 80;

// Used by word moves and double clicks: letters, digits and underscore.
bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

} // namespace

// Lines wrap, so the horizontal bar stays off; the vertical bar counts pieces, not rows.
TPlainTextView::TPlainTextView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setCursor(Qt::IBeamCursor);
    verticalScrollBar()->setSingleStep(1);
    // Moving the bar puts the first row of that piece at the top; settingBar_ keeps
    // updateScrollBar's own setValue from coming back here.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!settingBar_)
            setTop({value, 0});
    });
    connect(&indexer_, &QTimer::timeout, this, &TPlainTextView::indexMore);
}

// The indexer stops first, so no indexing step runs after the text is gone.
TPlainTextView::~TPlainTextView()
{
    indexer_.stop();
    layouts_.clear();
    text_.Wipe();
}

void TPlainTextView::SetText(QString text)
{
    indexer_.stop();
    dropLayouts();
    // offered_ keeps the length that was offered, before any cut.
    offered_ = text.size();
    if (text.size() > kMaxLength) {
        // The dropped tail is overwritten with zeros before the cut, so those characters are not
        // left as they were in the string's memory.
        std::fill(text.begin() + kMaxLength, text.end(), QChar(0));
        text.truncate(kMaxLength);
    }
    text_.Reset(std::move(text));
    // The rest is indexed by the timer at interval 0, one batch per event-loop turn.
    text_.IndexMore(kFirstIndexChars);
    caret_ = anchor_ = 0;
    goalX_ = -1;
    top_ = {};
    updateScrollBar();
    viewport()->update();
    if (!text_.Indexed())
        indexer_.start(0);
    emit SelectionChange();
}

// The cache is trimmed here, between steps, because no layout reference is held at this point.
void TPlainTextView::indexMore()
{
    trimLayouts();
    // The last piece may grow: it is laid out again.
    layouts_.erase(text_.PieceCount() - 1);
    QElapsedTimer clock;
    clock.start();
    // Each call indexes up to kIndexStepChars; the loop ends when a call returns true or
    // kIndexTurnMs have passed.
    while (!text_.IndexMore(kIndexStepChars) && !clock.hasExpired(kIndexTurnMs)) {}
    if (text_.Indexed())
        indexer_.stop();
    updateScrollBar();
    viewport()->update();
}

void TPlainTextView::SelectAll()
{
    // The whole text, not what is indexed so far.
    indexAll();
    // The anchor is at 0 and the caret at the end; the view does not scroll.
    caret_ = text_.Size();
    anchor_ = 0;
    viewport()->update();
    emit SelectionChange();
}

QString TPlainTextView::SelText() const
{
    return text_.Text().mid(SelStart(), SelLength());
}

// The position is clamped to the text. A position on a low surrogate moves back one, so the caret
// never splits a pair: in "a😀" (offsets 0..3), 2 becomes 1.
void TPlainTextView::SetCaret(qsizetype position, bool keepAnchor)
{
    position = std::clamp<qsizetype>(position, 0, text_.Size());
    if (position > 0 && position < text_.Size() && text_.Text()[position].isLowSurrogate())
        --position;
    // This is worked out before assigning, so SelectionChange fires only when caret or anchor
    // really moves.
    const bool changed = position != caret_ || (!keepAnchor && anchor_ != position);
    caret_ = position;
    if (!keepAnchor)
        anchor_ = position;
    // The next Up or Down measures its column again from this caret.
    goalX_ = -1;
    ensureCaretVisible();
    viewport()->update();
    if (changed)
        emit SelectionChange();
}

// Returns (column, line): characters from the start of the line's first piece, and the store's
// line number for the caret's piece.
QPoint TPlainTextView::CaretPos() const
{
    const int piece = text_.PieceAt(caret_);
    const qsizetype lineStart = text_.PieceStart(text_.FirstPieceOfLine(piece));
    return {static_cast<int>(caret_ - lineStart), text_.LineOfPiece(piece)};
}

void TPlainTextView::ScrollLineDown()
{
    trimLayouts();
    TRow top = top_;
    // setTop clamps to lastTop, so at the bottom this does nothing visible.
    if (nextRow(top))
        setTop(top);
}

void TPlainTextView::indexAll()
{
    if (text_.Indexed())
        return;
    // Indexing extends the last piece, so its layout goes first; one call for kMaxLength covers
    // every text SetText accepts.
    layouts_.erase(text_.PieceCount() - 1);
    text_.IndexMore(kMaxLength);
    indexer_.stop();
    updateScrollBar();
}

// Drops the first empty line of each run of empty lines and keeps the next, alternating: lines
// a,"","",b become a,"",b. The result goes through SetText, so the caret and scroll start over.
void TPlainTextView::ClearDoubleSpacing()
{
    indexAll();
    // A last empty line (after the last line break) is no line of its own.
    const int counted = text_.LineCount() - (text_.Line(text_.LineCount() - 1).isEmpty() ? 1 : 0);
    // The final break is added back only when it existed and some line came before it.
    const bool endsWithBreak = counted < text_.LineCount() && counted > 0;
    QString kept;
    kept.reserve(text_.Size());
    int line = 0;
    bool keepNext = false;
    bool any = false;
    text_.ForEachLine([&](QStringView one) {
        if (line++ >= counted)
            return;
        if (one.isEmpty() && !keepNext) {
            keepNext = true;
            return;
        }
        keepNext = false;
        if (any)
            kept += u'\n';
        kept += one;
        any = true;
    });
    if (any && endsWithBreak)
        kept += u'\n';
    SetText(std::move(kept));
}

// ---- layout

qreal TPlainTextView::textWidth() const
{
    // The width of the text: the viewport less the selection strip and both margins, never below
    // 1.
    return std::max(1, viewport()->width() - kSelectionBarWidth - 2 * kMargin);
}

// Returns the cached layout, or wraps the piece at textWidth and stacks its lines from y 0. The
// layout is heap-held behind a unique_ptr, so the reference survives later insertions; only
// dropLayouts or erase ends it.
QTextLayout& TPlainTextView::layoutOf(int piece) const
{
    const auto found = layouts_.find(piece);
    if (found != layouts_.end())
        return *found->second.Layout;
    const QStringView text = text_.Piece(piece);
    TPieceLayout entry;
    entry.Layout = std::make_unique<QTextLayout>(text.toString(), font(), viewport());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(kTabStop);
    entry.Layout->setTextOption(option);
    entry.Layout->setCacheEnabled(true);
    entry.Layout->beginLayout();
    qreal y = 0;
    for (QTextLine line = entry.Layout->createLine(); line.isValid(); line = entry.Layout->createLine()) {
        line.setLineWidth(textWidth());
        line.setPosition({0, y});
        y += line.height();
    }
    entry.Layout->endLayout();
    // Address ranges are offsets within the piece, matching the layout's own text.
    for (const TTextAddress& address : FindTextAddresses(text)) {
        QTextLayout::FormatRange link;
        link.start = static_cast<int>(address.Start);
        link.length = static_cast<int>(address.Length);
        link.format.setFontUnderline(true);
        link.format.setForeground(palette().brush(QPalette::Link));
        entry.Links.push_back(link);
    }
    return *layouts_.emplace(piece, std::move(entry)).first->second.Layout;
}

// Makes sure the entry exists before at(), which would throw for a missing piece.
const QList<QTextLayout::FormatRange>& TPlainTextView::linksOf(int piece) const
{
    layoutOf(piece);
    return layouts_.at(piece).Links;
}

void TPlainTextView::dropLayouts()
{
    layouts_.clear();
}

void TPlainTextView::trimLayouts()
{
    // Only between the steps that hold a layout: references stay valid.
    if (layouts_.size() > kKeptLayouts)
        dropLayouts();
}

bool TPlainTextView::nextRow(TRow& row) const
{
    if (row.Line + 1 < layoutOf(row.Piece).lineCount()) {
        ++row.Line;
        return true;
    }
    if (row.Piece + 1 >= text_.PieceCount())
        return false;
    row = {row.Piece + 1, 0};
    return true;
}

bool TPlainTextView::previousRow(TRow& row) const
{
    if (row.Line > 0) {
        --row.Line;
        return true;
    }
    if (row.Piece == 0)
        return false;
    row = {row.Piece - 1, layoutOf(row.Piece - 1).lineCount() - 1};
    return true;
}

// An invalid line means the position lies past the piece's lines, such as its very end, so the
// last line is used.
TPlainTextView::TRow TPlainTextView::rowOf(qsizetype position) const
{
    const int piece = text_.PieceAt(position);
    const QTextLayout& layout = layoutOf(piece);
    const QTextLine line = layout.lineForTextPosition(static_cast<int>(position - text_.PieceStart(piece)));
    return {piece, line.isValid() ? line.lineNumber() : layout.lineCount() - 1};
}

qsizetype TPlainTextView::positionAt(const TRow& row, qreal x) const
{
    // X is in viewport coordinates; origin() converts it into layout coordinates.
    return text_.PieceStart(row.Piece) + lineOf(row).xToCursor(x - origin().x());
}

// Walks down from top_, subtracting each row's height, for at most visibleRows()+1 rows; a point
// above the origin maps to the top row.
qsizetype TPlainTextView::positionAt(const QPoint& point) const
{
    qreal y = point.y() - origin().y();
    TRow row = top_;
    for (int count = visibleRows() + 1; count > 0 && y > 0; --count) {
        const qreal height = lineOf(row).height();
        TRow next = row;
        if (y < height || !nextRow(next))
            break;
        y -= height;
        row = next;
    }
    return positionAt(row, point.x());
}

int TPlainTextView::visibleRows() const
{
    // Counts whole font-height rows: a 400 px viewport with 2*kMargin of 8 and 16 px rows gives
    // 24.
    return std::max(1, (viewport()->height() - 2 * kMargin) / std::max(1, fontMetrics().height()));
}

// Climbs from the last row while the rows above still fit: the highest top that keeps the last row
// in sight.
TPlainTextView::TRow TPlainTextView::lastTop() const
{
    const int last = text_.PieceCount() - 1;
    TRow row{last, layoutOf(last).lineCount() - 1};
    qreal room = viewport()->height() - 2 * kMargin - lineOf(row).height();
    for (TRow previous = row; previousRow(previous); row = previous) {
        const qreal height = lineOf(previous).height();
        if (height > room)
            break;
        room -= height;
    }
    return row;
}

void TPlainTextView::setTop(TRow top)
{
    top.Piece = std::clamp(top.Piece, 0, text_.PieceCount() - 1);
    top.Line = std::clamp(top.Line, 0, layoutOf(top.Piece).lineCount() - 1);
    // The top never goes past lastTop, so the end of the text never scrolls above the bottom.
    top_ = std::min(top, lastTop());
    updateScrollBar();
    viewport()->update();
}

void TPlainTextView::updateScrollBar()
{
    // Showing or hiding the bar resizes the view, which comes back here:
    // the range is set once more for the new width.
    if (settingBar_) {
        barAgain_ = true;
        return;
    }
    settingBar_ = true;
    QScrollBar* bar = verticalScrollBar();
    // Three rounds at most, in case showing the bar keeps changing the width.
    for (int round = 0; round < 3; ++round) {
        barAgain_ = false;
        // The range is in pieces: a long wrapped piece is one step of the bar.
        bar->setRange(0, lastTop().Piece);
        bar->setPageStep(visibleRows());
        bar->setValue(top_.Piece);
        if (!barAgain_)
            break;
    }
    settingBar_ = false;
}

void TPlainTextView::ensureCaretVisible()
{
    // A caret above the top simply becomes the top row.
    const TRow caret = rowOf(caret_);
    if (caret < top_) {
        setTop(caret);
        return;
    }
    qreal room = viewport()->height() - 2 * kMargin;
    TRow row = top_;
    // Walks down from the top until the caret's row or the end of the room; if the caret's row
    // fits whole, nothing scrolls.
    for (int count = visibleRows() + 1; count > 0; --count) {
        room -= lineOf(row).height();
        if (room < 0 || !(row < caret))
            break;
        if (!nextRow(row))
            break;
    }
    if (row == caret && room >= 0)
        return;
    // Below the screen: it becomes the last row in sight.
    TRow top = caret;
    room = viewport()->height() - 2 * kMargin - lineOf(caret).height();
    for (TRow previous = top; previousRow(previous); top = previous) {
        const qreal height = lineOf(previous).height();
        if (height > room)
            break;
        room -= height;
    }
    setTop(top);
}

void TPlainTextView::moveRows(int count, bool keepAnchor)
{
    TRow row = rowOf(caret_);
    // goalX_ keeps the column over short rows: Down through a short line and Down again returns to
    // the first x.
    const qreal goal =
        goalX_ >= 0 ? goalX_
                    : lineOf(row).cursorToX(static_cast<int>(caret_ - text_.PieceStart(row.Piece))) + origin().x();
    for (int step = 0; step < std::abs(count); ++step)
        if (!(count > 0 ? nextRow(row) : previousRow(row)))
            break;
    SetCaret(positionAt(row, goal), keepAnchor);
    // Set after SetCaret, which clears it.
    goalX_ = goal;
}

// Skips the gap back, then the word: from the end of "foo  bar" it gives the start of "bar"; from
// "foo " it gives 0.
qsizetype TPlainTextView::wordStartBefore(qsizetype position) const
{
    const QString& text = text_.Text();
    while (position > 0 && !isWordCharacter(text[position - 1]))
        --position;
    while (position > 0 && isWordCharacter(text[position - 1]))
        --position;
    return position;
}

// Skips the rest of the current word, then the gap after it.
qsizetype TPlainTextView::nextWordStart(qsizetype position) const
{
    const QString& text = text_.Text();
    while (position < text_.Size() && isWordCharacter(text[position]))
        ++position;
    while (position < text_.Size() && !isWordCharacter(text[position]))
        ++position;
    return position;
}

// ---- events

void TPlainTextView::paintEvent(QPaintEvent* event)
{
    trimLayouts();
    QPainter painter(viewport());
    // No buffer to draw into (a window too large for the memory left): the
    // layouts must not draw through a painter that never started.
    if (!painter.isActive())
        return;
    painter.setPen(palette().color(QPalette::Text));
    const bool focused = hasFocus();
    const qsizetype selStart = SelStart();
    const qsizetype selEnd = selStart + SelLength();
    QPointF at = origin();
    // The top row's y within its piece is subtracted, so top_'s line lands at the origin.
    at.ry() -= lineOf(top_).y();
    for (int piece = top_.Piece; piece < text_.PieceCount() && at.y() < viewport()->height(); ++piece) {
        QTextLayout& layout = layoutOf(piece);
        QList<QTextLayout::FormatRange> formats = linksOf(piece);
        const qsizetype start = text_.PieceStart(piece);
        const qsizetype end = text_.PieceEnd(piece);
        // The selection shows only with focus, clipped to this piece's range.
        if (focused && selEnd > start && selStart < end) {
            QTextLayout::FormatRange selected;
            selected.start = static_cast<int>(std::max(selStart, start) - start);
            selected.length = static_cast<int>(std::min(selEnd, end) - start) - selected.start;
            selected.format.setBackground(palette().brush(QPalette::Highlight));
            selected.format.setForeground(palette().brush(QPalette::HighlightedText));
            formats.push_back(selected);
        }
        layout.draw(&painter, at, formats, event->rect());
        const QTextLine last = layout.lineAt(layout.lineCount() - 1);
        // A selected line break shows as a selected blank after the line.
        const bool endsLine = piece + 1 < text_.PieceCount() && text_.PieceStart(piece + 1) == end + 1;
        if (focused && endsLine && selStart <= end && selEnd > end)
            painter.fillRect(QRectF(at.x() + last.naturalTextWidth(), at.y() + last.y(),
                                    fontMetrics().horizontalAdvance(u' '), last.height()),
                             palette().brush(QPalette::Highlight));
        if (focused && text_.PieceAt(caret_) == piece)
            layout.drawCursor(&painter, at, static_cast<int>(caret_ - start));
        // The next piece starts below this one's last line.
        at.ry() += last.y() + last.height();
    }
}

void TPlainTextView::relayout()
{
    // The text at the top stays there, wherever the new rows break.
    const qsizetype first = text_.PieceStart(top_.Piece) + lineOf(top_).textStart();
    dropLayouts();
    setTop(rowOf(first));
}

void TPlainTextView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void TPlainTextView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
        relayout();
}

void TPlainTextView::keyPressEvent(QKeyEvent* event)
{
    trimLayouts();
    // The whole text, not what is indexed so far.
    if (event == QKeySequence::SelectAll) {
        SelectAll();
        return;
    }
    // Ctrl+End indexes everything first, so the Key_End case below reaches the true end.
    if (event->key() == Qt::Key_End && event->modifiers() & Qt::ControlModifier)
        indexAll();
    if (event == QKeySequence::Copy) {
        if (SelLength() > 0)
            QGuiApplication::clipboard()->setText(SelText());
        return;
    }
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    // Start and end offsets of the caret's row.
    const auto rowEnds = [this] {
        const TRow row = rowOf(caret_);
        const QTextLine line = lineOf(row);
        const qsizetype start = text_.PieceStart(row.Piece) + line.textStart();
        qsizetype end = start + line.textLength();
        // A wrapped row's blank at its end stands at the next row's start.
        if (row.Line + 1 < layoutOf(row.Piece).lineCount() && end > start && text_.Text()[end - 1].isSpace())
            --end;
        return std::pair{start, end};
    };
    switch (event->key()) {
    case Qt::Key_Left:
        if (control)
            SetCaret(wordStartBefore(caret_), shift);
        else
            SetCaret(caret_ - (caret_ > 1 && text_.Text()[caret_ - 1].isLowSurrogate() ? 2 : 1), shift);
        break;
    case Qt::Key_Right:
        if (control)
            SetCaret(nextWordStart(caret_), shift);
        else
            SetCaret(caret_ + (caret_ < text_.Size() && text_.Text()[caret_].isHighSurrogate() ? 2 : 1), shift);
        break;
    case Qt::Key_Up:
        moveRows(-1, shift);
        break;
    case Qt::Key_Down:
        moveRows(1, shift);
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        // The top moves a page first, then the caret by the same number of rows; setTop clamps at
        // both ends.
        const int rows = event->key() == Qt::Key_PageUp ? -visibleRows() : visibleRows();
        TRow top = top_;
        for (int step = 0; step < std::abs(rows); ++step)
            if (!(rows > 0 ? nextRow(top) : previousRow(top)))
                break;
        setTop(top);
        moveRows(rows, shift);
        break;
    }
    case Qt::Key_Home:
        SetCaret(control ? 0 : rowEnds().first, shift);
        break;
    case Qt::Key_End:
        SetCaret(control ? text_.Size() : rowEnds().second, shift);
        break;
    default:
        event->ignore();
        return;
    }
    event->accept();
}

void TPlainTextView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    trimLayouts();
    const QPoint point = event->position().toPoint();
    // The first SetCaret puts the anchor at the row start; the second keeps it and ends at the row
    // end.
    if (point.x() < kSelectionBarWidth) {
        // The strip selects the row beside the click.
        const TRow row = rowOf(positionAt(point));
        const QTextLine line = lineOf(row);
        const qsizetype start = text_.PieceStart(row.Piece) + line.textStart();
        SetCaret(start);
        SetCaret(start + line.textLength(), true);
        return;
    }
    SetCaret(positionAt(point), event->modifiers() & Qt::ShiftModifier);
}

void TPlainTextView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    trimLayouts();
    QPoint point = event->position().toPoint();
    // Dragging past the top or the bottom scrolls a row at a time.
    if (point.y() < 0) {
        TRow top = top_;
        if (previousRow(top))
            setTop(top);
        point.setY(0);
    } else if (point.y() >= viewport()->height()) {
        ScrollLineDown();
        point.setY(viewport()->height() - 1);
    }
    SetCaret(positionAt(point), true);
}

void TPlainTextView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    trimLayouts();
    const qsizetype at = positionAt(event->position().toPoint());
    const QString& text = text_.Text();
    qsizetype end = at;
    while (end < text_.Size() && isWordCharacter(text[end]))
        ++end;
    // Inside a word the selection starts at the word's start; on a non-word character both ends
    // meet and nothing is selected.
    SetCaret(at > 0 && isWordCharacter(text[at - 1]) ? wordStartBefore(at) : at);
    SetCaret(end, true);
}

void TPlainTextView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("&Copy"), this, [this] { QGuiApplication::clipboard()->setText(SelText()); })
        ->setEnabled(SelLength() > 0);
    menu.addAction(QStringLiteral("Select All"), this, &TPlainTextView::SelectAll);
    menu.exec(event->globalPos());
}

void TPlainTextView::wheelEvent(QWheelEvent* event)
{
    trimLayouts();
    // Positive wheel deltas scroll up, so the sign is turned: up is negative rows.
    const int rows = -event->angleDelta().y() * kWheelRows / kWheelNotch;
    TRow top = top_;
    for (int step = 0; step < std::abs(rows); ++step)
        if (!(rows > 0 ? nextRow(top) : previousRow(top)))
            break;
    setTop(top);
    event->accept();
}

void TPlainTextView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The caret and selection are drawn only with focus, so a focus change repaints.
    viewport()->update();
}

void TPlainTextView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

} // namespace morvel
