#pragma once

#include "components/widgets/rich_edit/rich_edit_attributes.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTextEdit>

#include <functional>
#include <utility>
#include <string>
#include <string_view>

class QDialog;
class QIODevice;
class QMimeData;
class QPrinter;

namespace morvel {

class TMvxRichEdit;

enum class TRichStreamFormat { sfDefault, sfRichText, sfPlainText };
enum TRichStreamMode : unsigned { smSelection = 1, smPlainRtf = 2, smNoObjects = 4, smUnicode = 8 };

// What would change protected text.
enum class TProtectMessage {
    pmChar,    // a typed character, line break or tab
    pmKeyDown, // Delete or Backspace
    pmCut,
    pmPaste, // a paste or a drop
    pmIme,   // text an input method commits
};

inline constexpr const char* kSaveStreamFailedText = "Failed to Save Stream";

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

    // The file's extension picks its entry of ConverterList: the entry's
    // converter reads the bytes, which load as plain text or as rich text as
    // the entry says (".txt" plain, ".rtf" rich, in any case). A name no
    // entry names loads by StreamFormat and StreamMode, as LoadFromStream
    // does. Raises EFOpenError when the file cannot be read; the pane then
    // keeps its text.
    void LoadFromFile(const std::string& fileName);
    // The bytes of a file named FileName, read as LoadFromFile reads it.
    void LoadFromBytes(std::string_view bytes, const std::string& fileName);
    void LoadFromStream(std::string_view bytes, bool richText);
    // By the control's StreamFormat (sfDefault: PlainText decides) and
    // StreamMode: smSelection replaces the selection, smUnicode reads plain
    // text as UTF-16 (little endian). Rich text that does not read loads
    // as plain text.
    void LoadFromStream(std::string_view bytes);
    // The whole text or, with smSelection, the selection, in the form
    // StreamFormat names (sfDefault: PlainText decides). Rich text is RTF,
    // its pictures left out with smNoObjects and its code-page word with
    // smPlainRtf. Plain text is Windows-1252, or UTF-16 with smUnicode;
    // lines end with CR LF.
    std::string SaveToStream() const;
    // The same bytes into the stream; raises EOutOfResources "Failed to
    // Save Stream" when the stream does not take them all.
    void SaveToStream(QIODevice& stream) const;
    // The entry of ConverterList for the extension picks plain or rich text
    // and converts the bytes; any other name saves as SaveToStream does.
    // An existing file is replaced only
    // once the new one is complete: EFOpenError when it cannot be made,
    // EOutOfResources "Failed to Save Stream" when it cannot be written.
    void SaveToFile(const std::string& fileName) const;

    // Appends the lines; the control's selection-change event stays silent meanwhile.
    void AddStrings(const QStringList& strings);
    // Nested; the control does not repaint until the outermost update ends,
    // then repaints and reports one more text change.
    void BeginUpdate();
    void EndUpdate();

private:
    std::string save(bool richText) const;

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
    // At most size - 1 characters of the selection, as Windows-1252 bytes,
    // and a terminating NUL; returns the characters copied.
    int GetSelTextBuf(char* buffer, int size) const;

    // True: the selection shows only while the control has the focus.
    // False: it stays, in the palette's inactive highlight colours.
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool hide);

    // The end of the selection: x the column, y the line, both from 0.
    QPoint CaretPos() const;

    // One text line down, the auto-scroll step.
    void ScrollLineDown();

    // The selection to the clipboard, the user's explicit wish (selecting
    // alone hands nothing out).
    void copy();
    void cut();

    // The character format property that marks protected text.
    static constexpr int kProtectedProperty = QTextFormat::UserProperty + 1;
    static constexpr int kDefaultMaxLength = 0xFFFFFF;
    static constexpr int kSelectionBarWidth = 8;

    TMvTextAttributes& DefAttributes() { return defAttributes_; }
    TMvTextAttributes& SelAttributes() { return selAttributes_; }
    TMvTextAttributes& WordAttributes() { return wordAttributes_; }
    TMvParaAttributes& Paragraph() { return paragraph_; }
    // The colour of text without one of its own; invalid: the palette's.
    QColor DefaultColor() const { return defaultColor_; }
    void SetDefaultColor(const QColor& color);

    // Plain text holds no formats: switching to it drops them, and pasted
    // or loaded text comes in without any. Switching back passes the text
    // through RTF, so that it holds what a rich save and load give.
    bool PlainText() const { return plainText_; }
    void SetPlainText(bool on);
    TRichStreamFormat StreamFormat() const { return streamFormat_; }
    void SetStreamFormat(TRichStreamFormat format) { streamFormat_ = format; }
    unsigned StreamMode() const { return streamMode_; }
    void SetStreamMode(unsigned mode) { streamMode_ = mode; }
    // 0 switches undo off; the document keeps every step of a larger limit.
    int UndoLimit() const { return undoLimit_; }
    void SetUndoLimit(int limit);
    // Dragging a selection past its first word extends it by whole words.
    bool WordSelection() const { return wordSelection_; }
    void SetWordSelection(bool on) { wordSelection_ = on; }
    // The most characters the text takes; 0 means 16,777,215. Longer
    // insertions are cut.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int length);
    // Which scroll bars the control has: the vertical one with ssVertical
    // or ssBoth, the horizontal one with ssHorizontal or ssBoth while
    // WordWrap is off (wrapped text never needs it).
    enum TScrollStyle : int { ssNone, ssHorizontal, ssVertical, ssBoth };
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle style);
    // Lines wrap at the control's width.
    bool WordWrap() const { return lineWrapMode() != QTextEdit::NoWrap; }
    void SetWordWrap(bool on);
    // The characters the limit cut from what came in since the text was
    // last empty.
    qsizetype CutAway() const { return cutAway_; }
    // Why the rich text last loaded was refused (the control then stays
    // empty); empty when it was not.
    const QString& LoadRefusal() const { return loadRefusal_; }
    // The bars the control has show only when the text needs them;
    // otherwise always.
    bool HideScrollBars() const { return hideScrollBars_; }
    void SetHideScrollBars(bool on);
    // A strip left of the text where a click selects the whole line.
    bool SelectionBar() const { return selectionBar_; }
    void SetSelectionBar(bool on);

    // Web, mail, news and file addresses in the text show as links; a
    // press and a release of the same button on the same link report it.
    bool AutoURLDetect() const { return autoUrlDetect_; }
    void SetAutoURLDetect(bool on);
    std::function<void(TMvxRichEdit* sender, const QString& url, Qt::MouseButton button)> OnURLClick;

    // Printer pixels of each page the text goes into; empty: the page.
    QRect PrintArea;
    // Prints the whole text as a document named Caption on Printer, or on
    // the system's default printer.
    void PrintText(const QString& caption, QPrinter* printer = nullptr);

    // The text from the selection's end on; the selection moves to the
    // first match. Not found: OnTextNotFound with the text, and -1.
    int FindText(const QString& text, QTextDocument::FindFlags options = {});
    // A find dialog of this control closed.
    void CloseFindDialog(QDialog* dialog);

    // A user edit would change protected text between start and end;
    // allowChange starts false. Without a handler protected text stays.
    std::function<void(TMvxRichEdit* sender, int start, int end, bool& allowChange)> OnProtectChange;
    // The same with what would make the change; when set, OnProtectChange is not called.
    using TRichEditProtectChangeEx =
        std::function<void(TMvxRichEdit* sender, TProtectMessage message, int start, int end, bool& allowChange)>;
    TRichEditProtectChangeEx OnProtectChangeEx;
    // The text needs this rectangle (the control's, with the text's height).
    std::function<void(TMvxRichEdit* sender, const QRect& rect)> OnResizeRequest;
    // The control goes while the clipboard holds what it copied; false
    // empties the clipboard.
    std::function<void(TMvxRichEdit* sender, int objects, int characters, bool& save)> OnSaveClipboard;
    std::function<void(TMvxRichEdit* sender, const QString& findText)> OnTextNotFound;
    std::function<void(TMvxRichEdit* sender, QDialog* dialog)> OnCloseFindDialog;

    ~TMvxRichEdit() override;

signals:
    // The caret moved or the selection changed.
    void SelectionChange();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class TMvRichEditStrings;
    void Loaded();
    // Runs an explicit copy, cut or drag: the only ways the text leaves.
    template <class F>
    void handOut(F action);
    void contentsChanged(int position, int removed, int added);
    // The range a key or an insertion would change; false for none.
    bool editRange(const QKeyEvent* key, TProtectMessage& message, int& start, int& end) const;
    bool mayChange(TProtectMessage message, int start, int end);
    void selectLineAt(int y);
    void applyScrollBars();
    void detectUrls(int from, int to);
    // The link at a viewport point: its character range, empty without one.
    std::pair<int, int> linkAt(const QPoint& point) const;

    TMvRichEditStrings lines_;
    TMvTextAttributes defAttributes_{*this, TMvTextAttributes::TTarget::Default};
    TMvTextAttributes selAttributes_{*this, TMvTextAttributes::TTarget::Selection};
    TMvTextAttributes wordAttributes_{*this, TMvTextAttributes::TTarget::Word};
    TMvParaAttributes paragraph_{*this};
    QColor defaultColor_;
    bool plainText_ = false;
    TRichStreamFormat streamFormat_ = TRichStreamFormat::sfDefault;
    unsigned streamMode_ = 0;
    int undoLimit_ = 100;
    bool wordSelection_ = true;
    int maxLength_ = 0;
    TScrollStyle scrollBars_ = ssBoth;
    bool hideScrollBars_ = true;
    bool selectionBar_ = true;
    bool hideSelection_ = true;
    bool cutting_ = false;
    qsizetype cutAway_ = 0;
    QString loadRefusal_;
    int updateDepth_ = 0;
    bool selectionSilent_ = false;
    bool autoUrlDetect_ = true;
    bool detecting_ = false;
    std::pair<int, int> pressedLink_{-1, -1};
    Qt::MouseButton pressedLinkButton_ = Qt::NoButton;
    int dragAnchor_ = 0;
    const QMimeData* copied_ = nullptr; // what this control last put on the clipboard
    bool handingOut_ = false;
};

} // namespace morvel
