// The rich-edit control's options and events beyond showing a text: limits,
// protection, selection helpers, streams in both forms and the clipboard.

#include "components/widgets/encoding/ansi_codepage.h"
#include "components/widgets/encoding/plain_text_load.h"
#include "components/widgets/rich_edit/rich_edit.h"
#include "components/widgets/rich_edit/text_addresses.h"
#include "components/widgets/rtf/rtf_reader.h"
#include "components/widgets/rtf/rtf_writer.h"
#include "crypto/scope_exit.h"
#include "imaging/graphic_errors.h"

#include <QApplication>
#include <QClipboard>
#include <QIODevice>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPrinter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocumentFragment>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

namespace morvel {

namespace {

// Turns the U+2029 paragraph separators that QTextCursor::selectedText puts between blocks into CR
// LF pairs, so a saved selection breaks its lines with CR LF.
QString withCrLf(QString text)
{
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    return text;
}

// The clipboard's name for rich text among the desktop's programs.
const QString kRtfMimeType = QStringLiteral("text/rtf");

// An explicit stream format wins. Only with sfDefault does the control's own plain-text flag
// decide, and then the stream is rich unless PlainText() is set.
bool richStream(const TMvxRichEdit& edit)
{
    switch (edit.StreamFormat()) {
    case TRichStreamFormat::sfRichText:
        return true;
    case TRichStreamFormat::sfPlainText:
        return false;
    case TRichStreamFormat::sfDefault:
        break;
    }
    return !edit.PlainText();
}

} // namespace

// ---- line list

void TMvRichEditStrings::LoadFromStream(std::string_view bytes)
{
    const bool richText = richStream(edit_);
    const unsigned mode = edit_.StreamMode();
    // smUnicode applies to plain streams only, because a rich stream is never read as UTF-16.
    const bool unicode = !richText && (mode & smUnicode);
    const auto plain = [&] {
        if (!unicode)
            return DecodePlainText(bytes);
        // Reads the bytes as UTF-16 code units in the machine's byte order. An odd last byte is
        // dropped: 7 bytes give 3 characters.
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.data()),
                                  static_cast<qsizetype>(bytes.size() / 2));
    };
    // Without smSelection the whole text is replaced. Non-Unicode loads go to the other overload,
    // and Unicode text is set as plain text and then reported through Loaded().
    if (!(mode & smSelection)) {
        if (!unicode) {
            LoadFromStream(bytes, richText);
            return;
        }
        edit_.clear();
        edit_.setPlainText(plain());
        edit_.Loaded();
        return;
    }
    QTextCursor cursor = edit_.textCursor();
    QTextDocument piece;
    // With smSelection the stream is inserted at the caret, replacing any selection. RTF that
    // fails to parse, or any stream while the control is plain, falls back to decoded plain text.
    if (richText && !edit_.PlainText() && ReadRtf(bytes, piece))
        cursor.insertFragment(QTextDocumentFragment(&piece));
    else
        cursor.insertText(richText ? DecodePlainText(bytes) : plain());
    // Puts the caret after the inserted text.
    edit_.setTextCursor(cursor);
}

std::string TMvRichEditStrings::SaveToStream() const
{
    return save(richStream(edit_));
}

void TMvRichEditStrings::SaveToStream(QIODevice& stream) const
{
    const std::string bytes = SaveToStream();
    // A short write counts as a failure and throws EOutOfResources.
    if (stream.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()))
        throw EOutOfResources(kSaveStreamFailedText);
}

std::string TMvRichEditStrings::save(bool richText) const
{
    const unsigned mode = edit_.StreamMode();
    // The RTF writer gets the selection bounds only under smSelection, and 0 and -1 otherwise.
    // Pictures are written unless smNoObjects is set, and smPlainRtf turns on its plain option.
    if (richText) {
        const QTextCursor selection = edit_.textCursor();
        const bool part = mode & smSelection;
        return WriteRtf(*edit_.document(), part ? selection.selectionStart() : 0, part ? selection.selectionEnd() : -1,
                        {.pictures = !(mode & smNoObjects), .plainRtf = (mode & smPlainRtf) != 0});
    }
    const QString text = (mode & smSelection) ? withCrLf(edit_.textCursor().selectedText()) : Text();
    if (!(mode & smUnicode))
        return ToWindows1252(text);
    // Unicode output is the raw UTF-16 code units in memory order, with no byte-order mark. Two
    // bytes go out per unit, so "ab" becomes 4 bytes.
    return std::string(reinterpret_cast<const char*>(text.utf16()), static_cast<std::size_t>(text.size()) * 2);
}

void TMvRichEditStrings::AddStrings(const QStringList& strings)
{
    // selectionSilent_ stays true for the whole loop. The scope guard restores the earlier value
    // even if an insertion throws.
    const bool silent = edit_.selectionSilent_;
    edit_.selectionSilent_ = true;
    const TScopeExit restore([this, silent] { edit_.selectionSilent_ = silent; });
    QTextCursor cursor(edit_.document());
    for (const QString& s : strings) {
        cursor.movePosition(QTextCursor::End);
        const bool lineOpen = !cursor.block().text().isEmpty();
        // A string never joins a line that already has text. With "x" in the document, adding
        // {"a", "b"} gives "x\na\nb\n", because after the first string the last block is empty.
        cursor.insertText(lineOpen ? u'\n' + s : s);
        cursor.insertText(QStringLiteral("\n"));
    }
}

void TMvRichEditStrings::BeginUpdate()
{
    // Calls nest through updateDepth_. Only the outermost call turns painting off, and only if the
    // widget is visible.
    if (edit_.updateDepth_++ == 0 && edit_.isVisible())
        edit_.setUpdatesEnabled(false);
}

void TMvRichEditStrings::EndUpdate()
{
    // An extra EndUpdate at depth 0 is ignored. Only the outermost one re-enables painting,
    // repaints the viewport and emits textChanged once for the whole batch.
    if (edit_.updateDepth_ == 0 || --edit_.updateDepth_ > 0)
        return;
    edit_.setUpdatesEnabled(true);
    edit_.viewport()->update();
    emit edit_.textChanged();
}

// ---- the control

TMvxRichEdit::~TMvxRichEdit()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Acts only if the clipboard still holds the exact QMimeData object this control made last.
    // The handler gets 0 and the clipboard text's length, and may set save to false, which clears
    // the clipboard.
    if (!copied_ || !clipboard || clipboard->mimeData() != copied_)
        return;
    bool save = true;
    if (OnSaveClipboard)
        OnSaveClipboard(this, 0, static_cast<int>(clipboard->text().size()), save);
    if (!save)
        clipboard->clear();
}

void TMvxRichEdit::SetDefaultColor(const QColor& color)
{
    defaultColor_ = color;
    QPalette palette = this->palette();
    // An invalid colour restores the application palette's text colour for this widget.
    palette.setColor(QPalette::Text, color.isValid() ? color : QApplication::palette(this).color(QPalette::Text));
    setPalette(palette);
}

void TMvxRichEdit::SetPlainText(bool on)
{
    if (on == plainText_)
        return;
    plainText_ = on;
    setAcceptRichText(!on);
    // The caret is kept as a character offset and restored after either branch rebuilds the
    // document.
    const int position = SelStart();
    if (on) {
        // The edit's own plain-text load would keep the caret's format. The
        // text keeps every character, also those the plain stream's code
        // page lacks.
        document()->setPlainText(toPlainText());
    } else {
        // Through the rich form, so that the text holds what a rich save
        // and load would give it. The document holds its paragraphs
        // already: none of them is refused.
        RtfLimits all;
        all.maxParagraphs = std::numeric_limits<std::int64_t>::max();
        ReadRtf(WriteRtf(*document()), *document(), all);
        Loaded();
    }
    SetSelStart(position);
}

void TMvxRichEdit::SetUndoLimit(int limit)
{
    // Negative limits become 0. Here only zero versus non-zero reaches the document: 0 turns undo
    // and redo off, and any positive value turns them on.
    undoLimit_ = std::max(limit, 0);
    document()->setUndoRedoEnabled(undoLimit_ > 0);
}

void TMvxRichEdit::SetMaxLength(int length)
{
    // 0 means no explicit limit, and contentsChanged then uses kDefaultMaxLength.
    maxLength_ = std::max(length, 0);
}

void TMvxRichEdit::contentsChanged(int position, int removed, int added)
{
    // Format changes made by detectUrls fire this signal too. Ignoring them keeps link detection
    // from re-entering itself.
    if (detecting_)
        return;
    // A pure deletion still rescans one character so that the link around the joint is
    // re-detected. For position 10, removed 3 and added 0, changedEnd is 11.
    const int changedEnd = position + std::max(added, removed > 0 ? 1 : 0);
    const TScopeExit detect([this, position, changedEnd] {
        if (autoUrlDetect_ && !cutting_)
            detectUrls(position, changedEnd);
    });
    // The removal below re-enters here with cutting_ set and returns at once, and the scope guard
    // then skips detection. The outer call detects after the trim.
    if (cutting_ || added <= 0)
        return;
    // All the text came with this insertion: an earlier cut is gone with
    // the text it was cut from.
    if (document()->characterCount() - 1 <= added)
        cutAway_ = 0;
    const int limit = maxLength_ > 0 ? maxLength_ : kDefaultMaxLength;
    // characterCount() counts the document's final paragraph separator, hence the - 1.
    const int excess = document()->characterCount() - 1 - limit;
    if (excess <= 0)
        return;
    // What came in last goes first, never text that was there before.
    const int end = std::min(position + added, document()->characterCount() - 1);
    // Only inserted text is cut. With limit 100, a 105-character text and 10 characters inserted
    // at 50, excess is 5: end 60, start 55, so the last five typed go. If excess exceeds what was
    // added, start stops at position and the text stays over the limit.
    const int start = std::max(position, end - excess);
    cutting_ = true;
    // cutAway_ sums the characters trimmed until an insertion brings the whole text.
    cutAway_ += end - start;
    QTextCursor cursor(document());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cutting_ = false;
}

void TMvxRichEdit::SetHideScrollBars(bool on)
{
    hideScrollBars_ = on;
    applyScrollBars();
}

void TMvxRichEdit::SetScrollBars(TScrollStyle style)
{
    scrollBars_ = style;
    applyScrollBars();
}

void TMvxRichEdit::SetWordWrap(bool on)
{
    setLineWrapMode(on ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    applyScrollBars();
}

void TMvxRichEdit::applyScrollBars()
{
    // With hideScrollBars_ a bar shows only when needed, and otherwise it is always on. The
    // horizontal bar is always off while words wrap. So ssBoth with wrapping gives a vertical bar
    // only.
    const Qt::ScrollBarPolicy shown = hideScrollBars_ ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn;
    const bool vertical = scrollBars_ == ssVertical || scrollBars_ == ssBoth;
    const bool horizontal = (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) && !WordWrap();
    setVerticalScrollBarPolicy(vertical ? shown : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(horizontal ? shown : Qt::ScrollBarAlwaysOff);
}

void TMvxRichEdit::SetSelectionBar(bool on)
{
    selectionBar_ = on;
    // The bar is a left viewport margin of kSelectionBarWidth, and event() handles clicks in it.
    setViewportMargins(on ? kSelectionBarWidth : 0, 0, 0, 0);
}

void TMvxRichEdit::selectLineAt(int y)
{
    // y is in viewport coordinates. The selection covers the laid-out line at that height, not the
    // whole paragraph.
    QTextCursor cursor = cursorForPosition(QPoint(0, y));
    cursor.movePosition(QTextCursor::StartOfLine);
    cursor.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

bool TMvxRichEdit::event(QEvent* event)
{
    // The selection bar lies in the viewport's margin, which is this widget's own.
    if (selectionBar_ && event->type() == QEvent::MouseButtonPress) {
        // Clicks in the margin never reach the viewport's mouse handlers, so they are caught here
        // at the widget level. A left click beside the viewport's vertical span selects the line
        // at the matching viewport y.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        const QRect viewportRect = viewport()->geometry();
        if (mouse->button() == Qt::LeftButton && at.x() < viewportRect.left() && at.y() >= viewportRect.top() &&
            at.y() < viewportRect.bottom()) {
            selectLineAt(at.y() - viewportRect.top());
            return true;
        }
    }
    return QTextEdit::event(event);
}

int TMvxRichEdit::FindText(const QString& text, QTextDocument::FindFlags options)
{
    // Searching from the selection's end makes repeated calls step to the next match instead of
    // finding the current one again.
    const QTextCursor found = document()->find(text, textCursor().selectionEnd(), options);
    if (found.isNull()) {
        if (OnTextNotFound)
            OnTextNotFound(this, text);
        return -1;
    }
    setTextCursor(found);
    // Selects the match and returns its start. On a miss the selection stays and the result is -1.
    return found.selectionStart();
}

void TMvxRichEdit::CloseFindDialog(QDialog* dialog)
{
    if (OnCloseFindDialog)
        OnCloseFindDialog(this, dialog);
}

// ---- protection

bool TMvxRichEdit::mayChange(TProtectMessage message, int start, int end)
{
    // QTextCursor::charFormat gives the format of the character before the cursor, so index + 1
    // reads character index. Indices outside the text count as unprotected.
    const auto isProtected = [this](int index) {
        if (index < 0 || index >= document()->characterCount() - 1)
            return false;
        QTextCursor cursor(document());
        cursor.setPosition(index + 1); // the format of the character before
        return cursor.charFormat().boolProperty(kProtectedProperty);
    };
    bool touched = false;
    // An empty range is an insertion point. It counts as protected only when the characters on
    // both sides are protected, so typing at the edge of a protected run passes. With 5..9
    // protected, the caret at 5 passes, but at 7 it asks.
    if (start == end)
        touched = isProtected(start - 1) && isProtected(start);
    for (int i = start; i < end && !touched; ++i)
        touched = isProtected(i);
    if (!touched)
        return true;
    // The extended handler takes precedence. Without any handler, a change touching protected text
    // is refused.
    bool allowChange = false;
    if (OnProtectChangeEx)
        OnProtectChangeEx(this, message, start, end, allowChange);
    else if (OnProtectChange)
        OnProtectChange(this, start, end, allowChange);
    return allowChange;
}

bool TMvxRichEdit::editRange(const QKeyEvent* key, TProtectMessage& message, int& start, int& end) const
{
    // A read-only edit changes nothing, so no key needs checking.
    if (isReadOnly())
        return false;
    const QTextCursor cursor = textCursor();
    const bool erases = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete;
    const bool cuts = key->matches(QKeySequence::Cut);
    // Cut also counts as a paste so it reaches the check, but the message chain below tests cuts
    // first and reports pmCut.
    const bool pastes = key->matches(QKeySequence::Paste) || cuts;
    const bool types = !key->text().isEmpty() && (key->text().front().isPrint() || key->key() == Qt::Key_Return ||
                                                  key->key() == Qt::Key_Enter || key->key() == Qt::Key_Tab);
    if (!erases && !pastes && !types)
        return false;
    message = erases   ? TProtectMessage::pmKeyDown
              : cuts   ? TProtectMessage::pmCut
              : pastes ? TProtectMessage::pmPaste
                       : TProtectMessage::pmChar;
    start = cursor.selectionStart();
    end = cursor.selectionEnd();
    // With no selection, Backspace covers the character before the caret and Delete the one after
    // it, both clamped to the text's bounds.
    if (start == end && key->key() == Qt::Key_Backspace)
        start = std::max(start - 1, 0);
    else if (start == end && key->key() == Qt::Key_Delete)
        end = std::min(end + 1, document()->characterCount() - 1);
    return true;
}

template <class F>
void TMvxRichEdit::handOut(F action)
{
    // createMimeDataFromSelection offers data only while handingOut_ is set. The guard clears it
    // even if the action throws.
    handingOut_ = true;
    const TScopeExit done([this] { handingOut_ = false; });
    action();
}

void TMvxRichEdit::keyPressEvent(QKeyEvent* event)
{
    TProtectMessage message = TProtectMessage::pmChar;
    int start = 0;
    int end = 0;
    if (editRange(event, message, start, end) && !mayChange(message, start, end)) {
        // A refused edit is accepted so that the key does not travel on to the parent.
        event->accept();
        return;
    }
    // Copy and Cut keys run inside handOut so that the clipboard receives data.
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut))
        handOut([&] { QTextEdit::keyPressEvent(event); });
    else
        QTextEdit::keyPressEvent(event);
}

void TMvxRichEdit::copy()
{
    handOut([this] { QTextEdit::copy(); });
}

void TMvxRichEdit::cut()
{
    handOut([this] { QTextEdit::cut(); });
}

void TMvxRichEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // Its Copy and Cut are the user's explicit choice.
    handOut([&] { QTextEdit::contextMenuEvent(event); });
}

void TMvxRichEdit::inputMethodEvent(QInputMethodEvent* event)
{
    const QTextCursor cursor = textCursor();
    // Only committed text is checked. Events that carry just pre-edit text pass unchecked.
    if (!isReadOnly() && !event->commitString().isEmpty() &&
        !mayChange(TProtectMessage::pmIme, cursor.selectionStart(), cursor.selectionEnd())) {
        event->accept();
        return;
    }
    QTextEdit::inputMethodEvent(event);
}

void TMvxRichEdit::insertFromMimeData(const QMimeData* source)
{
    QTextCursor cursor = textCursor();
    // Clipboard pastes and drops both come here. The check covers the selection the data would
    // replace.
    if (!mayChange(TProtectMessage::pmPaste, cursor.selectionStart(), cursor.selectionEnd()))
        return;
    // A plain control takes only the text form of the data.
    if (plainText_) {
        insertPlainText(source->text());
        return;
    }
    QTextDocument piece;
    // RTF is preferred. Data without it, or RTF that fails to parse, goes to QTextEdit's own
    // handling.
    if (source->hasFormat(kRtfMimeType) && ReadRtf(source->data(kRtfMimeType).toStdString(), piece)) {
        cursor.insertFragment(QTextDocumentFragment(&piece));
        setTextCursor(cursor);
        return;
    }
    QTextEdit::insertFromMimeData(source);
}

// Selecting hands nothing out: the designed control knows no selection that
// other programs read, and on X every selection made would otherwise be
// offered to every client as the primary selection. Only a copy, a cut or a
// drag gets data.
QMimeData* TMvxRichEdit::createMimeDataFromSelection() const
{
    if (!handingOut_)
        return nullptr;
    // Qt's own data lists only the formats it makes itself.
    const std::unique_ptr<QMimeData> made(QTextEdit::createMimeDataFromSelection());
    // A fresh object receives the formats Qt made plus RTF. made is deleted when this function
    // returns.
    auto* data = new QMimeData;
    for (const QString& format : made->formats())
        data->setData(format, made->data(format));
    const QTextCursor selection = textCursor();
    // RTF is added only for a rich control with a non-empty selection.
    if (!plainText_ && selection.hasSelection()) {
        const std::string rtf = WriteRtf(*document(), selection.selectionStart(), selection.selectionEnd(), {});
        data->setData(kRtfMimeType, QByteArray(rtf.data(), static_cast<qsizetype>(rtf.size())));
    }
    // copied_ records the last object handed out, and the destructor compares it with the
    // clipboard's. The cast is needed because this Qt override is const.
    const_cast<TMvxRichEdit*>(this)->copied_ = data;
    return data;
}

// ---- links and printing

void TMvxRichEdit::SetAutoURLDetect(bool on)
{
    autoUrlDetect_ = on;
    // Turning detection on scans the whole text. Turning it off leaves existing links as they are.
    if (on)
        detectUrls(0, document()->characterCount() - 1);
}

void TMvxRichEdit::detectUrls(int from, int to)
{
    detecting_ = true;
    // One edit for all the links: the layout of a line then follows once,
    // not once for each address in it. A text without links opens none, as
    // an empty edit would lay the text out again.
    QTextCursor cursor(document());
    bool editing = false;
    const auto edit = [&] {
        if (!editing)
            cursor.beginEditBlock();
        editing = true;
    };
    QTextBlock block = document()->findBlock(std::max(from, 0));
    // Both ends are clamped to 0, and the loop runs from the block holding from to the block
    // holding to, inclusive.
    const QTextBlock last = document()->findBlock(std::max(to, 0));
    for (; block.isValid(); block = block.next()) {
        // A block's length includes its separator, so empty paragraphs are skipped.
        if (block.length() > 1) {
            // Old links of the line go first: an edit may have cut one.
            for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isAnchor()) {
                    edit();
                    cursor.setPosition(it.fragment().position());
                    cursor.setPosition(it.fragment().position() + it.fragment().length(), QTextCursor::KeepAnchor);
                    QTextCharFormat format = it.fragment().charFormat();
                    // A former link loses its anchor, href, underline and foreground, whatever set
                    // them.
                    format.setAnchor(false);
                    format.clearProperty(QTextFormat::AnchorHref);
                    format.setFontUnderline(false);
                    format.clearForeground();
                    cursor.setCharFormat(format);
                }
            const QString text = block.text();
            for (const TTextAddress& found : FindTextAddresses(text)) {
                const QString url = text.mid(found.Start, found.Length);
                edit();
                // FindTextAddresses gives offsets within the block's text, so the block's position
                // turns them into document positions.
                cursor.setPosition(block.position() + static_cast<int>(found.Start));
                cursor.setPosition(block.position() + static_cast<int>(found.Start + found.Length),
                                   QTextCursor::KeepAnchor);
                QTextCharFormat link;
                link.setAnchor(true);
                link.setAnchorHref(url);
                link.setFontUnderline(true);
                link.setForeground(palette().color(QPalette::Link));
                // Merging keeps the text's other attributes, such as its font.
                cursor.mergeCharFormat(link);
            }
        }
        if (block == last)
            break;
    }
    if (editing)
        cursor.endEditBlock();
    detecting_ = false;
}

std::pair<int, int> TMvxRichEdit::linkAt(const QPoint& point) const
{
    // anchorAt returns nothing away from links, which skips the fragment search.
    if (anchorAt(point).isEmpty())
        return {-1, -1};
    const int position = cursorForPosition(point).position();
    const QTextBlock block = document()->findBlock(position);
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        // The fragment's end position counts too, because cursorForPosition may round a point to
        // the boundary after the last character.
        if (fragment.charFormat().isAnchor() && position >= fragment.position() &&
            position <= fragment.position() + fragment.length())
            return {fragment.position(), fragment.position() + fragment.length()};
    }
    return {-1, -1};
}

void TMvxRichEdit::mouseReleaseEvent(QMouseEvent* event)
{
    const std::pair<int, int> link = linkAt(event->position().toPoint());
    // A click needs the press and the release on the same link span with the same button, and that
    // button must be left or right.
    const bool click = link.first >= 0 && link == pressedLink_ && event->button() == pressedLinkButton_ &&
                       (event->button() == Qt::LeftButton || event->button() == Qt::RightButton);
    pressedLink_ = {-1, -1};
    QTextEdit::mouseReleaseEvent(event);
    // The handler runs after QTextEdit has processed the release. The link text is read from the
    // document span, not from the href.
    if (click && OnURLClick) {
        QTextCursor cursor(document());
        cursor.setPosition(link.first);
        cursor.setPosition(link.second, QTextCursor::KeepAnchor);
        OnURLClick(this, cursor.selectedText(), event->button());
    }
}

void TMvxRichEdit::PrintText(const QString& caption, QPrinter* printer)
{
    QPrinter fallback(QPrinter::HighResolution);
    // Without a printer, a local high-resolution printer with default settings is used.
    QPrinter& target = printer ? *printer : fallback;
    target.setDocName(caption);
    if (!PrintArea.isEmpty()) {
        // The area becomes the page's margins, in the printer's own pixels.
        const QRect page = target.pageLayout().fullRectPixels(target.resolution());
        // PrintArea is in printer pixels, and margins are set in millimetres. At 1200 dpi, a left
        // edge at 600 px becomes 12.7 mm.
        const double toMm = 25.4 / target.resolution();
        // Clipping to the page keeps every margin from going negative.
        const QRect area = PrintArea.intersected(page);
        target.setPageMargins(QMarginsF(area.left() * toMm, area.top() * toMm, (page.right() - area.right()) * toMm,
                                        (page.bottom() - area.bottom()) * toMm),
                              QPageLayout::Millimeter);
    }
    document()->print(&target);
}

// ---- word selection

void TMvxRichEdit::mousePressEvent(QMouseEvent* event)
{
    // The link and the button are kept for mouseReleaseEvent to compare.
    pressedLink_ = linkAt(event->position().toPoint());
    pressedLinkButton_ = event->button();
    QTextEdit::mousePressEvent(event);
    // Read after QTextEdit has handled the press, so dragAnchor_ is the anchor that press set.
    if (event->button() == Qt::LeftButton)
        dragAnchor_ = textCursor().anchor();
}

void TMvxRichEdit::mouseMoveEvent(QMouseEvent* event)
{
    // A move may start a drag of the selection.
    handOut([&] { QTextEdit::mouseMoveEvent(event); });
    // The word snapping below applies only while dragging a non-empty selection with the left
    // button.
    if (!wordSelection_ || !(event->buttons() & Qt::LeftButton) || !textCursor().hasSelection())
        return;
    QTextCursor word(document());
    word.setPosition(dragAnchor_);
    word.select(QTextCursor::WordUnderCursor);
    const int wordStart = word.selectionStart();
    const int wordEnd = word.selectionEnd();
    const int position = textCursor().position();
    if (position >= wordStart && position <= wordEnd)
        return; // still inside the first word: character by character
    QTextCursor extended(document());
    QTextCursor moving(document());
    moving.setPosition(position);
    // Past the first word, the selection runs from that word's far edge to a word boundary. In
    // "hello world", with the anchor in "hello" and the mouse at 8, the selection becomes 0..11.
    if (position > wordEnd) {
        extended.setPosition(wordStart);
        moving.movePosition(QTextCursor::EndOfWord);
    } else {
        extended.setPosition(wordEnd);
        moving.movePosition(QTextCursor::StartOfWord);
    }
    extended.setPosition(moving.position(), QTextCursor::KeepAnchor);
    setTextCursor(extended);
}

} // namespace morvel
