/*
 * Implements the pane's line-list view and parts of the pane itself. TMvRichEditStrings maps a
 * line index to a QTextDocument block and edits through cursors on it. A file load reads every
 * byte, runs the extension's converter, switches the control's stream format through a
 * StreamFormatFor guard and then loads. A file save converts the bytes under that guard and writes
 * them through QSaveFile. The constructor routes the document's signals to SelectionChange and
 * OnResizeRequest, and Loaded ends each two-argument LoadFromStream.
 */
#include "components/widgets/rich_edit/rich_edit.h"
#include "components/widgets/encoding/qt_file_names.h"

#include "components/widgets/encoding/plain_text_load.h"
#include "components/widgets/rich_edit/rich_conversion.h"
#include "components/widgets/rtf/rtf_reader.h"
#include "components/base/system_utils.h"
#include "components/base/util_errors.h"
#include "imaging/graphic_errors.h"

#include <QAbstractTextDocumentLayout>
#include <QSaveFile>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>
#include <optional>

namespace morvel {

namespace {

// Owns one POSIX descriptor and closes it when it goes; a negative value from a failed open is not
// closed, and copying is deleted so no descriptor is closed twice.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

std::string readWholeFile(const std::string& fileName)
{
    // O_CLOEXEC keeps the descriptor out of programs started through exec.
    const FileDescriptor file(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        // errno is kept before the message is built, as building strings may change it.
        const int code = errno;
        throw EFOpenError(code, "Cannot open file \"" + fileName + "\". " + SystemErrorText(code));
    }
    std::string bytes;
    char buffer[65536];
    // Reads 64 KiB at a time until read returns 0 at end of file; an interrupted read is retried.
    for (;;) {
        const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
        if (count == 0)
            return bytes;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            const int code = errno;
            throw EFOpenError(code, "Cannot read file \"" + fileName + "\". " + SystemErrorText(code));
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
}

// The stream format a conversion format asks for, for one load or save;
// the control's own comes back also when that fails.
class StreamFormatFor {
public:
    // saved_ is taken before the override, so the destructor restores the control's own format
    // even when the load or save throws; with no entry the format is left alone.
    StreamFormatFor(TMvxRichEdit& edit, const TRichConversionFormat* format) : edit_(edit), saved_(edit.StreamFormat())
    {
        if (format)
            edit.SetStreamFormat(format->PlainText ? TRichStreamFormat::sfPlainText : TRichStreamFormat::sfRichText);
    }
    StreamFormatFor(const StreamFormatFor&) = delete;
    StreamFormatFor& operator=(const StreamFormatFor&) = delete;
    ~StreamFormatFor() { edit_.SetStreamFormat(saved_); }

private:
    TMvxRichEdit& edit_;
    TRichStreamFormat saved_;
};

// A copy: a registration made meanwhile must not pull the entry away.
std::optional<TRichConversionFormat> conversionFor(const std::string& fileName)
{
    const TRichConversionFormat* format = FindConversionFormat(fileName);
    return format ? std::optional<TRichConversionFormat>(*format) : std::nullopt;
}

std::unique_ptr<TConversion> converterOf(const std::optional<TRichConversionFormat>& format)
{
    // Falls back to the pass-through converter when there is no entry, the entry has no factory,
    // or the factory returns null, so the result is never null.
    std::unique_ptr<TConversion> converter = format && format->ConversionClass ? format->ConversionClass() : nullptr;
    return converter ? std::move(converter) : std::make_unique<TConversion>();
}

QString withParagraphBreaks(QString s)
{
    // CR LF goes first: replacing lone CRs first would turn "a\r\nb" into "a\n\nb", an extra empty
    // paragraph.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(u'\r', u'\n');
    return s;
}

} // namespace

// ---- TMvRichEditStrings

int TMvRichEditStrings::Count() const
{
    const QTextDocument& document = *edit_.document();
    // A document always has at least one block, and text ending in a break ends in an empty block:
    // "a\nb\n" has three blocks and counts 2, an empty document counts 0.
    return document.blockCount() - (document.lastBlock().text().isEmpty() ? 1 : 0);
}

QString TMvRichEditStrings::Strings(int index) const
{
    const QTextBlock block = edit_.document()->findBlockByNumber(index);
    // findBlockByNumber gives an invalid block for a negative or too large index.
    return block.isValid() ? block.text().left(kMaxLineLength) : QString();
}

void TMvRichEditStrings::Put(int index, const QString& s)
{
    const QTextBlock block = edit_.document()->findBlockByNumber(index);
    if (index < 0 || !block.isValid())
        return;
    QTextCursor cursor(block);
    // Selects the whole block text without its break, so insertText replaces the line; breaks
    // inside s split it into several lines.
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(withParagraphBreaks(s));
}

void TMvRichEditStrings::Insert(int index, const QString& s)
{
    if (index < 0)
        return;
    const QTextDocument& document = *edit_.document();
    const QTextBlock block = document.findBlockByNumber(index);
    if (block.isValid()) {
        // Inserting at the block's start with a trailing break pushes the existing line down.
        QTextCursor(block).insertText(withParagraphBreaks(s) + u'\n');
        return;
    }
    const QTextBlock previous = document.findBlockByNumber(index - 1);
    // Past the last block: appends only after a non-empty previous line, so for "a\n" Insert(1)
    // fills the empty last block, while Insert(2) does nothing.
    if (!previous.isValid() || previous.text().isEmpty())
        return;
    QTextCursor cursor(previous);
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.insertText(u'\n' + withParagraphBreaks(s));
}

void TMvRichEditStrings::Delete(int index)
{
    const QTextBlock block = edit_.document()->findBlockByNumber(index);
    if (index < 0 || !block.isValid())
        return;
    QTextCursor cursor(block);
    if (block.next().isValid())
        cursor.setPosition(block.next().position(), QTextCursor::KeepAnchor);
    else
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

void TMvRichEditStrings::Clear()
{
    edit_.clear();
}

QString TMvRichEditStrings::Text() const
{
    QString text;
    const int count = Count();
    for (int i = 0; i < count; ++i)
        text += Strings(i) + QStringLiteral("\r\n");
    return text;
}

void TMvRichEditStrings::LoadFromFile(const std::string& fileName)
{
    // The read throws before the pane is touched.
    const std::string bytes = readWholeFile(fileName);
    LoadFromBytes(bytes, fileName);
}

void TMvRichEditStrings::LoadFromBytes(std::string_view bytes, const std::string& fileName)
{
    const std::optional<TRichConversionFormat> format = conversionFor(fileName);
    const std::string converted = converterOf(format)->ConvertReadStream(bytes);
    // Built after the conversion and kept until the end, so LoadFromStream runs under the entry's
    // format.
    const StreamFormatFor streamFormat(edit_, format ? &*format : nullptr);
    LoadFromStream(converted);
}

void TMvRichEditStrings::SaveToFile(const std::string& fileName) const
{
    const std::optional<TRichConversionFormat> format = conversionFor(fileName);
    std::string bytes;
    {
        // Scoped so the control's format is back before the file is opened.
        const StreamFormatFor streamFormat(edit_, format ? &*format : nullptr);
        bytes = converterOf(format)->ConvertWriteStream(SaveToStream());
    }
    // A failed save leaves the old file as it was.
    QSaveFile file(ToQtFileName(fileName)); // names are bytes
    // Code 0: QSaveFile gives no errno, only its error text.
    if (!file.open(QIODevice::WriteOnly))
        throw EFOpenError(0, "Cannot create file \"" + fileName + "\". " + file.errorString().toStdString());
    // A short write or a failed commit leaves the temporary file uncommitted, so the old file
    // stays.
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) ||
        !file.commit())
        throw EOutOfResources(kSaveStreamFailedText);
}

void TMvRichEditStrings::LoadFromStream(std::string_view bytes, bool richText)
{
    edit_.clear();
    edit_.loadRefusal_.clear();
    // Plain input, or rich input ReadRtf reports as not read, loads decoded as plain text.
    if (!richText || !ReadRtf(bytes, *edit_.document(), {}, &edit_.loadRefusal_))
        edit_.setPlainText(DecodePlainText(bytes));
    else if (edit_.PlainText())
        edit_.document()->setPlainText(edit_.toPlainText());
    edit_.Loaded();
}

// ---- TMvxRichEdit

TMvxRichEdit::TMvxRichEdit(QWidget* parent) : QTextEdit(parent), lines_(*this)
{
    // Read-only with only selection flags: keys and mouse move the caret and select but never
    // edit.
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    const auto selectionChange = [this] {
        if (!selectionSilent_)
            emit SelectionChange();
    };
    connect(this, &QTextEdit::cursorPositionChanged, this, selectionChange);
    connect(this, &QTextEdit::selectionChanged, this, selectionChange);
    connect(document(), &QTextDocument::contentsChange, this, &TMvxRichEdit::contentsChanged);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this](const QSizeF& size) {
                if (!OnResizeRequest)
                    return;
                // The frame is the widget height minus the viewport's; for a 200-pixel widget with
                // a 190-pixel viewport and a 53.2-pixel document the request is 54 + 10 = 64
                // pixels.
                const int frame = height() - viewport()->height();
                OnResizeRequest(this, QRect(geometry().topLeft(),
                                            QSize(width(), static_cast<int>(std::ceil(size.height())) + frame)));
            });
    // The left margin leaves room for the selection bar.
    setViewportMargins(kSelectionBarWidth, 0, 0, 0);
    applyScrollBars();
}

int TMvxRichEdit::SelStart() const
{
    return textCursor().selectionStart();
}

void TMvxRichEdit::SetSelStart(int position)
{
    QTextCursor cursor = textCursor();
    // characterCount counts the final paragraph separator, so "abc" counts 4 and positions run 0
    // to 3; anything outside is clamped.
    cursor.setPosition(std::clamp(position, 0, document()->characterCount() - 1));
    setTextCursor(cursor);
}

int TMvxRichEdit::SelLength() const
{
    const QTextCursor cursor = textCursor();
    return cursor.selectionEnd() - cursor.selectionStart();
}

void TMvxRichEdit::SetSelLength(int length)
{
    QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    cursor.setPosition(start);
    // A negative length selects nothing; with start 2 and length 5 in "abc" the end is clamped to
    // 3.
    cursor.setPosition(std::clamp(start + std::max(length, 0), 0, document()->characterCount() - 1),
                       QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    ensureCursorVisible();
}

QString TMvxRichEdit::SelText() const
{
    // A paragraph end is one character, as in SelLength.
    return textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\r');
}

QPoint TMvxRichEdit::CaretPos() const
{
    // The selection end, not the anchor, and x is the offset within the paragraph, not within its
    // wrapped line.
    const int end = textCursor().selectionEnd();
    const QTextBlock block = document()->findBlock(end);
    return {end - block.position(), block.blockNumber()};
}

void TMvxRichEdit::ScrollLineDown()
{
    QScrollBar* bar = verticalScrollBar();
    const int top = bar->value();
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    // The layout of a fresh text is finished lazily, and a hit test on an
    // unfinished one finds a line far below the top.
    layout->blockBoundingRect(document()->lastBlock());
    // Bring the top of the line after the one at the top of the view up.
    bool atTop = false;
    // Walks visual lines from the block at the view's top. With scroll value 30 and lines at 0, 16
    // and 32, each 16 high, the second is the first reaching below 30, so the view scrolls to 32.
    for (QTextBlock block = cursorForPosition(QPoint(0, 0)).block(); block.isValid(); block = block.next()) {
        const QRectF rect = layout->blockBoundingRect(block);
        const QTextLayout* lines = block.layout();
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            const double lineTop = rect.top() + line.y();
            if (atTop) {
                bar->setValue(static_cast<int>(std::ceil(lineTop)));
                return;
            }
            atTop = lineTop + line.height() > top;
        }
    }
    // No line follows the top one: one ordinary step.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
}

void TMvxRichEdit::Loaded()
{
    // Detects links over the whole text, then puts the caret at the start.
    if (autoUrlDetect_)
        detectUrls(0, document()->characterCount() - 1);
    SetSelStart(0);
    ensureCursorVisible();
    emit SelectionChange();
}

} // namespace morvel
