#include "app/text_pane.h"

#include "components/widgets/encoding/plain_text_load.h"
#include "components/widgets/rtf/rtf_reader.h"

#include <QPalette>
#include <QPointer>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>

namespace morvel {

TTextPane* CreateTextPane(QWidget* parent)
{
    // The control is read-only with a caret the keys move; setting it
    // read-only once more would leave only the mouse to select, and the
    // caret (and the row and column it tells) would stand still.
    auto* pane = new TTextPane(parent);
    // The strip left of the text, where a click selects a line, is part of
    // the pane: painted as the text's ground, not the window's black.
    QPalette palette = pane->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Base));
    pane->setPalette(palette);
    pane->setAutoFillBackground(true);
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

// A plain text this long goes in at once; a longer one shows its first
// screen at once and takes the rest a slice per turn of the event loop, so
// that the window answers meanwhile.
constexpr std::size_t kWholeBytes = 64 * 1024;
// More than any screen shows.
constexpr qsizetype kFirstPartChars = 16 * 1024;
// What one turn adds: whole lines, about this many characters or lines.
// A single longer line goes in at once, as the pane lays a line out whole.
constexpr qsizetype kSliceChars = 128 * 1024;
constexpr int kSliceLines = 2048;

const char* const kFeederName = "TextPaneFeeder";

bool isTxtName(const std::string& fileName)
{
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string::npos || fileName.find('/', dot) != std::string::npos)
        return false;
    return QString::fromStdString(fileName.substr(dot + 1)).compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0;
}

// Where the slice from Start ends: after its last line end, or at the end
// of a line longer than a slice.
qsizetype sliceEnd(const QString& text, qsizetype start, qsizetype chars, int lines)
{
    const qsizetype limit = std::min(text.size(), start + chars);
    qsizetype end = start;
    for (int count = 0; count < lines; ++count) {
        const qsizetype lineEnd = text.indexOf(u'\n', end);
        if (lineEnd < 0 || lineEnd >= limit)
            break;
        end = lineEnd + 1;
    }
    if (end > start)
        return end;
    const qsizetype lineEnd = text.indexOf(u'\n', start);
    return lineEnd < 0 ? text.size() : lineEnd + 1;
}

void wipe(QString& text)
{
    text.fill(QChar(0));
    text.clear();
}

// The rest of a big text, added at the end of the pane's document a slice
// at a time. It stops, wiping what it still holds, when the pane shows
// something else (any change of the document but its own) or goes.
class TTextFeeder : public QObject {
public:
    TTextFeeder(TTextPane& pane, QString text, qsizetype next)
        : QObject(&pane), pane_(pane), document_(pane.document()), undo_(pane.UndoLimit() > 0), text_(std::move(text)),
          next_(next)
    {
        setObjectName(QLatin1String(kFeederName));
        expectedLength_ = document_->characterCount();
        // The slices are no user's edits: none of them is kept for undo.
        document_->setUndoRedoEnabled(false);
        connect(&timer_, &QTimer::timeout, this, &TTextFeeder::feed);
        timer_.start(0);
    }
    ~TTextFeeder() override { finish(); }

    bool Done() const { return done_; }

private:
    void finish()
    {
        timer_.stop();
        wipe(text_);
        // The pane may be going, its document before this.
        if (document_ && !done_)
            document_->setUndoRedoEnabled(undo_);
        done_ = true;
    }

    void feed()
    {
        QTextDocument& document = *pane_.document();
        const int limit = pane_.MaxLength() > 0 ? pane_.MaxLength() : TTextPane::kDefaultMaxLength;
        if (document.characterCount() != expectedLength_ || next_ >= text_.size() ||
            document.characterCount() - 1 >= limit) {
            finish();
            deleteLater();
            return;
        }
        const qsizetype end = sliceEnd(text_, next_, kSliceChars, kSliceLines);
        QTextCursor cursor(&document);
        cursor.movePosition(QTextCursor::End);
        // Read in place: no further copy of the text.
        cursor.insertText(QString::fromRawData(text_.constData() + next_, end - next_));
        next_ = end;
        expectedLength_ = document.characterCount();
    }

    TTextPane& pane_;
    QPointer<QTextDocument> document_;
    bool undo_;
    QString text_;
    qsizetype next_;
    int expectedLength_ = 0;
    bool done_ = false;
    QTimer timer_;
};

void stopFeeding(TTextPane& pane)
{
    delete pane.findChild<TTextFeeder*>(QLatin1String(kFeederName), Qt::FindDirectChildrenOnly);
}

} // namespace

void LoadTextPane(TTextPane& pane, std::string_view bytes, const std::string& fileName)
{
    stopFeeding(pane);
    clearWithPlainFormat(pane);
    const bool plain = isTxtName(fileName) || !IsRtf(bytes);
    if (!plain || bytes.size() <= kWholeBytes) {
        pane.Lines().LoadFromBytes(bytes, fileName);
        return;
    }
    QString text = DecodePlainText(bytes);
    const qsizetype first = sliceEnd(text, 0, kFirstPartChars, kSliceLines);
    // A first line longer than a screen shows its start at once as well.
    const qsizetype shown = std::min(first, kFirstPartChars);
    QString start = text.left(shown);
    pane.setPlainText(start);
    wipe(start);
    pane.SetSelStart(0);
    pane.ensureCursorVisible();
    emit pane.SelectionChange();
    if (shown < text.size())
        new TTextFeeder(pane, std::move(text), shown);
    else
        wipe(text);
}

void LoadTextPane(TTextPane& pane, const std::string& fileName)
{
    stopFeeding(pane);
    clearWithPlainFormat(pane);
    pane.Lines().LoadFromFile(fileName);
}

bool TextPaneLoaded(const TTextPane& pane)
{
    const auto* feeder = pane.findChild<TTextFeeder*>(QLatin1String(kFeederName), Qt::FindDirectChildrenOnly);
    return feeder == nullptr || feeder->Done();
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
