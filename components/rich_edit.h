#pragma once

#include <QPoint>
#include <QString>
#include <QTextEdit>

#include <string>
#include <string_view>

namespace morvel {

class TMvxRichEdit;

// The pane's text as a list of lines. A line is a paragraph of the text (a
// line of the file), whatever the window's width wraps it into.
class TMvRichEditStrings {
public:
    // Longer lines read back cut to this many characters.
    static constexpr int kMaxLineLength = 4096;

    explicit TMvRichEditStrings(TMvxRichEdit& edit) : edit_(edit) {}
    TMvRichEditStrings(const TMvRichEditStrings&) = delete;
    TMvRichEditStrings& operator=(const TMvRichEditStrings&) = delete;

    // An empty last line is not counted: "a\r\nb\r\n" has 2 lines.
    int Count() const;
    // Empty for a line that does not exist.
    QString Strings(int index) const;
    QString operator[](int index) const { return Strings(index); }
    // Replaces the text of an existing line.
    void Put(int index, const QString& s);
    // Before line index; at the end of the text only when the last line is
    // not empty, else nothing is inserted.
    void Insert(int index, const QString& s);
    // Removes an existing line with its line end (the last line: its text).
    void Delete(int index);
    void Clear();
    // Every counted line followed by CR LF.
    QString Text() const;

    // ".txt" (in any case) loads as plain text, ".rtf" as rich text, any
    // other name as rich text when it is RTF; text that is not RTF always
    // loads as plain text, its bytes taken as Windows-1252. Raises
    // EFOpenError when the file cannot be read; the pane then keeps its text.
    void LoadFromFile(const std::string& fileName);
    // The bytes of a file named FileName, read as LoadFromFile reads it.
    void LoadFromBytes(std::string_view bytes, const std::string& fileName);
    void LoadFromStream(std::string_view bytes, bool richText);

private:
    TMvxRichEdit& edit_;
};

// The read-only text pane of text and RTF files. The caret moves with the
// keyboard as in an editor, so that the row and column of the status bar
// follow it.
class TMvxRichEdit : public QTextEdit {
    Q_OBJECT

public:
    explicit TMvxRichEdit(QWidget* parent = nullptr);

    TMvRichEditStrings& Lines() { return lines_; }
    const TMvRichEditStrings& Lines() const { return lines_; }

    // Character positions in the text, paragraph ends counting one.
    int SelStart() const;
    void SetSelStart(int position);
    int SelLength() const;
    void SetSelLength(int length);
    QString SelText() const;

    // The end of the selection: x the column, y the line, both from 0.
    QPoint CaretPos() const;

    // One text line down, the auto-scroll step.
    void ScrollLineDown();

signals:
    // The caret moved or the selection changed.
    void SelectionChange();

private:
    friend class TMvRichEditStrings;
    void Loaded();

    TMvRichEditStrings lines_;
};

} // namespace morvel
